# Helpers that keep each library and test binary to a few lines.
#
# lumora_library(NAME DIR [RECURSE] [EXCLUDE SUBDIR ...] [DEPS ...]): a static
#   library of the .cpp files in DIR (directly inside it, or below it with
#   RECURSE, leaving out DIR/SUBDIR, a library of its own), linked to DEPS.
# lumora_test(NAME DIR [EXCLUDE SUBDIR ...] [DEPS ...]): a GoogleTest binary of
#   the .cpp files in tests/DIR and below it, except tests/DIR/SUBDIR (a library
#   of its own), registered with CTest test by test; the tests run from the
#   repo's tests/ folder so fixtures are found as fixtures/...

function(lumora_library name dir)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS;EXCLUDE" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    foreach(sub ${ARG_EXCLUDE})
      list(FILTER srcs EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${dir}/${sub}/")
    endforeach()
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  endif()
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # Header-only so far.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

function(lumora_test name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/tests/${dir}/${sub}/")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/tests/support/ProcessHome.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} platform GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE LUMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "LUMORA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
