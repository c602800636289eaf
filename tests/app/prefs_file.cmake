# The program with --prefs FILE: the store is that file's (a scenario finds the value the file
# holds), and what the run stored is written back to it when the program exits.
#   cmake -DPROGRAM=... -DDIR=... -P prefs_file.cmake
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
file(WRITE "${DIR}/prefs.json" "{\"volume\": {\"float\": 0.25}}\n")
file(WRITE "${DIR}/run.scn" "expect prefs volume 0.25\nprefs set kaspulkees 1\n")
execute_process(COMMAND "${PROGRAM}" --prefs "${DIR}/prefs.json" --script "${DIR}/run.scn"
                RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}; the run did not see the file's store:\n${err}")
endif()
file(READ "${DIR}/prefs.json" stored)
string(FIND "${stored}" "\"kaspulkees\": {\"int\": 1}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the store was not written back at exit; the file holds:\n${stored}")
endif()
