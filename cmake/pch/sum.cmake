# Writes OUT: the SHA-256 of HEADER preprocessed by CXX with INCLUDES, line
# markers left out so that no folder name enters it.
set(args)
foreach(dir IN LISTS INCLUDES)
  list(APPEND args -idirafter ${dir})
endforeach()
execute_process(COMMAND ${CXX} -std=c++20 -E -P ${args} ${HEADER}
  OUTPUT_VARIABLE text RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "preprocessing ${HEADER} failed")
endif()
string(SHA256 sum "${text}")
file(WRITE ${OUT} "${sum}\n")
