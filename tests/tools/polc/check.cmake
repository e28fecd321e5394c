# polc on its own sample and generators: the dump of the compiled sample
# against the expected text, the round trip text -> pol -> text -> pol, every
# generated model of every version read back, and each broken copy refused.
# cmake -DTOOL=<polc> -DSOURCE=<this folder> -DWORK=<scratch folder> -P check.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../tool_check.cmake)

run_tool(0 "" compile ${SOURCE}/sample.txt ${WORK}/sample.pol)
run_tool(0 sample.dump dump ${WORK}/sample.pol)
round_trip(${WORK}/sample.pol compile)

foreach(version RANGE 0 5)
  run_tool(0 "" cube ${version} ${WORK}/cube${version}.pol)
  round_trip(${WORK}/cube${version}.pol compile)
  run_tool(0 "" floors ${version} 3 ${WORK}/floors${version}.pol)
  round_trip(${WORK}/floors${version}.pol compile)
endforeach()

foreach(case "marker-2|0|a slot marker other than 0 or -1" "trailer-not-1|1|a trailer that does not start with 1"
             "bad-corner|3|refuses it" "unbound-vertex|4|[cube]" "cut-header|5|cut in the version"
             "cut-materials|2|refuses it" "cut-objects|0|refuses it" "cut-bones|5|refuses it")
  split_case("${case}" kind version reason)
  run_tool(0 "" broken ${kind} ${version} ${WORK}/${kind}.pol)
  expect_refused(${WORK}/${kind}.pol "${reason}")
endforeach()
run_tool(1 "" broken trailer-not-1 2 ${WORK}/none.pol)
