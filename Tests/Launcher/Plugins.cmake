# The browser plugins: the checks, the setup program's download and save, and
# the exit offer with the demo operator's signed setup program, in process on
# the headless window system against a real HTTP server. The program has a
# main of its own: started with "/regserver" it stands in for the launcher's
# own file.
pkg_check_modules(PLUGINS_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_executable(launcher_plugin_tests ${CMAKE_CURRENT_LIST_DIR}/Plugins/PluginSetupTest.cpp)
target_link_libraries(launcher_plugin_tests PRIVATE nivra_options nivra_launcher nivra_demo_signing_paths
  PkgConfig::PLUGINS_TEST_HTTPLIB GTest::gtest)
target_compile_definitions(launcher_plugin_tests PRIVATE
  NIVRA_DEMO_PLUGIN_SETUP="$<TARGET_FILE:nivra_demo_plugin_setup>")
add_dependencies(launcher_plugin_tests nivra_demo_plugin_setup)
gtest_discover_tests(launcher_plugin_tests DISCOVERY_TIMEOUT 60)
