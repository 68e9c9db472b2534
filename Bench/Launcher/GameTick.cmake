# The game tick's own cost with a module whose update and render do nothing,
# the loading screen's tick beside it, and the loader's way from the game
# window to the first frame with a 20 MiB download (headless display).
add_library(nivra_bench_idle_module SHARED ${CMAKE_CURRENT_LIST_DIR}/IdleGameModule.c)
target_include_directories(nivra_bench_idle_module PRIVATE ${CMAKE_SOURCE_DIR}/Source/Launcher/Game)
set_target_properties(nivra_bench_idle_module PROPERTIES PREFIX "" C_VISIBILITY_PRESET hidden)
add_executable(nivra_game_tick_bench ${CMAKE_CURRENT_LIST_DIR}/GameTickBench.cpp)
pkg_check_modules(GAME_BENCH_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(nivra_game_tick_bench PRIVATE nivra_options nivra_launcher PkgConfig::GAME_BENCH_HTTPLIB
  benchmark::benchmark)
target_compile_definitions(nivra_game_tick_bench PRIVATE NIVRA_IDLE_MODULE="$<TARGET_FILE:nivra_bench_idle_module>"
  NIVRA_DEMO_SKIN_DIR="${NIVRA_DEMO_SKIN_DIR}")
add_dependencies(nivra_game_tick_bench nivra_bench_idle_module nivra_demo_skin)
