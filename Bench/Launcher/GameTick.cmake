# The game tick's own cost with a module whose update and render do nothing,
# and the loading screen's tick beside it (headless display).
add_library(nivra_bench_idle_module SHARED ${CMAKE_CURRENT_LIST_DIR}/IdleGameModule.c)
target_include_directories(nivra_bench_idle_module PRIVATE ${CMAKE_SOURCE_DIR}/Source/Launcher/Game)
set_target_properties(nivra_bench_idle_module PROPERTIES PREFIX "" C_VISIBILITY_PRESET hidden)
add_executable(nivra_game_tick_bench ${CMAKE_CURRENT_LIST_DIR}/GameTickBench.cpp)
target_link_libraries(nivra_game_tick_bench PRIVATE nivra_options nivra_launcher benchmark::benchmark)
target_compile_definitions(nivra_game_tick_bench PRIVATE NIVRA_IDLE_MODULE="$<TARGET_FILE:nivra_bench_idle_module>"
  NIVRA_DEMO_SKIN_DIR="${NIVRA_DEMO_SKIN_DIR}")
add_dependencies(nivra_game_tick_bench nivra_bench_idle_module nivra_demo_skin)
