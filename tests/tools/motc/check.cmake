# motc on its own sample and generators: the dump of the compiled sample
# against the expected text, the round trip text -> mot -> text -> mot, the
# generated motions read back, and each broken file refused with its reason.
# cmake -DTOOL=<motc> -DSOURCE=<this folder> -DWORK=<scratch folder> -P check.cmake

file(MAKE_DIRECTORY ${WORK})

function(motc want_rc expected)
  execute_process(COMMAND ${TOOL} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL want_rc)
    message(FATAL_ERROR "motc ${ARGN}: exit ${rc}, wanted ${want_rc}\n${out}${err}")
  endif()
  if(expected)
    file(READ ${SOURCE}/${expected} want)
    if(NOT out STREQUAL want)
      file(WRITE ${WORK}/${expected}.actual "${out}")
      message(FATAL_ERROR "motc ${ARGN}: the output differs from ${expected}; it is in ${WORK}/${expected}.actual")
    endif()
  endif()
  set(last_err "${err}" PARENT_SCOPE)
endfunction()

# The file survives a dump and a compile unchanged in bytes.
function(round_trip mot)
  execute_process(COMMAND ${TOOL} dump ${mot} OUTPUT_FILE ${mot}.txt RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "motc dump ${mot}: exit ${rc}")
  endif()
  motc(0 "" compile ${mot}.txt ${mot}.again)
  file(SHA256 ${mot} before)
  file(SHA256 ${mot}.again after)
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "motc: compiling the dump of ${mot} gives another file")
  endif()
endfunction()

motc(0 "" compile ${SOURCE}/sample.txt ${WORK}/sample.mot)
# 16 bytes of header, then per track its name, id, parent and 3 x 44 bytes.
file(SIZE ${WORK}/sample.mot size)
if(NOT size EQUAL 305)
  message(FATAL_ERROR "motc: the compiled sample has ${size} bytes, not 305")
endif()
motc(0 sample.dump dump ${WORK}/sample.mot)
round_trip(${WORK}/sample.mot)

foreach(frames 0 1 30)
  motc(0 "" swing ${frames} ${WORK}/swing${frames}.mot)
  round_trip(${WORK}/swing${frames}.mot)
  motc(0 "" walk ${frames} ${WORK}/walk${frames}.mot)
  round_trip(${WORK}/walk${frames}.mot)
endforeach()

foreach(case "short-frame|do not fit" "version-1|version 1 is not read" "bad-tag|no \"MOT\" tag"
             "negative-frames|a negative frame count" "huge-frames|do not fit" "huge-tracks|do not fit")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 kind)
  list(GET parts 1 reason)
  motc(0 "" broken ${kind} ${WORK}/${kind}.mot)
  motc(1 "" dump ${WORK}/${kind}.mot)
  string(FIND "${last_err}" "${reason}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "motc dump of ${kind}: wanted \"${reason}\", got ${last_err}")
  endif()
endforeach()
# Looping parent links are the skeleton's to refuse: the file itself reads.
motc(0 "" broken parent-loop ${WORK}/parent-loop.mot)
round_trip(${WORK}/parent-loop.mot)
motc(1 "" broken no-such-kind ${WORK}/none.mot)
motc(1 "" compile ${SOURCE}/check.cmake ${WORK}/none.mot)
