# sealimg on its own sample: the dump of the sample scene against the expected
# text, the round trip image -> text -> image, and each damaged copy: refused
# with the field that fails, or (the angles) kept as written.
# cmake -DTOOL=<sealimg> -DSOURCE=<this folder> -DWORK=<scratch folder> -P check.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../tool_check.cmake)

run_tool(0 "" sample ${WORK}/sample.img)
run_tool(0 sample.dump dump ${WORK}/sample.img)
round_trip(${WORK}/sample.img pack)

foreach(case "version-1|version 1 is not 0" "cut-backcg|cg-visible at byte" "cut-object|colours at byte"
             "huge-slots|slots at byte 4: count 2147483647 is more than" "negative-slots|count -1 is negative"
             "huge-corners|corners at byte" "huge-list|split-depths at byte" "negative-list|split-depths at byte"
             "huge-options|render-options at byte" "huge-backcg|back-cg at byte")
  split_case("${case}" kind reason)
  run_tool(0 "" damage ${kind} ${WORK}/sample.img ${WORK}/${kind}.img)
  expect_refused(${WORK}/${kind}.img "${reason}")
endforeach()
foreach(case "yaw-1e30|yaw 1.00000002e+30" "pitch-inf|pitch inf")
  split_case("${case}" kind line)
  run_tool(0 "" damage ${kind} ${WORK}/sample.img ${WORK}/${kind}.img)
  run_tool(0 "" dump ${WORK}/${kind}.img)
  expect_in("${last_out}" "\n${line}\n" "sealimg dump of ${kind}")
endforeach()

# A text that breaks off, or a field out of order, names its line.
file(WRITE ${WORK}/short.txt "version 0\nslots 1\n  slot 1\n  kind 2\n")
run_tool(1 "" pack ${WORK}/short.txt ${WORK}/short.img)
expect_in("${last_err}" "the text ends before name" "sealimg pack of a short text")
file(WRITE ${WORK}/order.txt "version 0\nyaw 5\n")
run_tool(1 "" pack ${WORK}/order.txt ${WORK}/order.img)
expect_in("${last_err}" "line 2: wanted slots, found yaw" "sealimg pack of a text out of order")
run_tool(1 "" damage no-such-kind ${WORK}/sample.img ${WORK}/none.img)
