add_executable(nivra_skin_bench ${CMAKE_CURRENT_LIST_DIR}/SkinBench.cpp)
target_link_libraries(nivra_skin_bench PRIVATE nivra_options nivra_window nivra_ui benchmark::benchmark
  benchmark::benchmark_main)
target_compile_definitions(nivra_skin_bench PRIVATE NIVRA_DEMO_SKIN_DIR="${NIVRA_DEMO_SKIN_DIR}")
add_dependencies(nivra_skin_bench nivra_demo_skin)
