# The game loader with real modules (the demo game and the small modules of
# Game/ for the failure cases), real downloads from cpp-httplib servers on
# 127.0.0.1 to 127.0.0.3, and the game window under a private Xvfb.
function(nivra_game_test_module name)
  add_library(nivra_test_module_${name} SHARED ${CMAKE_CURRENT_SOURCE_DIR}/Game/TestModule.c)
  target_include_directories(nivra_test_module_${name} PRIVATE ${CMAKE_SOURCE_DIR}/Source/Launcher/Game)
  target_compile_definitions(nivra_test_module_${name} PRIVATE ${ARGN})
  set_target_properties(nivra_test_module_${name} PROPERTIES PREFIX "" C_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/game-modules)
endfunction()
nivra_game_test_module(missing_export TEST_MISSING_RENDER)
nivra_game_test_module(failing_create TEST_CREATE_RESULT=0)
nivra_game_test_module(marked TEST_MARK=1)
nivra_game_test_module(marked_refused TEST_MARK=2)

pkg_check_modules(GAME_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
nivra_test(nivra_game_loader_tests
  SOURCES Game/GameLoaderTest.cpp Game/GameDownloadTest.cpp Game/GameTestSupport.cpp
  DEPENDS nivra_launcher PkgConfig::GAME_TEST_HTTPLIB)
target_compile_definitions(nivra_game_loader_tests PRIVATE NIVRA_DEMO_GAME="$<TARGET_FILE:nivra_demo_game>"
  NIVRA_TEST_MODULE_DIR="${CMAKE_CURRENT_BINARY_DIR}/game-modules" NIVRA_DEMO_SKIN_DIR="${NIVRA_DEMO_SKIN_DIR}")
add_dependencies(nivra_game_loader_tests nivra_demo_game nivra_demo_skin nivra_test_module_missing_export
  nivra_test_module_failing_create nivra_test_module_marked nivra_test_module_marked_refused)

# The game window over a real page on a private Xvfb; one process (the page
# engine is slow to start), one CTest test.
pkg_check_modules(GAME_TEST_X REQUIRED IMPORTED_TARGET x11 xtst xfixes)
add_executable(nivra_game_display_test Game/GameDisplayTest.cpp ${CMAKE_SOURCE_DIR}/Tests/Window/BrowserTestSupport.cpp
  ${CMAKE_SOURCE_DIR}/Tests/Platform/Ui/Display/XProbe.cpp)
target_include_directories(nivra_game_display_test PRIVATE ${CMAKE_SOURCE_DIR}/Tests/Window
  ${CMAKE_SOURCE_DIR}/Tests/Platform/Ui/Display)
target_link_libraries(nivra_game_display_test PRIVATE nivra_options nivra_launcher nivra_test_display
  PkgConfig::GAME_TEST_HTTPLIB PkgConfig::GAME_TEST_X GTest::gtest GTest::gtest_main)
# A module that draws into the X window it is given, as a GPU renderer would.
add_library(nivra_test_module_x_draw SHARED ${CMAKE_CURRENT_SOURCE_DIR}/Game/XDrawModule.c)
target_include_directories(nivra_test_module_x_draw PRIVATE ${CMAKE_SOURCE_DIR}/Source/Launcher/Game)
target_link_libraries(nivra_test_module_x_draw PRIVATE PkgConfig::GAME_TEST_X ${CMAKE_DL_LIBS})
set_target_properties(nivra_test_module_x_draw PROPERTIES PREFIX "" C_VISIBILITY_PRESET hidden
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/game-modules)
target_compile_definitions(nivra_game_display_test PRIVATE NIVRA_DEMO_GAME="$<TARGET_FILE:nivra_demo_game>"
  NIVRA_X_DRAW_MODULE="$<TARGET_FILE:nivra_test_module_x_draw>" NIVRA_DEMO_SKIN_DIR="${NIVRA_DEMO_SKIN_DIR}")
add_dependencies(nivra_game_display_test nivra_demo_game nivra_demo_skin nivra_test_module_x_draw)
add_test(NAME nivra_game_display_test COMMAND nivra_game_display_test)
set_tests_properties(nivra_game_display_test PROPERTIES TIMEOUT 300
  ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/Tests/Window/browser-leaks.supp:print_suppressions=0")
