# The loader's module check on modules signed with the demo key, in a process
# that trusts the key (the shell settings are read once per process).
nivra_test(nivra_signed_module_tests SOURCES Game/SignedModuleTest.cpp Game/GameTestSupport.cpp
  DEPENDS nivra_launcher nivra_demo_signing_paths)
target_compile_definitions(nivra_signed_module_tests PRIVATE NIVRA_DEMO_GAME="$<TARGET_FILE:nivra_demo_game>"
  NIVRA_TEST_MODULE_DIR="${CMAKE_CURRENT_BINARY_DIR}/game-modules" NIVRA_DEMO_SKIN_DIR="${NIVRA_DEMO_SKIN_DIR}")
# The shared game test support takes the digests of every test module.
add_dependencies(nivra_signed_module_tests nivra_demo_game nivra_demo_skin nivra_test_module_missing_export
  nivra_test_module_failing_create nivra_test_module_marked nivra_test_module_marked_refused)
