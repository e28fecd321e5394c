# litpc on its own sample: the dump of the packed sample against the expected
# text, the round trip through the dump, the defaults of a new list, and each
# damaged copy refused with its reason.
# cmake -DTOOL=<litpc> -DSOURCE=<this folder> -DWORK=<scratch folder> -P check.cmake

file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/../tool_check.cmake)

run_tool(0 "" pack ${SOURCE}/sample.txt ${WORK}/sample.litp)
file(SIZE ${WORK}/sample.litp size)
if(NOT size EQUAL 172)
  message(FATAL_ERROR "litpc: the packed block has ${size} bytes, not 172")
endif()
run_tool(0 sample.dump dump ${WORK}/sample.litp)
execute_process(COMMAND ${TOOL} dump ${WORK}/sample.litp OUTPUT_FILE ${WORK}/again.txt)
run_tool(0 "" pack ${WORK}/again.txt ${WORK}/again.litp)
file(SHA256 ${WORK}/sample.litp before)
file(SHA256 ${WORK}/again.litp after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "litpc: packing the dump gives another block")
endif()

run_tool(0 "" defaults ${WORK}/defaults.litp)
run_tool(0 defaults.dump dump ${WORK}/defaults.litp)

foreach(case "bad-tag|no \"LITP\" tag" "bad-version|a version other than 0" "short|ends after 20 of 41 values")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 kind)
  list(GET parts 1 reason)
  run_tool(0 "" damage ${kind} ${WORK}/sample.litp ${WORK}/${kind}.litp)
  run_tool(1 "" dump ${WORK}/${kind}.litp)
  expect_in("${last_err}" "${reason}" "litpc dump of ${kind}")
endforeach()
