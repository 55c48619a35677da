# Writes the demo libraries with the command-line tool just built, quietly:
#   cmake -DCLI=... -DFOLDER=... -P WriteDemo.cmake
file(REMOVE_RECURSE "${FOLDER}")
execute_process(COMMAND "${CLI}" demo "${FOLDER}"
  OUTPUT_QUIET
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "quorvane-cli demo ${FOLDER} failed (${status})")
endif()
