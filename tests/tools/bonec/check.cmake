# bonec on its own sample and generator: the dump of the compiled sample
# against the expected text, the round trip text -> bone -> text -> bone, the
# generated chains read back, and each broken file refused with its reason.
# cmake -DTOOL=<bonec> -DSOURCE=<this folder> -DWORK=<scratch folder> -P check.cmake

file(MAKE_DIRECTORY ${WORK})

function(bonec want_rc expected)
  execute_process(COMMAND ${TOOL} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL want_rc)
    message(FATAL_ERROR "bonec ${ARGN}: exit ${rc}, wanted ${want_rc}\n${out}${err}")
  endif()
  if(expected)
    file(READ ${SOURCE}/${expected} want)
    if(NOT out STREQUAL want)
      file(WRITE ${WORK}/${expected}.actual "${out}")
      message(FATAL_ERROR "bonec ${ARGN}: the output differs from ${expected}; it is in ${WORK}/${expected}.actual")
    endif()
  endif()
  set(last_err "${err}" PARENT_SCOPE)
endfunction()

# The file survives a dump and a compile unchanged in bytes.
function(round_trip bone)
  execute_process(COMMAND ${TOOL} dump ${bone} OUTPUT_FILE ${bone}.txt RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "bonec dump ${bone}: exit ${rc}")
  endif()
  bonec(0 "" compile ${bone}.txt ${bone}.again)
  file(SHA256 ${bone} before)
  file(SHA256 ${bone}.again after)
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "bonec: compiling the dump of ${bone} gives another file")
  endif()
endfunction()

function(expect_size path bytes)
  file(SIZE ${path} size)
  if(NOT size EQUAL bytes)
    message(FATAL_ERROR "bonec: ${path} has ${size} bytes, not ${bytes}")
  endif()
endfunction()

bonec(0 "" compile ${SOURCE}/sample.txt ${WORK}/sample.bone)
# 12 bytes of header, 2 x 40 of bones, the shape count and one shape of 36
# bytes with its count and three indices.
expect_size(${WORK}/sample.bone 148)
bonec(0 sample.dump dump ${WORK}/sample.bone)
# The engine's reader dropped the repeated index: the dump compiles to 144 bytes.
execute_process(COMMAND ${TOOL} dump ${WORK}/sample.bone OUTPUT_FILE ${WORK}/sample.bone.txt)
bonec(0 "" compile ${WORK}/sample.bone.txt ${WORK}/sample2.bone)
expect_size(${WORK}/sample2.bone 144)
round_trip(${WORK}/sample2.bone)

foreach(bones 0 1 5)
  bonec(0 "" chain ${bones} ${WORK}/chain${bones}.bone)
  round_trip(${WORK}/chain${bones}.bone)
endforeach()

foreach(case "bad-tag|no \"BON\" tag" "version-1|version 1 is not read" "short-bone|bone records do not fit"
             "short-shape|shape records do not fit" "huge-shapes|shape records do not fit"
             "huge-indices|shape records do not fit")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 kind)
  list(GET parts 1 reason)
  bonec(0 "" broken ${kind} ${WORK}/${kind}.bone)
  bonec(1 "" dump ${WORK}/${kind}.bone)
  string(FIND "${last_err}" "${reason}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "bonec dump of ${kind}: wanted \"${reason}\", got ${last_err}")
  endif()
endforeach()
bonec(1 "" broken no-such-kind ${WORK}/none.bone)
bonec(1 "" compile ${SOURCE}/check.cmake ${WORK}/none.bone)
