# Checks libkvini.so as the camera's loader will see it:
#   cmake -DREADELF=<readelf> -DLIBRARY=<libkvini.so> -P check_library_shape.cmake
# The camera offers libc and libm only, and programs built against the
# camera's own library must link against this one unchanged.
set(expected_exports
  kvini_closecfg kvini_free kvini_get_next_cfg kvini_getcfg
  kvini_load_cfg kvini_new kvini_opencfg)

execute_process(COMMAND ${READELF} -d -W ${LIBRARY}
  OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "readelf -d failed on ${LIBRARY}")
endif()

string(REGEX MATCHALL "\\(SONAME\\)[^\n]*\\[[^]\n]*\\]" soname_lines "${dynamic}")
if(NOT soname_lines MATCHES "\\[libkvini\\.so\\]$")
  message(FATAL_ERROR "soname is not libkvini.so: '${soname_lines}'")
endif()

string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed_lines "${dynamic}")
foreach(line IN LISTS needed_lines)
  string(REGEX REPLACE ".*\\[(.*)\\].*" "\\1" needed "${line}")
  # Sanitizer builds add their run times; nothing else may appear.
  if(NOT needed MATCHES "^lib(c|m)\\.so\\.[0-9]+$" AND NOT needed MATCHES "^lib(a|ub|t)san\\.so\\.[0-9]+$")
    message(FATAL_ERROR "unexpected NEEDED entry: ${needed}")
  endif()
endforeach()

execute_process(COMMAND ${READELF} --dyn-syms -W ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "readelf --dyn-syms failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" symbol_lines "${symbols}")
set(exports)
foreach(line IN LISTS symbol_lines)
  # Num: Value Size Type Bind Vis Ndx Name
  if(line MATCHES "^ *[0-9]+: +[0-9a-fA-F]+ +[0-9]+ +[A-Z_]+ +(GLOBAL|WEAK|GNU_UNIQUE) +[A-Z]+ +([0-9A-Z]+) +([^ @]+)")
    if(NOT CMAKE_MATCH_2 STREQUAL "UND")
      list(APPEND exports ${CMAKE_MATCH_3})
    endif()
  endif()
endforeach()
list(SORT exports)
if(NOT exports STREQUAL expected_exports)
  message(FATAL_ERROR "exported symbols are '${exports}', expected '${expected_exports}'")
endif()
message(STATUS "libkvini.so: soname, NEEDED (${needed_lines}) and exports are as expected")
