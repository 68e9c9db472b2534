# Skinned windows, main window chrome and menu row (headless window system).
nivra_test(nivra_skin_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SkinFrameWindowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkinMainWindowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkinPictureTest.cpp
  DEPENDS nivra_window nivra_ui)

# The region builder and the operator command that stores its result.
nivra_test(nivra_skin_region_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/SkinRegionTest.cpp DEPENDS nivra_ui nivra_platform)
target_compile_definitions(nivra_skin_region_tests PRIVATE NIVRA_TOOL_PATH="$<TARGET_FILE:nivra-tool>")
add_dependencies(nivra_skin_region_tests nivra-tool)
