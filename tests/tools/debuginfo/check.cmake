# debuginfo on its sample: the same bytes as the fuzz seed made from it; a
# damaged description names its line; usage and a missing input are refused.
# cmake -DTOOL=<debuginfo> -DSOURCE=<this folder> -DWORK=<scratch folder> -P check.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../tool_check.cmake)

set(tools ${CMAKE_CURRENT_LIST_DIR}/../../../tools/debuginfo)
set(seeds ${CMAKE_CURRENT_LIST_DIR}/../../../fuzz/corpus/debug_info_fuzzer)
run_tool(0 "" ${tools}/samples/two_files.txt ${WORK}/two_files.DebugA)
expect_same(${WORK}/two_files.DebugA ${seeds}/two_files "the sample no longer gives the seed's bytes")

file(WRITE ${WORK}/bad.txt "key 1\nfile \"a.src\" \"x\"\nvar 0 \"g\" 1 2 3\n")
run_tool(1 "" ${WORK}/bad.txt ${WORK}/bad.DebugA)
expect_in("${last_err}" "line 3: 'var' before any 'vars'" "a var outside a list")

run_tool(2 "" ${WORK}/bad.txt)
run_tool(1 "" ${WORK}/missing.txt ${WORK}/missing.DebugA)
expect_in("${last_err}" "cannot read" "a missing description")
