# bonec on its own sample and generator: the dump of the compiled sample
# against the expected text, the round trip text -> bone -> text -> bone, the
# generated chains read back, and each broken file refused with its reason.
# cmake -DTOOL=<bonec> -DSOURCE=<this folder> -DWORK=<scratch folder> -P check.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../tool_check.cmake)

run_tool(0 "" compile ${SOURCE}/sample.txt ${WORK}/sample.bone)
# 12 bytes of header, 2 x 40 of bones, the shape count and one shape of 36
# bytes with its count and three indices.
expect_size(${WORK}/sample.bone 148)
run_tool(0 sample.dump dump ${WORK}/sample.bone)
# The engine's reader dropped the repeated index: the dump compiles to 144 bytes.
execute_process(COMMAND ${TOOL} dump ${WORK}/sample.bone OUTPUT_FILE ${WORK}/sample.bone.txt)
run_tool(0 "" compile ${WORK}/sample.bone.txt ${WORK}/sample2.bone)
expect_size(${WORK}/sample2.bone 144)
round_trip(${WORK}/sample2.bone compile)

foreach(bones 0 1 5)
  run_tool(0 "" chain ${bones} ${WORK}/chain${bones}.bone)
  round_trip(${WORK}/chain${bones}.bone compile)
endforeach()

foreach(case "bad-tag|no \"BON\" tag" "version-1|version 1 is not read" "short-bone|bone records do not fit"
             "short-shape|shape records do not fit" "huge-shapes|shape records do not fit"
             "huge-indices|shape records do not fit")
  split_case("${case}" kind reason)
  run_tool(0 "" broken ${kind} ${WORK}/${kind}.bone)
  expect_refused(${WORK}/${kind}.bone "${reason}")
endforeach()
run_tool(1 "" broken no-such-kind ${WORK}/none.bone)
run_tool(1 "" compile ${SOURCE}/check.cmake ${WORK}/none.bone)
