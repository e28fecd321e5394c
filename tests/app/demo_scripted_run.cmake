# The demo's scripted copy plays its title's fixed path headless and must end
# with 0 (a failed check on its path is a script error, which ends it with 1).
# The path captures the frame before the fly-round, during it and after it.
# The 3D window's middle (the block, its pane and the sky above them, 48 x 84
# at 452, 24: clear of the water's ripples, the fire, the sparks and the
# figure, which move on meanwhile) must differ from the one before in most
# of its pixels during the flight (the camera flew off) and be back as it
# was after it (the scene's own camera again).
# Arguments: TOBIN (the executable), GAME (the game folder, played in place),
# HOME (the user folders), CGCONV (the picture converter) and COMPARE
# (ImageMagick's compare; without it the pictures are not compared).
# It draws through the GL renderer, so it runs without the leak check, whose
# thread scan can fault with the renderer's libraries loaded.
foreach(capture FlyStart FlyMid FlyEnd)
  file(REMOVE ${GAME}/${capture}.qnt ${GAME}/${capture}.png)
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TOBIN_HEADLESS=1 ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=dummy HOME=${HOME} XDG_DATA_HOME=${HOME}/data
          XDG_CONFIG_HOME=${HOME}/config XDG_RUNTIME_DIR=${HOME} ${TOBIN}
  WORKING_DIRECTORY ${GAME}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the scripted demo ended with ${result}")
endif()
if(NOT COMPARE)
  message(STATUS "no ImageMagick compare: the fly-round's captures are not compared")
  return()
endif()
foreach(capture FlyStart FlyMid FlyEnd)
  execute_process(COMMAND ${CGCONV} topng ${GAME}/${capture}.qnt ${GAME}/${capture}.png RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${capture}.qnt could not be converted")
  endif()
endforeach()
# differing(A B): how many pixels of the window's middle differ by more than 3%.
function(differing a b out)
  execute_process(COMMAND ${COMPARE} -metric AE -fuzz 3% -extract 48x84+452+24 ${GAME}/${a}.png ${GAME}/${b}.png null:
                  ERROR_VARIABLE count OUTPUT_QUIET RESULT_VARIABLE result)
  string(REGEX MATCH "^[0-9]+" count "${count}")
  if(result GREATER 1 OR count STREQUAL "")
    message(FATAL_ERROR "${a}.png and ${b}.png could not be compared")
  endif()
  set(${out} ${count} PARENT_SCOPE)
endfunction()
differing(FlyStart FlyMid moved)
differing(FlyStart FlyEnd back)
message(STATUS "pixels of the 3D window's middle changed: ${moved} mid-flight, ${back} after it (of 4032)")
if(moved LESS 2000)
  message(FATAL_ERROR "the fly-round did not move the 3D window's camera (${moved} pixels changed)")
endif()
if(back GREATER 40)
  message(FATAL_ERROR "the 3D window did not come back to its camera after the fly-round (${back} pixels changed)")
endif()
