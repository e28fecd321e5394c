# The repository root: module includes are written from it ("base/...").
get_filename_component(TOBIN_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# tobin_module(NAME DIR [DEPS ...]): one static library from every .cpp below DIR.
function(tobin_module name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${TOBIN_ROOT})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${TOBIN_ROOT})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# tobin_module_flat(NAME DIR [DEPS ...]): the same from the .cpp files directly in DIR only.
function(tobin_module_flat name dir)
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${TOBIN_ROOT})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# tobin_module_group(NAME [MODULES ...]): one name for an area built as several
# modules, linking them all.
function(tobin_module_group name)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${ARGN})
endfunction()
