# Preload packs. The packs and installed archives are made by the operator
# tool, one process per resource, once per build folder (make_pack.py); the
# tool being rebuilt does not make them again.
set(PRELOAD_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/Preload)
set(PRELOAD_FIXTURE ${CMAKE_CURRENT_BINARY_DIR}/preload-fixture)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${PRELOAD_FIXTURE}/contents.txt
  COMMAND Python3::Interpreter ${PRELOAD_TEST_DIR}/make_pack.py $<TARGET_FILE:nivra-tool> ${PRELOAD_FIXTURE} 2048
  DEPENDS ${PRELOAD_TEST_DIR}/make_pack.py
  COMMENT "Making the preload pack fixtures with nivra-tool (2048 resources, a few minutes once)"
  VERBATIM)
add_custom_target(preload_pack_fixture DEPENDS ${PRELOAD_FIXTURE}/contents.txt)
add_dependencies(preload_pack_fixture nivra-tool)

nivra_test(launcher_preload_tests SOURCES ${PRELOAD_TEST_DIR}/PreloadPackTest.cpp DEPENDS nivra_launcher)
target_include_directories(launcher_preload_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Install
  ${CMAKE_CURRENT_SOURCE_DIR}/../Script)
target_compile_definitions(launcher_preload_tests PRIVATE NIVRA_PRELOAD_FIXTURE="${PRELOAD_FIXTURE}"
  NIVRA_TOOL_PATH="$<TARGET_FILE:nivra-tool>")
add_dependencies(launcher_preload_tests preload_pack_fixture nivra-tool)
