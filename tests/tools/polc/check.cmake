# polc on its own sample and generators: the dump of the compiled sample
# against the expected text, the round trip text -> pol -> text -> pol, every
# generated model of every version read back, and each broken copy refused.
# cmake -DTOOL=<polc> -DSOURCE=<this folder> -DWORK=<scratch folder> -P check.cmake

file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/../tool_check.cmake)

# The file's text survives a compile and a dump unchanged in bytes.
function(round_trip pol)
  execute_process(COMMAND ${TOOL} dump ${pol} OUTPUT_FILE ${pol}.txt RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "polc dump ${pol}: exit ${rc}")
  endif()
  run_tool(0 "" compile ${pol}.txt ${pol}.again)
  file(SHA256 ${pol} before)
  file(SHA256 ${pol}.again after)
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "polc: compiling the dump of ${pol} gives another file")
  endif()
endfunction()

run_tool(0 "" compile ${SOURCE}/sample.txt ${WORK}/sample.pol)
run_tool(0 sample.dump dump ${WORK}/sample.pol)
round_trip(${WORK}/sample.pol)

foreach(version RANGE 0 5)
  run_tool(0 "" cube ${version} ${WORK}/cube${version}.pol)
  round_trip(${WORK}/cube${version}.pol)
  run_tool(0 "" floors ${version} 3 ${WORK}/floors${version}.pol)
  round_trip(${WORK}/floors${version}.pol)
endforeach()

foreach(case "marker-2|0|a slot marker other than 0 or -1" "trailer-not-1|1|a trailer that does not start with 1"
             "bad-corner|3|refuses it" "unbound-vertex|4|[cube]" "cut-header|5|cut in the version"
             "cut-materials|2|refuses it" "cut-objects|0|refuses it" "cut-bones|5|refuses it")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 kind)
  list(GET parts 1 version)
  list(GET parts 2 reason)
  run_tool(0 "" broken ${kind} ${version} ${WORK}/${kind}.pol)
  run_tool(1 "" dump ${WORK}/${kind}.pol)
  expect_in("${last_err}" "${reason}" "polc dump of ${kind}")
endforeach()
run_tool(1 "" broken trailer-not-1 2 ${WORK}/none.pol)
