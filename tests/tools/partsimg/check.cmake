# partsimg on its own sample: the record dump against the expected text; then
# the image with one byte damaged (the view type of part 5, 10 -> 99), packed
# again, whose dump names the record that fails and where the reader stopped.
# cmake -DTOOL=<partsimg> -DSOURCE=<this folder> -DWORK=<scratch folder> -P check.cmake

file(MAKE_DIRECTORY ${WORK})

# Runs the tool; fails unless it ends with the code wanted and, when an expected
# file is named, prints exactly that file's text.
function(partsimg want_rc expected)
  execute_process(COMMAND ${TOOL} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL want_rc)
    message(FATAL_ERROR "partsimg ${ARGN}: exit ${rc}, wanted ${want_rc}\n${out}${err}")
  endif()
  if(expected)
    file(READ ${SOURCE}/${expected} want)
    if(NOT out STREQUAL want)
      file(WRITE ${WORK}/${expected}.actual "${out}")
      message(FATAL_ERROR "partsimg ${ARGN}: the output differs from ${expected}; it is in ${WORK}/${expected}.actual")
    endif()
  endif()
endfunction()

partsimg(0 "" sample ${WORK}/sample.arr)
partsimg(0 sample.dump dump ${WORK}/sample.arr)
partsimg(0 "" unpack ${WORK}/sample.arr ${WORK}/sample.img)
# Part 5's view record begins at 959 (sample.dump); its view type is the int32 before it.
partsimg(0 "" poke ${WORK}/sample.img 955 99)
partsimg(0 "" pack ${WORK}/sample.img ${WORK}/damaged.arr)
partsimg(1 damaged.dump dump ${WORK}/damaged.arr)
# An offset past the end (the image is 3755 bytes) is refused and changes nothing.
partsimg(1 "" poke ${WORK}/sample.img 3755 0)
