# The browser host and web windows over the real page engine, under a private
# Xvfb. The engine is slow to start, so all of these tests share one process
# (one display, one engine): the executable is one CTest test.
pkg_check_modules(BROWSER_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(BROWSER_TEST_X REQUIRED IMPORTED_TARGET x11 xtst xfixes)
# XProbe reads the X server's pixels and sends real input (the display tests' own).
add_executable(nivra_window_browser_test BrowserEventsTest.cpp BrowserParamsTest.cpp BrowserPixelsTest.cpp
               BrowserTestSupport.cpp ${CMAKE_SOURCE_DIR}/Tests/Platform/Ui/Display/XProbe.cpp)
target_include_directories(nivra_window_browser_test PRIVATE ${CMAKE_SOURCE_DIR}/Tests/Platform/Ui/Display)
target_link_libraries(nivra_window_browser_test PRIVATE nivra_options nivra_window nivra_test_display
                      PkgConfig::BROWSER_TEST_HTTPLIB PkgConfig::BROWSER_TEST_X GTest::gtest GTest::gtest_main)
add_test(NAME nivra_window_browser_test COMMAND nivra_window_browser_test)
set_tests_properties(nivra_window_browser_test PROPERTIES TIMEOUT 600
  ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/browser-leaks.supp:print_suppressions=0")
# Real input into a page under a window manager, which moves the keyboard
# focus and the stacking order in its own time.
add_test(NAME nivra_window_browser_managed_test COMMAND nivra_window_browser_test --gtest_filter=PixelsTest.Typing*)
set_tests_properties(nivra_window_browser_managed_test PROPERTIES TIMEOUT 120
  ENVIRONMENT "NIVRA_TEST_WINDOW_MANAGER=openbox;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/browser-leaks.supp:print_suppressions=0")

# Web windows, the page list and the pump on the headless display (no page
# engine): fast, one process per test.
nivra_test(nivra_window_web_window_test SOURCES WebWindowTest.cpp DEPENDS nivra_window)
