# Header-only libraries from the build machine (Debian's packages) are
# reached through a directory of their own under the build tree, holding links
# to just their header directories, so that /usr/include never lands on the
# include path of a cross build; the same headers serve every target.
#
# vantro_header_dir(<var> <name> <probe> <search-dir> <package> <entry>...)
# finds <probe> under <search-dir>, links each <entry> of the directory that
# holds it into ${CMAKE_BINARY_DIR}/_<name>, and sets <var> to that directory.
function(vantro_header_dir var name probe search_dir package)
  find_path(VANTRO_${name}_HEADERS ${probe} PATHS ${search_dir} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT VANTRO_${name}_HEADERS)
    message(FATAL_ERROR "${probe} not found: install Debian's ${package}")
  endif()
  set(dir ${CMAKE_BINARY_DIR}/_${name})
  file(MAKE_DIRECTORY ${dir})
  foreach(entry IN LISTS ARGN)
    file(CREATE_LINK ${VANTRO_${name}_HEADERS}/${entry} ${dir}/${entry} SYMBOLIC)
  endforeach()
  set(${var} ${dir} PARENT_SCOPE)
endfunction()
