# The launcher's message handlers, commands and the windows they open, on a
# private X server with the gtk backend, the page engine and pages from
# cpp-httplib servers; real input through XTEST. The page engine is slow to
# start, so every case runs in one process: the executable is one CTest test.
pkg_check_modules(MESSAGES_TEST REQUIRED IMPORTED_TARGET cpp-httplib x11 xtst xfixes gtk+-3.0)
file(GLOB MESSAGES_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/Messages/*.cpp)
# A stand-in game module that records the messages forwarded to it.
add_library(nivra_messages_recording_module SHARED ${CMAKE_CURRENT_LIST_DIR}/Messages/RecordingModule.c)
target_include_directories(nivra_messages_recording_module PRIVATE ${CMAKE_SOURCE_DIR}/Source/Launcher/Game)
set_target_properties(nivra_messages_recording_module PROPERTIES PREFIX "" C_VISIBILITY_PRESET hidden)
add_executable(nivra_launcher_messages_test ${MESSAGES_TEST_SOURCES}
  ${CMAKE_SOURCE_DIR}/Tests/Window/BrowserTestSupport.cpp ${CMAKE_SOURCE_DIR}/Tests/Platform/Ui/Display/XProbe.cpp)
target_include_directories(nivra_launcher_messages_test PRIVATE ${CMAKE_SOURCE_DIR}/Tests/Window
  ${CMAKE_SOURCE_DIR}/Tests/Platform/Ui/Display ${CMAKE_SOURCE_DIR}/Tests/Script)
target_link_libraries(nivra_launcher_messages_test PRIVATE nivra_options nivra_launcher nivra_test_display
  PkgConfig::MESSAGES_TEST GTest::gtest GTest::gtest_main)
target_compile_definitions(nivra_launcher_messages_test PRIVATE
  NIVRA_RECORDING_MODULE="$<TARGET_FILE:nivra_messages_recording_module>" NIVRA_DEMO_SKIN_DIR="${NIVRA_DEMO_SKIN_DIR}")
add_dependencies(nivra_launcher_messages_test nivra_messages_recording_module nivra_demo_skin)
add_test(NAME nivra_launcher_messages_test COMMAND nivra_launcher_messages_test)
set_tests_properties(nivra_launcher_messages_test PROPERTIES TIMEOUT 600
  ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/Tests/Window/browser-leaks.supp:print_suppressions=0")
