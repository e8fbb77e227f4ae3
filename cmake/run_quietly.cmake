# Runs a program for the build and keeps what it prints out of the build's
# output unless it fails.
#
#   cmake -DPROGRAM=path "-DARGUMENTS=a;b" -P run_quietly.cmake
execute_process(COMMAND ${PROGRAM} ${ARGUMENTS}
  RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE printed)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ${ARGUMENTS} failed (${status}):\n${printed}")
endif()
