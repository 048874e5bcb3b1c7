# Checks a built Windows program file: stripped, no larger than MAX_BYTES,
# loadable at a random address (DYNAMIC_BASE with its relocations) with data
# never executable (NX_COMPAT), no section both writable and executable,
# and importing Known DLLs only. Prints one
# "fault:" line for each fault found and then fails; on success too, each
# section's slack (the room left before it needs another 512-byte step of the
# file) and the bytes left below MAX_BYTES, the figures an edit's cost is
# read against.
#
#   cmake -DPROGRAM=setup.exe -DOBJDUMP=i686-w64-mingw32-objdump -DMAX_BYTES=40960
#         -P check_program_file.cmake
#
# With -DIMPORTS_ONLY=ON only the Known-DLL rule counts: setup-check.exe,
# which makers also run from a downloads folder, has no size limit and keeps
# its symbols.
cmake_minimum_required(VERSION 3.25)
foreach(required PROGRAM OBJDUMP MAX_BYTES)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "check_program_file: ${required} not given")
  endif()
endforeach()
if(NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "check_program_file: ${PROGRAM} does not exist")
endif()

# Known DLLs of every supported Windows (HKLM\SYSTEM\CurrentControlSet\Control\
# Session Manager\KnownDLLs): the loader takes them from System32 whatever the
# program's folder holds. Any other DLL, even one System32 has (version.dll,
# comctl32.dll), is looked for beside the program first, where a copy planted
# next to a downloaded setup.exe would be loaded instead.
set(known_dlls
  advapi32.dll comdlg32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll
  oleaut32.dll shell32.dll shlwapi.dll user32.dll)

execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}"
  OUTPUT_VARIABLE headers RESULT_VARIABLE dumped ERROR_VARIABLE dump_errors)
if(NOT dumped EQUAL 0)
  message(FATAL_ERROR "check_program_file: ${OBJDUMP} failed: ${dump_errors}")
endif()

set(faults)
file(SIZE "${PROGRAM}" bytes)
if(bytes GREATER MAX_BYTES)
  list(APPEND faults "${bytes} bytes, more than ${MAX_BYTES}")
endif()
# Stripping removes the COFF symbol table and sets this header flag.
if(NOT headers MATCHES "\n[ \t]*symbols stripped")
  list(APPEND faults "not stripped")
endif()

# setup.exe runs elevated: address-space layout randomization needs the
# relocations, and data pages must not run.
foreach(flag DYNAMIC_BASE NX_COMPAT)
  if(NOT headers MATCHES "DllCharacteristics[^\n]*\n([ \t]+[A-Z_]+\n)*[ \t]+${flag}\n")
    list(APPEND faults "no ${flag}")
  endif()
endforeach()
if(NOT headers MATCHES "Entry 5 [0-9a-f]+ 0*[1-9a-f][0-9a-f]* Base Relocation Directory")
  list(APPEND faults "no relocations")
endif()

# The headers say which sections run; none of them may also be written.
execute_process(COMMAND "${OBJDUMP}" -h "${PROGRAM}"
  OUTPUT_VARIABLE sections RESULT_VARIABLE dumped ERROR_VARIABLE dump_errors)
if(NOT dumped EQUAL 0)
  message(FATAL_ERROR "check_program_file: ${OBJDUMP} failed: ${dump_errors}")
endif()
string(REGEX MATCHALL "[0-9]+ [.A-Za-z0-9_$]+ [^\n]*\n[ \t]+[A-Z, ]+" section_entries "${sections}")
foreach(entry ${section_entries})
  if(entry MATCHES "CODE" AND NOT entry MATCHES "READONLY")
    string(REGEX MATCH "^[0-9]+ ([^ ]+)" name "${entry}")
    list(APPEND faults "section ${CMAKE_MATCH_1} both writable and executable")
  endif()
endforeach()

# Each section takes whole 512-byte steps of the file (the file alignment):
# code may grow by its slack without the file growing.
string(REGEX MATCHALL "\n[ \t]+[0-9]+ [.A-Za-z0-9_$]+[ \t]+[0-9a-f]+" section_sizes "${sections}")
set(slack_lines)
foreach(entry ${section_sizes})
  string(REGEX MATCH "([.A-Za-z0-9_$]+)[ \t]+([0-9a-f]+)$" parsed "${entry}")
  set(name "${CMAKE_MATCH_1}")
  math(EXPR size "0x${CMAKE_MATCH_2}")
  math(EXPR slack "(512 - ${size} % 512) % 512")
  list(APPEND slack_lines "${name} ${size} bytes, ${slack} of slack")
endforeach()
math(EXPR bytes_left "${MAX_BYTES} - ${bytes}")

string(REGEX MATCHALL "DLL Name: [^\r\n]+" import_lines "${headers}")
if(NOT import_lines)
  list(APPEND faults "no imported DLL found in the headers")
endif()
set(imported)
foreach(line ${import_lines})
  string(REGEX REPLACE "^DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  list(APPEND imported ${dll})
  string(TOLOWER "${dll}" lower)
  if(NOT lower IN_LIST known_dlls)
    list(APPEND faults "imports ${dll}, which is no Known DLL")
  endif()
endforeach()

foreach(line ${slack_lines})
  message(STATUS "section ${line}")
endforeach()
message(STATUS "${bytes_left} bytes left below the limit of ${MAX_BYTES}")

if(IMPORTS_ONLY)
  list(FILTER faults INCLUDE REGEX "^imports |^no imported DLL")
endif()

# One line per fault (FATAL_ERROR text would be wrapped).
foreach(fault ${faults})
  message(STATUS "fault: ${fault}")
endforeach()
if(faults)
  message(FATAL_ERROR "${PROGRAM} is not fit to ship")
endif()
list(JOIN imported ", " imported)
message(STATUS "${PROGRAM}: ${bytes} bytes, imports ${imported}")
