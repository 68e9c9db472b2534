# A game page to the game's first frame on the X server, with a 20 MiB module
# downloaded from the demo site over loopback (goal: under 1 s).
if(TARGET nivra_test_display)
  add_executable(nivra_game_page_bench ${CMAKE_CURRENT_LIST_DIR}/GamePageBench.cpp)
  target_link_libraries(nivra_game_page_bench PRIVATE nivra_bench_demo_run benchmark::benchmark)
endif()
