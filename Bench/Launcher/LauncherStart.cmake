# The launcher program's start to its window mapped on the X server, with the
# reference configuration and the demo site (goal: under 300 ms).
if(TARGET nivra_test_display)
  add_executable(nivra_launcher_start_bench ${CMAKE_CURRENT_LIST_DIR}/LauncherStartBench.cpp)
  target_link_libraries(nivra_launcher_start_bench PRIVATE nivra_bench_demo_run benchmark::benchmark)
endif()
