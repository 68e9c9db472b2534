# Skinned windows, main window chrome and menu row (headless window system).
nivra_test(nivra_skin_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SkinFrameWindowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkinMainWindowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkinPictureTest.cpp
  DEPENDS nivra_window nivra_ui)
