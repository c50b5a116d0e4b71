# Test helpers shared by the library's tests and the platform stand-ins.
include_guard(GLOBAL)

if(NOT TARGET gtest)
  # Built from the sources Debian's googletest package installs, so the same
  # build serves the native, sanitizer and ARM cross builds.
  set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL)
endif()

# vantro_add_gtest(<name> SOURCES <files...> [LIBS <libs...>] [FILESYSTEM])
# FILESYSTEM marks a test that creates files under the test root; such tests
# never run at the same time as each other.
function(vantro_add_gtest name)
  cmake_parse_arguments(T "FILESYSTEM" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  # Expected floats round where written, like the results they are compared
  # with, also where a build of its own (a platform stand-in) sets no flags.
  target_compile_options(${name} PRIVATE -ffp-contract=off -fno-fast-math)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 1800)
  if(T_FILESYSTEM)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK vantro_test_root)
  endif()
endfunction()
