# The demo as scripts/run.sh sets it up (private Xvfb, the demo site as a
# process, the dressed demo launcher with the stamped reference
# configuration, a home of its own), for the benchmarks that time the real
# launcher program from outside (DemoRun.h). The dressed launcher lies beside
# the demo scripts (Demo/script).
if(TARGET nivra_test_display)
  pkg_check_modules(DEMO_RUN_X11 REQUIRED IMPORTED_TARGET x11)
  add_library(nivra_bench_demo_run STATIC ${CMAKE_CURRENT_LIST_DIR}/DemoRun.cpp)
  target_link_libraries(nivra_bench_demo_run PUBLIC nivra_options nivra_test_display nivra_demo_signing_paths
    PkgConfig::DEMO_RUN_X11)
  target_compile_definitions(nivra_bench_demo_run PUBLIC
    NIVRA_DEMO_SITE="$<TARGET_FILE:nivra-demo-site>"
    NIVRA_TOOL="$<TARGET_FILE:nivra-tool>"
    NIVRA_DEMO_SCRIPT_DIR="${NIVRA_DEMO_SCRIPT_DIR}"
    NIVRA_DEMO_LAUNCHER="${NIVRA_DEMO_SCRIPT_DIR}/skinned/$<TARGET_FILE_NAME:nivra-launcher>"
    NIVRA_DEMO_GAME_MODULE="$<TARGET_FILE:nivra_demo_game>")
  add_dependencies(nivra_bench_demo_run nivra-demo-site nivra-tool nivra_demo_scripts nivra_demo_launcher
    nivra_demo_game)
endif()
