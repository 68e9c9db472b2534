# Shared compiler settings for every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

add_library(nivra_options INTERFACE)
target_compile_options(nivra_options INTERFACE
  -Wall -Wextra
  # Source file names in assertion reports read "Source/Common/Memory.cpp",
  # not the build machine's absolute path.
  -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
target_include_directories(nivra_options INTERFACE ${CMAKE_SOURCE_DIR}/Source)
target_link_libraries(nivra_options INTERFACE Threads::Threads)

if(NIVRA_FUZZ)
  # Instrument every library for coverage; the fuzz executables add the fuzzer runtime.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(NIVRA_SANITIZE)
  set(NIVRA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${NIVRA_SANITIZER_FLAGS})
  add_link_options(${NIVRA_SANITIZER_FLAGS})
endif()

# nivra_library(<name> SOURCES ... [DEPENDS ...]) : one static library per subsystem folder.
function(nivra_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_SOURCES)
    set(ARG_SOURCES ${CMAKE_SOURCE_DIR}/cmake/Empty.cpp)
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC nivra_options ${ARG_DEPENDS})
endfunction()

# nivra_test(<name> SOURCES ... DEPENDS ...) : one GoogleTest executable, its tests registered with CTest.
function(nivra_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE nivra_options ${ARG_DEPENDS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "NIVRA_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()
