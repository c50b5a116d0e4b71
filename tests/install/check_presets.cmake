# Every build preset builds in parallel: without "jobs" the Makefile
# generator runs one compiler at a time.
# usage: cmake -DPRESETS=CMakePresets.json -P check_presets.cmake
file(READ ${PRESETS} presets)
string(JSON count LENGTH "${presets}" buildPresets)
math(EXPR last "${count} - 1")
foreach(k RANGE ${last})
  string(JSON name GET "${presets}" buildPresets ${k} name)
  string(JSON jobs ERROR_VARIABLE missing GET "${presets}" buildPresets ${k} jobs)
  if(missing OR jobs LESS 2)
    message(FATAL_ERROR "build preset ${name} builds with one job")
  endif()
endforeach()
message(STATUS "all ${count} build presets build in parallel")
