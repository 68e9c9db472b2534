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

# The offer as a player meets it: the launcher program on a private Xvfb with
# the gtk backend and the page engine, real clicks through XTEST. One process,
# one CTest test.
pkg_check_modules(PLUGINS_OFFER_TEST REQUIRED IMPORTED_TARGET x11 xtst xfixes)
add_executable(launcher_plugin_offer_test ${CMAKE_CURRENT_LIST_DIR}/Plugins/PluginOfferProcessTest.cpp
  ${CMAKE_SOURCE_DIR}/Tests/Platform/Ui/Display/XProbe.cpp)
target_include_directories(launcher_plugin_offer_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_SOURCE_DIR}/Tests/Platform/Ui/Display)
target_link_libraries(launcher_plugin_offer_test PRIVATE nivra_options nivra_ui nivra_test_display
  nivra_demo_signing_paths PkgConfig::PLUGINS_TEST_HTTPLIB PkgConfig::PLUGINS_OFFER_TEST GTest::gtest
  GTest::gtest_main)
target_compile_definitions(launcher_plugin_offer_test PRIVATE NIVRA_LAUNCHER_PATH="$<TARGET_FILE:nivra-launcher>"
  NIVRA_DEMO_PLUGIN_SETUP="$<TARGET_FILE:nivra_demo_plugin_setup>" NIVRA_DEMO_SKIN_DIR="${NIVRA_DEMO_SKIN_DIR}")
add_dependencies(launcher_plugin_offer_test nivra-launcher nivra_demo_plugin_setup nivra_demo_skin)
add_test(NAME launcher_plugin_offer_test COMMAND launcher_plugin_offer_test)
set_tests_properties(launcher_plugin_offer_test PROPERTIES TIMEOUT 600)
