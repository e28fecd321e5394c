# What every tool's check.cmake shares. run_tool(want_rc expected args...)
# runs ${TOOL} with the args and fails unless it ends with want_rc and, when
# an expected file of ${SOURCE} is named (not ""), prints exactly that file's
# text; a differing output is left in ${WORK}/<expected>.actual. The output
# and error texts stay in last_out and last_err for the caller.
# expect_in(text wanted what) fails, naming what, unless text holds wanted.
get_filename_component(tool_name ${SOURCE} NAME)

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
