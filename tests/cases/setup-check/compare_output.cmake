# Runs setup-check (through EMULATOR when given) with ARGUMENTS (blanks between) in
# the current folder and compares its exit status with STATUS and its
# output, line ends made LF, with the file EXPECTED. Shared by the native
# tests and the Windows-side tests under Wine, so both forms must print the
# same.
if(EMULATOR)
  set(command ${EMULATOR} ${PROGRAM})
else()
  set(command ${PROGRAM})
endif()
separate_arguments(arguments UNIX_COMMAND "${ARGUMENTS}")
execute_process(COMMAND ${command} ${arguments}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output)
string(REPLACE "\r\n" "\n" output "${output}")
file(READ ${EXPECTED} expected)
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\n${output}")
endif()
if(NOT output STREQUAL expected)
  file(WRITE ${EXPECTED}.actual "${output}")
  message(FATAL_ERROR "output differs from ${EXPECTED} (written to ${EXPECTED}.actual):\n${output}")
endif()
