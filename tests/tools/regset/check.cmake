# regset into a store of its own: numbers in every notation, a text, a name
# written twice, and a key created; the store's text against the expected one.
# Malformed assignments are refused and leave the store as it was.
# cmake -DTOOL=<regset> -DSOURCE=<this folder> -DWORK=<scratch folder> -P check.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../tool_check.cmake)

set(ENV{XDG_CONFIG_HOME} ${WORK}/config)
file(REMOVE_RECURSE ${WORK}/config)
set(store ${WORK}/config/TobinRun/registry)

set(key "HKEY_CURRENT_USER\\Software\\Marrowind\\DPSound")
run_tool(0 "" ${key} ShowsBGM=2 ShowsEtc=0 CSoundListWindowwWindowWidth=0x190 CMainWindowWindowPosX=-5)
run_tool(0 "" ${key} ShowsBGM=1 "Title=sz:サウンド [1]")
run_tool(0 "" "HKEY_CURRENT_USER\\Software\\Other" Flags=0xFFFFFFFF)
file(READ ${store} got)
file(READ ${SOURCE}/store.expected want)
if(NOT got STREQUAL want)
  file(WRITE ${WORK}/store.actual "${got}")
  message(FATAL_ERROR "regset: the store differs from store.expected; it is in ${WORK}/store.actual")
endif()

foreach(bad "ShowsBGM" "=3" "ShowsBGM=2x" "ShowsBGM=" "ShowsBGM=4294967296")
  run_tool(1 "" ${key} ${bad})
  expect_in("${last_err}" "regset: " "regset ${bad}")
endforeach()
run_tool(2 "" ${key})
file(READ ${store} after)
if(NOT after STREQUAL want)
  message(FATAL_ERROR "regset: a refused assignment changed the store")
endif()
