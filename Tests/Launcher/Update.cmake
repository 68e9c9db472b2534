# The self-update: the real launcher program in three processes against an
# operator's server of the test (cpp-httplib on 127.0.0.1), in a home of its
# own; its names and command lines in process.
pkg_check_modules(UPDATE_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
nivra_test(launcher_update_tests SOURCES Update/UpdateProcessTest.cpp Update/UpdateNamesTest.cpp
  DEPENDS nivra_launcher PkgConfig::UPDATE_TEST_HTTPLIB)
target_compile_definitions(launcher_update_tests PRIVATE NIVRA_LAUNCHER_PATH="$<TARGET_FILE:nivra-launcher>")
add_dependencies(launcher_update_tests nivra-launcher)
