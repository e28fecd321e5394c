# pact on its own sample: the dump of the packed sample against the expected
# text, the round trip through unpack, and each damaged copy refused.
# cmake -DTOOL=<pact> -DSOURCE=<this folder> -DWORK=<scratch folder> -P check.cmake

file(MAKE_DIRECTORY ${WORK})

function(pact want_rc expected)
  execute_process(COMMAND ${TOOL} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL want_rc)
    message(FATAL_ERROR "pact ${ARGN}: exit ${rc}, wanted ${want_rc}\n${out}${err}")
  endif()
  if(expected)
    file(READ ${SOURCE}/${expected} want)
    if(NOT out STREQUAL want)
      file(WRITE ${WORK}/${expected}.actual "${out}")
      message(FATAL_ERROR "pact ${ARGN}: the output differs from ${expected}; it is in ${WORK}/${expected}.actual")
    endif()
  endif()
endfunction()

pact(0 "" sample ${WORK}/sample.img)
pact(0 "" pack ${WORK}/sample.img ${WORK}/sample.pact)
pact(0 sample.dump dump ${WORK}/sample.pact)
pact(0 "" unpack ${WORK}/sample.pact ${WORK}/again.img)
file(SHA256 ${WORK}/sample.img before)
file(SHA256 ${WORK}/again.img after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "pact: the unpacked image differs from the packed one")
endif()
foreach(kind size-word-only cut-stream size-one-more size-one-less size-huge flipped-byte)
  pact(0 "" damage ${kind} ${WORK}/sample.pact ${WORK}/${kind}.pact)
  pact(1 "" dump ${WORK}/${kind}.pact)
endforeach()
