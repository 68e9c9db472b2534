# The skinned launcher window on a real X server (a private Xvfb) through the
# gtk display backend: real pointer input and the pixels the server shows.
pkg_check_modules(SKIN_DISPLAY_TEST REQUIRED IMPORTED_TARGET x11 xtst gtk+-3.0)
nivra_test(nivra_skin_display_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/SkinDisplayTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkinDisplayIcon.cpp
  ${CMAKE_SOURCE_DIR}/Tests/Platform/Ui/Display/XProbe.cpp
  DEPENDS nivra_window nivra_ui nivra_test_display PkgConfig::SKIN_DISPLAY_TEST)
target_include_directories(nivra_skin_display_tests PRIVATE ${CMAKE_SOURCE_DIR}/Tests/Platform/Ui/Display)
target_compile_definitions(nivra_skin_display_tests PRIVATE NIVRA_DEMO_SKIN_DIR="${NIVRA_DEMO_SKIN_DIR}")
add_dependencies(nivra_skin_display_tests nivra_demo_skin)
