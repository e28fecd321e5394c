# pact on its own sample: the dump of the packed sample against the expected
# text, the round trip through unpack, and each damaged copy refused.
# cmake -DTOOL=<pact> -DSOURCE=<this folder> -DWORK=<scratch folder> -P check.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../tool_check.cmake)

run_tool(0 "" sample ${WORK}/sample.img)
run_tool(0 "" pack ${WORK}/sample.img ${WORK}/sample.pact)
run_tool(0 sample.dump dump ${WORK}/sample.pact)
run_tool(0 "" unpack ${WORK}/sample.pact ${WORK}/again.img)
expect_same(${WORK}/sample.img ${WORK}/again.img "the unpacked image differs from the packed one")
foreach(kind size-word-only cut-stream size-one-more size-one-less size-huge flipped-byte)
  run_tool(0 "" damage ${kind} ${WORK}/sample.pact ${WORK}/${kind}.pact)
  run_tool(1 "" dump ${WORK}/${kind}.pact)
endforeach()
