# The demo's development-mode copy plays the scripted path: a fresh copy of
# the folder with a file "ScriptedRun" beside its script and its debug file,
# run headless with user folders of its own. Arguments: TOBIN (the
# executable), GAME (the copy's folder), WORK (a scratch folder). Like every
# program that draws through the GL renderer, it runs without the leak check,
# whose thread scan can fault with the renderer's libraries loaded.
if(NOT EXISTS ${GAME}/demo.DebugA)
  message(FATAL_ERROR "${GAME} has no debug file beside its script")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)
file(COPY ${GAME}/ DESTINATION ${WORK}/game)
file(TOUCH ${WORK}/game/ScriptedRun)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TOBIN_HEADLESS=1 ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=${WORK}/home
          XDG_DATA_HOME=${WORK}/home/data XDG_CONFIG_HOME=${WORK}/home/config XDG_RUNTIME_DIR=${WORK}/home ${TOBIN}
  WORKING_DIRECTORY ${WORK}/game
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the development-mode demo ended with ${result}")
endif()
