# Runs the program and checks its exit status and a part of what it wrote to stderr.
#   cmake -DPROGRAM=... -DARGS="--script|FILE" -DSTATUS=1 -DMESSAGE="FILE:4: expect" -P exit_status.cmake
# ARGS separates the program's words with '|'. With -DABSENT=FILE, FILE must not exist after
# the run (it is removed before it).
string(REPLACE "|" ";" args "${ARGS}")
if(ABSENT)
  file(REMOVE "${ABSENT}")
endif()
execute_process(COMMAND "${PROGRAM}" ${args} RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_QUIET)
if(ABSENT AND EXISTS "${ABSENT}")
  message(FATAL_ERROR "the run wrote \"${ABSENT}\"; stderr:\n${err}")
endif()
if(NOT status STREQUAL "${STATUS}")
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}; stderr:\n${err}")
endif()
string(FIND "${err}" "${MESSAGE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "stderr does not hold \"${MESSAGE}\":\n${err}")
endif()
