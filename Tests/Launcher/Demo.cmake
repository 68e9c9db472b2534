# The demo operator: its configuration scripts in process and in the launcher
# program, and its web site.
nivra_test(nivra_demo_script_tests SOURCES DemoScriptTest.cpp DemoProgramTest.cpp DEPENDS nivra_launcher)
target_compile_definitions(nivra_demo_script_tests PRIVATE NIVRA_DEMO_SCRIPT_DIR="${NIVRA_DEMO_SCRIPT_DIR}"
  NIVRA_DEMO_SKIN_DIR="${NIVRA_DEMO_SKIN_DIR}" NIVRA_LAUNCHER_PATH="$<TARGET_FILE:nivra-launcher>"
  NIVRA_TOOL_PATH="$<TARGET_FILE:nivra-tool>")
target_include_directories(nivra_demo_script_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../Script
  ${CMAKE_CURRENT_SOURCE_DIR}/../Window)
add_dependencies(nivra_demo_script_tests nivra_demo_scripts nivra_demo_skin nivra-launcher nivra-tool)

pkg_check_modules(DEMO_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
nivra_test(nivra_demo_site_tests SOURCES DemoSiteTest.cpp DEPENDS nivra_common PkgConfig::DEMO_TEST_HTTPLIB
  OpenSSL::Crypto)
target_compile_definitions(nivra_demo_site_tests PRIVATE NIVRA_DEMO_SITE_PATH="$<TARGET_FILE:nivra-demo-site>")
add_dependencies(nivra_demo_site_tests nivra-demo-site)

# The whole demo under a private Xvfb with the scripted player.
# Its tray is a notifier watcher of the test's own on a private session bus.
set(DEMO_FLOW_DISPLAY_TESTS ${CMAKE_SOURCE_DIR}/Tests/Platform/Ui/Display)
pkg_check_modules(DEMO_FLOW_DESKTOP REQUIRED IMPORTED_TARGET x11 xtst xfixes gio-2.0)
nivra_test(nivra_demo_flow_test
  SOURCES DemoFlowTest.cpp ${DEMO_FLOW_DISPLAY_TESTS}/NotifierDesktop.cpp ${DEMO_FLOW_DISPLAY_TESTS}/XProbe.cpp
  DEPENDS nivra_ui nivra_test_display nivra_demo_signing_paths PkgConfig::DEMO_FLOW_DESKTOP)
target_include_directories(nivra_demo_flow_test PRIVATE ${DEMO_FLOW_DISPLAY_TESTS})
target_compile_definitions(nivra_demo_flow_test PRIVATE NIVRA_DEMO_SCRIPT_DIR="${NIVRA_DEMO_SCRIPT_DIR}"
  NIVRA_DEMO_SITE_PATH="$<TARGET_FILE:nivra-demo-site>" NIVRA_DEMO_PLAYER_PATH="$<TARGET_FILE:nivra-demo-player>"
  NIVRA_DEMO_GAME_MODULE="$<TARGET_FILE:nivra_demo_game>" NIVRA_TOOL_PATH="$<TARGET_FILE:nivra-tool>"
  NIVRA_BROWSER_LEAKS="${CMAKE_SOURCE_DIR}/Tests/Window/browser-leaks.supp")
add_dependencies(nivra_demo_flow_test nivra_demo_launcher nivra_demo_scripts nivra-demo-site nivra-demo-player
  nivra_demo_game nivra-tool)
