# The outputs of setup-check that the native program and setup-check.exe
# under Wine must both print: name, exit status, arguments (separated by
# blanks, paths relative to the source tree; a value with blanks in \"...\",
# its backslashes written four times), expected output file.
set(setup_check_cases
  "sample-plugin|0|examples/sample-plugin|sample-plugin.txt"
  "sample-plugin-json|0|--format json examples/sample-plugin|sample-plugin.json"
  "sample-plugin-simulate|0|--simulate --answers yes,yes,yes examples/sample-plugin|sample-plugin-simulate.txt"
  "sample-plugin-simulate-no-argument|0|--simulate --no-argument --answers yes,yes,yes examples/sample-plugin|sample-plugin-simulate.txt"
  "sample-plugin-simulate-ja|0|--simulate --lang ja --tavik-running --data-folder --answers yes,yes,no,no,yes examples/sample-plugin|sample-plugin-simulate-ja.txt"
  "sample-plugin-simulate-json-ja|0|--simulate --format json --lang ja --tavik-running --tavik-folder \"C:\\\\Program Files\\\\Tavik\" --package-folder \"C:\\\\plugin source\" --answers yes,yes,yes,yes,ok examples/sample-plugin|sample-plugin-simulate-ja.json"
  "sample-plugin-entry-taken|1|--simulate --entry-taken --files-shared examples/sample-plugin|sample-plugin-entry-taken.txt"
  "two-plugins-simulate-no-argument|0|--simulate --no-argument tests/unit/packages/two-plugins first|two-plugins-simulate-no-argument.txt"
  "two-plugins-simulate-no-argument-ja|0|--simulate --no-argument --lang ja tests/unit/packages/two-plugins first|two-plugins-simulate-no-argument-ja.txt"
  "broken-ja|1|--lang ja tests/unit/packages/broken|broken-ja.txt"
  "japanese-names|1|tests/unit/packages/japanese-names|japanese-names.txt"
  "japanese-names-systems-ja|0|--systems ja tests/unit/packages/japanese-names|japanese-names-systems-ja.txt"
  "japanese-folder|1|tests/unit/packages/和風|japanese-folder.txt"
  "japanese-folder-simulate-ja|0|--simulate --lang ja --systems ja --answers yes,no,yes tests/unit/packages/和風|japanese-folder-simulate-ja.txt"
  "files-from-nul-line|2|--format json --files-from tests/cases/setup-check/lists/nul-line.txt|files-from-nul-line.json"
  "files-from-folder|2|--format json --files-from examples|files-from-folder.json"
  "files-from-empty|2|--format json --files-from tests/cases/setup-check/lists/empty.txt|files-from-empty.json"
  "files-from-missing|2|--format json --files-from tests/cases/setup-check/lists/missing.txt|files-from-missing.json"
  "files-from0|1|--files-from0 tests/cases/setup-check/lists/two.nul|files-from0.txt"
  "files-from-bom|1|--files-from tests/cases/setup-check/lists/bom.txt|files-from-bom.txt"
  "files-from-utf16|2|--format json --files-from tests/cases/setup-check/lists/utf16.txt|files-from-utf16.json"
  "ignore-misspelt|0|tests/unit/packages/ignore-misspelt|ignore-misspelt.txt"
  "explain|0|--explain file-missing|explain-file-missing.txt"
  "list-codes-ja|0|--list-codes --lang ja|list-codes-ja.txt")

# Adds one test per case, named PREFIX.NAME, running PROGRAM through EMULATOR;
# with ONLY NAME..., those cases alone, and with ENVIRONMENT VAR=VALUE...,
# run with those variables set.
function(add_setup_check_cases prefix program emulator)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "ONLY;ENVIRONMENT")
  foreach(case IN LISTS setup_check_cases)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 name)
    if(arg_ONLY AND NOT name IN_LIST arg_ONLY)
      continue()
    endif()
    list(GET parts 1 status)
    list(GET parts 2 arguments)
    list(GET parts 3 expected)
    add_test(NAME ${prefix}.${name}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=${program} "-DEMULATOR=${emulator}"
        -DSTATUS=${status} "-DARGUMENTS=${arguments}"
        -DEXPECTED=${PROJECT_SOURCE_DIR}/tests/cases/setup-check/${expected}
        -P ${PROJECT_SOURCE_DIR}/tests/cases/setup-check/compare_output.cmake
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    if(arg_ENVIRONMENT)
      set_tests_properties(${prefix}.${name} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
    endif()
  endforeach()
endfunction()
