# motc on its own sample and generators: the dump of the compiled sample
# against the expected text, the round trip text -> mot -> text -> mot, the
# generated motions read back, and each broken file refused with its reason.
# cmake -DTOOL=<motc> -DSOURCE=<this folder> -DWORK=<scratch folder> -P check.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../tool_check.cmake)

run_tool(0 "" compile ${SOURCE}/sample.txt ${WORK}/sample.mot)
# 16 bytes of header, then per track its name, id, parent and 3 x 44 bytes.
expect_size(${WORK}/sample.mot 305)
run_tool(0 sample.dump dump ${WORK}/sample.mot)
round_trip(${WORK}/sample.mot compile)

foreach(frames 0 1 30)
  run_tool(0 "" swing ${frames} ${WORK}/swing${frames}.mot)
  round_trip(${WORK}/swing${frames}.mot compile)
  run_tool(0 "" walk ${frames} ${WORK}/walk${frames}.mot)
  round_trip(${WORK}/walk${frames}.mot compile)
  run_tool(0 "" crouch ${frames} ${WORK}/crouch${frames}.mot --tail 3)
  round_trip(${WORK}/crouch${frames}.mot compile)
endforeach()
# A tail adds its tracks behind the hip, each the child of the one before.
run_tool(0 "" walk 2 ${WORK}/tailed.mot --tail 2)
run_tool(0 "" dump ${WORK}/tailed.mot)
foreach(track "\"tail1\" 15 10" "\"tail2\" 16 15")
  expect_in("${last_out}" "track ${track}\n" "motc walk --tail 2")
endforeach()
run_tool(1 "" walk 2 ${WORK}/none.mot --tail x)
run_tool(2 "" crouch 2 ${WORK}/none.mot --legs 2)

foreach(case "short-frame|do not fit" "version-1|version 1 is not read" "bad-tag|no \"MOT\" tag"
             "negative-frames|a negative frame count" "huge-frames|do not fit" "huge-tracks|do not fit")
  split_case("${case}" kind reason)
  run_tool(0 "" broken ${kind} ${WORK}/${kind}.mot)
  expect_refused(${WORK}/${kind}.mot "${reason}")
endforeach()
# Looping parent links are the skeleton's to refuse: the file itself reads.
run_tool(0 "" broken parent-loop ${WORK}/parent-loop.mot)
round_trip(${WORK}/parent-loop.mot compile)
run_tool(1 "" broken no-such-kind ${WORK}/none.mot)
run_tool(1 "" compile ${SOURCE}/check.cmake ${WORK}/none.mot)
