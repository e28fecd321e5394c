# partsimg on its own sample: the record dump against the expected text; then
# the image with one byte damaged (the view type of part 5, 10 -> 99), packed
# again, whose dump names the record that fails and where the reader stopped.
# cmake -DTOOL=<partsimg> -DSOURCE=<this folder> -DWORK=<scratch folder> -P check.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../tool_check.cmake)

run_tool(0 "" sample ${WORK}/sample.arr)
run_tool(0 sample.dump dump ${WORK}/sample.arr)
run_tool(0 "" unpack ${WORK}/sample.arr ${WORK}/sample.img)
# Part 5's view record begins at 959 (sample.dump); its view type is the int32 before it.
run_tool(0 "" poke ${WORK}/sample.img 955 99)
run_tool(0 "" pack ${WORK}/sample.img ${WORK}/damaged.arr)
run_tool(1 damaged.dump dump ${WORK}/damaged.arr)
# An offset past the end (the image is 3755 bytes) is refused and changes nothing.
run_tool(1 "" poke ${WORK}/sample.img 3755 0)
