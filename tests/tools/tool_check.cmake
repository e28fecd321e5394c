# What every tool's check.cmake shares; it makes the ${WORK} folder.
# run_tool(want_rc expected args...) runs ${TOOL} with the args and fails
# unless it ends with want_rc and, when an expected file of ${SOURCE} is named
# (not ""), prints exactly that file's text; a differing output is left in
# ${WORK}/<expected>.actual. The output and error texts stay in last_out and
# last_err for the caller.
# expect_in(text wanted what) fails, naming what, unless text holds wanted.
# expect_same(a b why) fails with why unless files a and b hold the same bytes.
# expect_size(path bytes) fails unless the file has so many bytes.
# round_trip(file verb) dumps the file to text and turns the text back into
# a file with `verb text out`, which must give the same bytes.
# expect_refused(file reason) wants the dump of the file to fail naming reason.
# split_case(case vars...) sets each var to the next "|"-separated field of case.
get_filename_component(tool_name ${SOURCE} NAME)
file(MAKE_DIRECTORY ${WORK})

function(run_tool want_rc expected)
  execute_process(COMMAND ${TOOL} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL want_rc)
    message(FATAL_ERROR "${tool_name} ${ARGN}: exit ${rc}, wanted ${want_rc}\n${out}${err}")
  endif()
  if(expected)
    file(READ ${SOURCE}/${expected} want)
    if(NOT out STREQUAL want)
      file(WRITE ${WORK}/${expected}.actual "${out}")
      message(FATAL_ERROR "${tool_name} ${ARGN}: the output differs from ${expected}; it is in ${WORK}/${expected}.actual")
    endif()
  endif()
  set(last_out "${out}" PARENT_SCOPE)
  set(last_err "${err}" PARENT_SCOPE)
endfunction()

function(expect_in text wanted what)
  string(FIND "${text}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: wanted \"${wanted}\" in:\n${text}")
  endif()
endfunction()

function(expect_same a b why)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a} ${b} RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${tool_name}: ${why}")
  endif()
endfunction()

function(expect_size path bytes)
  file(SIZE ${path} size)
  if(NOT size EQUAL bytes)
    message(FATAL_ERROR "${tool_name}: ${path} has ${size} bytes, not ${bytes}")
  endif()
endfunction()

function(round_trip file verb)
  execute_process(COMMAND ${TOOL} dump ${file} OUTPUT_FILE ${file}.txt RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${tool_name} dump ${file}: exit ${rc}")
  endif()
  run_tool(0 "" ${verb} ${file}.txt ${file}.again)
  expect_same(${file} ${file}.again "${verb} of the dump of ${file} gives another file")
endfunction()

function(expect_refused file reason)
  run_tool(1 "" dump ${file})
  expect_in("${last_err}" "${reason}" "${tool_name} dump of ${file}")
endfunction()

function(split_case case)
  string(REPLACE "|" ";" fields "${case}")
  set(i 0)
  foreach(var IN LISTS ARGN)
    list(GET fields ${i} field)
    set(${var} "${field}" PARENT_SCOPE)
    math(EXPR i "${i} + 1")
  endforeach()
endfunction()
