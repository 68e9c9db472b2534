# The self-update: the real launcher program in three processes against an
# operator's server of the test (cpp-httplib on 127.0.0.1), in a home of its
# own; its names and command lines in process.
pkg_check_modules(UPDATE_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
nivra_test(launcher_update_tests SOURCES Update/UpdateProcessTest.cpp Update/UpdateNamesTest.cpp
  DEPENDS nivra_launcher PkgConfig::UPDATE_TEST_HTTPLIB)
target_compile_definitions(launcher_update_tests PRIVATE NIVRA_LAUNCHER_PATH="$<TARGET_FILE:nivra-launcher>")
add_dependencies(launcher_update_tests nivra-launcher)

# The copy step killed at each write in turn: a small program that runs it.
add_executable(update_copy_helper Update/UpdateCopyHelper.cpp)
target_link_libraries(update_copy_helper PRIVATE nivra_options nivra_launcher)
# Small and quick to start: it runs once for every write of its own copy.
target_link_options(update_copy_helper PRIVATE -s LINKER:--as-needed)
nivra_test(launcher_update_copy_tests SOURCES Update/UpdateCopyTest.cpp DEPENDS nivra_launcher)
target_compile_definitions(launcher_update_copy_tests PRIVATE NIVRA_UPDATE_COPY_HELPER="$<TARGET_FILE:update_copy_helper>"
  NIVRA_LAUNCHER_PATH="$<TARGET_FILE:nivra-launcher>")
target_link_libraries(launcher_update_copy_tests PRIVATE PkgConfig::UPDATE_TEST_HTTPLIB)
add_dependencies(launcher_update_copy_tests update_copy_helper)

# The player closes the progress window during the download: the real window
# on a private Xvfb, closed the way a window manager asks.
pkg_check_modules(UPDATE_TEST_X REQUIRED IMPORTED_TARGET x11 xtst xfixes)
nivra_test(launcher_update_window_test SOURCES Update/UpdateWindowTest.cpp
  ${CMAKE_SOURCE_DIR}/Tests/Platform/Ui/Display/XProbe.cpp
  DEPENDS nivra_launcher nivra_test_display PkgConfig::UPDATE_TEST_HTTPLIB PkgConfig::UPDATE_TEST_X)
target_include_directories(launcher_update_window_test PRIVATE ${CMAKE_SOURCE_DIR}/Tests/Platform/Ui/Display)
target_compile_definitions(launcher_update_window_test PRIVATE NIVRA_LAUNCHER_PATH="$<TARGET_FILE:nivra-launcher>"
  NIVRA_DESKTOP_LEAKS="${CMAKE_SOURCE_DIR}/Tests/Window/skin-display-leaks.supp")
add_dependencies(launcher_update_window_test nivra-launcher)

# The demo: the dressed launcher with the reference configuration against the
# demo site, which publishes the demo's newer build.
nivra_test(launcher_update_demo_test SOURCES Update/UpdateDemoTest.cpp DEPENDS nivra_launcher
  nivra_demo_signing_paths PkgConfig::UPDATE_TEST_HTTPLIB)
target_compile_definitions(launcher_update_demo_test PRIVATE NIVRA_LAUNCHER_PATH="$<TARGET_FILE:nivra-launcher>"
  NIVRA_DEMO_SCRIPT_DIR="${NIVRA_DEMO_SCRIPT_DIR}" NIVRA_DEMO_SITE_PATH="$<TARGET_FILE:nivra-demo-site>"
  NIVRA_DEMO_NEWER_BUILD="${NIVRA_DEMO_NEWER_BUILD}" NIVRA_TOOL_PATH="$<TARGET_FILE:nivra-tool>")
add_dependencies(launcher_update_demo_test nivra_demo_update nivra_demo_scripts nivra-demo-site nivra-tool)
