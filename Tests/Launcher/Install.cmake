# Install locations, cache files and the game, service and system methods of
# the launcher script. The method tests' program carries two resources added
# after linking: the system's zlib library as "nivra3d.lod" (a real module)
# and the same bytes packed with the engine's header as "modules/packed.lod".
set(INSTALL_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/Install)
find_file(NIVRA_MODULE_FIXTURE NAMES libz.so.1 PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}
  /lib/${CMAKE_LIBRARY_ARCHITECTURE} /usr/lib /lib REQUIRED
  NO_DEFAULT_PATH)
get_filename_component(NIVRA_MODULE_FIXTURE_FILE ${NIVRA_MODULE_FIXTURE} REALPATH)

add_executable(install_browse_helper ${INSTALL_TEST_DIR}/InstallBrowseHelper.cpp)
target_link_libraries(install_browse_helper PRIVATE nivra_options nivra_launcher)

nivra_test(launcher_install_tests SOURCES ${INSTALL_TEST_DIR}/InstallFoldersTest.cpp
  ${INSTALL_TEST_DIR}/InstallCacheFilesTest.cpp ${INSTALL_TEST_DIR}/InstallScriptMethodsTest.cpp
  DEPENDS nivra_launcher)
target_include_directories(launcher_install_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../Script)
target_compile_definitions(launcher_install_tests PRIVATE NIVRA_MODULE_FIXTURE="${NIVRA_MODULE_FIXTURE_FILE}"
  NIVRA_BROWSE_HELPER="$<TARGET_FILE:install_browse_helper>")
add_dependencies(launcher_install_tests install_browse_helper nivra-tool)
set(packed ${CMAKE_CURRENT_BINARY_DIR}/install-packed.lod)
add_custom_command(TARGET launcher_install_tests POST_BUILD
  COMMAND $<TARGET_FILE:nivra-tool> pack ${NIVRA_MODULE_FIXTURE_FILE} ${packed}
  COMMAND $<TARGET_FILE:nivra-tool> resources add $<TARGET_FILE:launcher_install_tests> nivra3d.lod
    ${NIVRA_MODULE_FIXTURE_FILE}
  COMMAND $<TARGET_FILE:nivra-tool> resources add $<TARGET_FILE:launcher_install_tests> modules/packed.lod ${packed}
  VERBATIM)
