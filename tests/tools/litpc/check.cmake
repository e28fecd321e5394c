# litpc on its own sample: the dump of the packed sample against the expected
# text, the round trip through the dump, the defaults of a new list, and each
# damaged copy refused with its reason.
# cmake -DTOOL=<litpc> -DSOURCE=<this folder> -DWORK=<scratch folder> -P check.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../tool_check.cmake)

run_tool(0 "" pack ${SOURCE}/sample.txt ${WORK}/sample.litp)
expect_size(${WORK}/sample.litp 172)
run_tool(0 sample.dump dump ${WORK}/sample.litp)
round_trip(${WORK}/sample.litp pack)

run_tool(0 "" defaults ${WORK}/defaults.litp)
run_tool(0 defaults.dump dump ${WORK}/defaults.litp)

foreach(case "bad-tag|no \"LITP\" tag" "bad-version|a version other than 0" "short|ends after 20 of 41 values")
  split_case("${case}" kind reason)
  run_tool(0 "" damage ${kind} ${WORK}/sample.litp ${WORK}/${kind}.litp)
  expect_refused(${WORK}/${kind}.litp "${reason}")
endforeach()
