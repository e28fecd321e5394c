# Precompiled headers for the sanitized build (the one CI and the tests use):
# the standard headers, and gtest for the tests, are parsed once per kind of
# target instead of once per file, which was most of a file's compile time.
# Other builds compile each file on its own, so they still catch a file that
# lacks an include of its own.

# tobin_pch_owner(NAME [OPTIONS...] [LINK...] HEADERS...): an object library
# that builds the precompiled header of HEADERS with the extra compile OPTIONS
# and the usage requirements of LINK; tobin_use_pch hands it to targets, which
# need the same flags.
function(tobin_pch_owner name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "OPTIONS;LINK;HEADERS")
  add_library(${name} OBJECT ${TOBIN_ROOT}/cmake/pch/empty.cpp)
  target_compile_options(${name} PRIVATE ${arg_OPTIONS})
  target_link_libraries(${name} PRIVATE ${arg_LINK})
  target_precompile_headers(${name} PRIVATE ${arg_HEADERS})
  # The header is compiled without the compiler cache: a cached one made in
  # another folder would name that folder's files.
  set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER "")
  set(pch ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${name}.dir/cmake_pch.hxx.pch)
  set_target_properties(${name} PROPERTIES TOBIN_PCH_FILE ${pch})
  # The compiler cache hashes this sum in place of the header, whose bytes name
  # the build folder (run-tests.sh sets pch_external_checksum): a clone in
  # another folder still finds the objects compiled against it. The sum is
  # over the headers' preprocessed text; the flags are in every user's own
  # command line, which the cache hashes anyway.
  set(headers)
  foreach(header IN LISTS arg_HEADERS)
    list(APPEND headers "#include ${header}")
  endforeach()
  list(JOIN headers "\n" headers)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_sum.cpp "${headers}\n")
  add_custom_command(OUTPUT ${pch}.sum
    COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DHEADER=${CMAKE_CURRENT_BINARY_DIR}/${name}_sum.cpp
            -DINCLUDES=$<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES> -DOUT=${pch}.sum
            -P ${TOBIN_ROOT}/cmake/pch/sum.cmake
    DEPENDS ${pch} ${TOBIN_ROOT}/cmake/pch/sum.cmake VERBATIM)
  add_custom_target(${name}_sum DEPENDS ${pch}.sum)
  add_dependencies(${name}_sum ${name})
endfunction()

# tobin_use_pch(TARGET OWNER): TARGET compiles with OWNER's precompiled header
# (in the sanitized build; elsewhere it does nothing). The driver's own
# -include-pch, not CMake's header reuse: the cache then sees the header's path
# relative to the tree, and the compiler names it among each object's inputs.
function(tobin_use_pch target owner)
  if(TARGET ${owner})
    get_target_property(pch ${owner} TOBIN_PCH_FILE)
    target_compile_options(${target} PRIVATE -include-pch ${pch})
    set_target_properties(${target} PROPERTIES TOBIN_PCH ${owner})
    add_dependencies(${target} ${owner}_sum)
  endif()
endfunction()

# tobin_use_pch_below(DIR OWNER): every library and executable defined below
# DIR that compiles optimised and takes no precompiled header yet gets OWNER's.
function(tobin_use_pch_below dir owner)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(taken ${target} TOBIN_PCH)
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" AND NOT taken AND NOT target STREQUAL owner
       AND NOT "-O0" IN_LIST options)
      tobin_use_pch(${target} ${owner})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    tobin_use_pch_below(${subdir} ${owner})
  endforeach()
endfunction()
