# The game-hall link: the packet against an encoder of the test's own, the
# support library loaded from beside the test program (the demo hall library
# and small failing ones), the demo hall program as the receiving end, the
# outside senders' socket (a sender of another user when the tests run as
# root), the hall installer downloaded from a cpp-httplib server and started
# through the publisher check, and message 1281 sent by the demo game module.
# The test program and its libraries have a folder of their own, so that no
# other test program finds a hall library beside it.
set(HALL_TEST_FOLDER ${CMAKE_CURRENT_BINARY_DIR}/hall)
function(nivra_hall_test_library name)
  add_library(nivra_hall_test_library_${name} SHARED ${CMAKE_CURRENT_LIST_DIR}/Hall/TestHallLibrary.c)
  target_include_directories(nivra_hall_test_library_${name} PRIVATE ${CMAKE_SOURCE_DIR}/Source/Launcher/Hall)
  target_compile_definitions(nivra_hall_test_library_${name} PRIVATE ${ARGN})
  set_target_properties(nivra_hall_test_library_${name} PROPERTIES PREFIX "lib" OUTPUT_NAME hall_${name}
    C_VISIBILITY_PRESET hidden LIBRARY_OUTPUT_DIRECTORY ${HALL_TEST_FOLDER})
endfunction()
nivra_hall_test_library(plain)
nivra_hall_test_library(no_factory TEST_NO_FACTORY)
nivra_hall_test_library(null_client TEST_NULL_CLIENT)
nivra_hall_test_library(other_version TEST_VERSION=2)
nivra_hall_test_library(not_ready TEST_NOT_READY)
nivra_hall_test_library(send_error TEST_SEND_ERROR=5)

# The program's own folder is where the launcher loads the library from: the
# demo hall library is copied beside the test program.
add_custom_target(nivra_hall_test_demo_library
  COMMAND ${CMAKE_COMMAND} -E make_directory ${HALL_TEST_FOLDER}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:nivra_demo_hall_library> ${HALL_TEST_FOLDER}/
  DEPENDS nivra_demo_hall_library)

pkg_check_modules(HALL_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
file(GLOB HALL_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/Hall/*.cpp)
nivra_test(nivra_hall_tests SOURCES ${HALL_TEST_SOURCES} DEPENDS nivra_launcher nivra_demo_signing_paths
  PkgConfig::HALL_TEST_HTTPLIB)
set_target_properties(nivra_hall_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${HALL_TEST_FOLDER})
target_compile_definitions(nivra_hall_tests PRIVATE NIVRA_DEMO_HALL="$<TARGET_FILE:nivra-demo-hall>"
  NIVRA_DEMO_HALL_INSTALLER="$<TARGET_FILE:nivra-demo-hall-installer>" NIVRA_DEMO_GAME="$<TARGET_FILE:nivra_demo_game>"
  NIVRA_DEMO_SKIN_DIR="${NIVRA_DEMO_SKIN_DIR}")
add_dependencies(nivra_hall_tests nivra_hall_test_demo_library nivra-demo-hall nivra-demo-hall-installer nivra_demo_game
  nivra_demo_skin nivra_hall_test_library_plain nivra_hall_test_library_no_factory nivra_hall_test_library_null_client
  nivra_hall_test_library_other_version nivra_hall_test_library_not_ready nivra_hall_test_library_send_error)
