# slkpack --material on the engine's material sources: the archive of every
# key stays far below full copies; missing sources and wrong arguments fail.
# cmake -DTOOL=<slkpack> -DSOURCE=<this folder> -DWORK=<scratch folder> -P check.cmake

file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/../tool_check.cmake)
set(glsl ${SOURCE}/../../../engine3d/render3d/glsl)

run_tool(0 "" --material ${glsl}/material_vs.glsl ${glsl}/material_ps.glsl ${WORK}/Shader.slk)
file(SIZE ${WORK}/Shader.slk size)
if(size LESS 100000 OR size GREATER 16000000)
  message(FATAL_ERROR "slkpack --material: an archive of ${size} bytes")
endif()
file(READ ${WORK}/Shader.slk magic LIMIT 4 HEX)
if(NOT magic STREQUAL "534c4b00")
  message(FATAL_ERROR "slkpack --material: magic ${magic}")
endif()

run_tool(1 "" --material ${WORK}/missing.glsl ${glsl}/material_ps.glsl ${WORK}/Other.slk)
expect_in("${last_err}" "cannot read" "a missing source")
if(EXISTS ${WORK}/Other.slk)
  message(FATAL_ERROR "slkpack --material wrote an archive without its sources")
endif()
run_tool(2 "" --material ${glsl}/material_vs.glsl)
expect_in("${last_err}" "usage" "too few arguments")
