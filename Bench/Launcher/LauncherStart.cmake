# The launcher program's start to its window mapped on the X server, with the
# reference configuration and the demo site (goal: under 300 ms), beside a
# bare window with a web view on the same toolkit and page engine.
if(TARGET nivra_test_display)
  pkg_check_modules(BARE_WEB_WINDOW REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
  add_executable(nivra_bench_bare_web_window ${CMAKE_CURRENT_LIST_DIR}/BareWebWindow.c)
  target_link_libraries(nivra_bench_bare_web_window PRIVATE PkgConfig::BARE_WEB_WINDOW)
  add_executable(nivra_launcher_start_bench ${CMAKE_CURRENT_LIST_DIR}/LauncherStartBench.cpp)
  target_link_libraries(nivra_launcher_start_bench PRIVATE nivra_bench_demo_run benchmark::benchmark)
  target_compile_definitions(nivra_launcher_start_bench PRIVATE
    NIVRA_BARE_WEB_WINDOW="$<TARGET_FILE:nivra_bench_bare_web_window>")
  add_dependencies(nivra_launcher_start_bench nivra_bench_bare_web_window)
endif()
