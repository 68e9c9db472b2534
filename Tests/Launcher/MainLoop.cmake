# The main loop over real pages: one private Xvfb, the gtk backend and one
# page engine for the whole executable (the browser tests' support), pages
# from cpp-httplib, and the launcher program run on the same display. One
# CTest test.
pkg_check_modules(MAINLOOP_TEST REQUIRED IMPORTED_TARGET cpp-httplib x11 xtst xfixes)
add_executable(nivra_mainloop_test ${CMAKE_CURRENT_LIST_DIR}/MainLoopTest.cpp
  ${CMAKE_SOURCE_DIR}/Tests/Window/BrowserTestSupport.cpp ${CMAKE_SOURCE_DIR}/Tests/Platform/Ui/Display/XProbe.cpp)
target_include_directories(nivra_mainloop_test PRIVATE ${CMAKE_SOURCE_DIR}/Tests/Window
  ${CMAKE_SOURCE_DIR}/Tests/Platform/Ui/Display)
target_link_libraries(nivra_mainloop_test PRIVATE nivra_options nivra_launcher nivra_test_display
  PkgConfig::MAINLOOP_TEST GTest::gtest GTest::gtest_main)
target_compile_definitions(nivra_mainloop_test PRIVATE NIVRA_LAUNCHER_PATH="$<TARGET_FILE:nivra-launcher>")
add_dependencies(nivra_mainloop_test nivra-launcher)
add_test(NAME nivra_mainloop_test COMMAND nivra_mainloop_test)
# The sanitizer build: the page engine's own allocations and one type check
# of its shared pointers are the library's, not ours.
set_tests_properties(nivra_mainloop_test PROPERTIES TIMEOUT 600
  ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/Tests/Window/browser-leaks.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${CMAKE_CURRENT_LIST_DIR}/page-engine-ubsan.supp")
