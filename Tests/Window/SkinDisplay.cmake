# The skinned launcher window on a real X server (a private Xvfb) through the
# gtk display backend: real pointer input and the pixels the server shows. One
# process (one X server) runs them all: the executable is one CTest test.
pkg_check_modules(SKIN_DISPLAY_TEST REQUIRED IMPORTED_TARGET x11 xtst xfixes gtk+-3.0)
add_executable(nivra_skin_display_tests ${CMAKE_CURRENT_LIST_DIR}/SkinDisplayTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkinDisplayIcon.cpp ${CMAKE_SOURCE_DIR}/Tests/Platform/Ui/Display/XProbe.cpp)
target_include_directories(nivra_skin_display_tests PRIVATE ${CMAKE_SOURCE_DIR}/Tests/Platform/Ui/Display)
target_link_libraries(nivra_skin_display_tests PRIVATE nivra_options nivra_window nivra_ui nivra_test_display
  PkgConfig::SKIN_DISPLAY_TEST GTest::gtest GTest::gtest_main)
target_compile_definitions(nivra_skin_display_tests PRIVATE NIVRA_DEMO_SKIN_DIR="${NIVRA_DEMO_SKIN_DIR}")
add_dependencies(nivra_skin_display_tests nivra_demo_skin)
add_test(NAME nivra_skin_display_tests COMMAND nivra_skin_display_tests)
# The desktop libraries keep a few start-up allocations (D-Bus, GLib) to the end.
set_tests_properties(nivra_skin_display_tests PROPERTIES TIMEOUT 300
  ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/skin-display-leaks.supp:print_suppressions=0")
