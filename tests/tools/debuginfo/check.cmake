# debuginfo on its samples: the same bytes as the fuzz seeds made from them
# (a debug-information file, with --block its block alone, and with --groups
# a group file); a damaged description names its line; usage and a missing
# input are refused.
# cmake -DTOOL=<debuginfo> -DSOURCE=<this folder> -DWORK=<scratch folder> -P check.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../tool_check.cmake)

set(tools ${CMAKE_CURRENT_LIST_DIR}/../../../tools/debuginfo)
set(seeds ${CMAKE_CURRENT_LIST_DIR}/../../../fuzz/corpus)
run_tool(0 "" ${tools}/samples/two_files.txt ${WORK}/two_files.DebugA)
expect_same(${WORK}/two_files.DebugA ${seeds}/debug_info_fuzzer/two_files "the sample no longer gives the seed's bytes")
run_tool(0 "" --block ${tools}/samples/two_files.txt ${WORK}/two_files.block)
expect_same(${WORK}/two_files.block ${seeds}/debug_tables_fuzzer/two_files "the sample no longer gives the block seed's bytes")
run_tool(0 "" --groups ${tools}/samples/groups.txt ${WORK}/groups.DebugV)
expect_same(${WORK}/groups.DebugV ${seeds}/group_file_fuzzer/groups "the group sample no longer gives the seed's bytes")

file(WRITE ${WORK}/bad.txt "key 1\nfile \"a.src\" \"x\"\nvar 0 \"g\" 1 2 3\n")
run_tool(1 "" ${WORK}/bad.txt ${WORK}/bad.DebugA)
expect_in("${last_err}" "line 3: 'var' before any 'vars'" "a var outside a list")
# The group description has no 'key' statement.
run_tool(1 "" --groups ${WORK}/bad.txt ${WORK}/bad.DebugV)
expect_in("${last_err}" "line 1: key 1" "a statement of the other description")

run_tool(2 "" ${WORK}/bad.txt)
run_tool(2 "" --groups ${WORK}/bad.txt)
run_tool(2 "" --block ${WORK}/bad.txt)
run_tool(1 "" ${WORK}/missing.txt ${WORK}/missing.DebugA)
expect_in("${last_err}" "cannot read" "a missing description")
