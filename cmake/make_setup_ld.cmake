# Writes setup.exe's linker script: the installed ld's default script for
# i686-w64-mingw32 (ld --verbose) with one change, and fails when that
# default is not laid out as the change expects (another binutils may have
# moved what the change moves). The change: the read-only data and the
# import tables (.idata$2 to .idata$7) go at the end of .text instead of
# into sections of their own. Why, and what else setup.exe does for its
# size: README-size.md beside this file.
#
# Besides, the default's SEARCH_DIR lines (this machine's library folders;
# the compiler driver names them anyway) and its debugging sections
# (setup.exe is stripped) are left out.
#
#   cmake -DLINKER=.../ld -DOUTPUT=setup.ld -P make_setup_ld.cmake
cmake_minimum_required(VERSION 3.25)
foreach(required LINKER OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "make_setup_ld: ${required} not given")
  endif()
endforeach()

execute_process(COMMAND "${LINKER}" --verbose
  OUTPUT_VARIABLE verbose RESULT_VARIABLE listed ERROR_VARIABLE list_errors)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "make_setup_ld: ${LINKER} --verbose failed: ${list_errors}")
endif()

# Fails the build, naming what of the default script was not found.
function(expect_found position what)
  if(${position} LESS 0)
    message(FATAL_ERROR "make_setup_ld: the default script of ${LINKER} has no "
      "${what} where setup.exe's change expects one; compare its `--verbose` "
      "script with the change described in cmake/make_setup_ld.cmake")
  endif()
endfunction()

# The script stands between two lines of "=" in ld's listing.
set(rule "==================================================\n")
string(FIND "${verbose}" "${rule}" start)
expect_found(start "opening rule")
string(LENGTH "${rule}" rule_length)
math(EXPR start "${start} + ${rule_length}")
string(SUBSTRING "${verbose}" ${start} -1 script)
string(FIND "${script}" "${rule}" end)
expect_found(end "closing rule")
string(SUBSTRING "${script}" 0 ${end} script)

# Cuts the output section `name` out of the script and sets `body_var` to
# what stands between its braces.
function(cut_section name body_var)
  set(head "  ${name} BLOCK(__section_alignment__) :\n  {\n")
  string(FIND "${script}" "${head}" at)
  expect_found(at "section ${name}")
  string(LENGTH "${head}" head_length)
  math(EXPR body_start "${at} + ${head_length}")
  string(SUBSTRING "${script}" ${body_start} -1 rest)
  string(FIND "${rest}" "\n  }\n" body_end)
  expect_found(body_end "end of section ${name}")
  math(EXPR body_end "${body_end} + 1")
  string(SUBSTRING "${rest}" 0 ${body_end} body)
  string(SUBSTRING "${script}" 0 ${at} before)
  math(EXPR after_start "${body_end} + 4")
  string(SUBSTRING "${rest}" ${after_start} -1 after)
  set(script "${before}${after}" PARENT_SCOPE)
  set(${body_var} "${body}" PARENT_SCOPE)
endfunction()

# Replaces the one `old` of the text in `var` with `new`.
function(replace_once var old new)
  string(FIND "${${var}}" "${old}" at)
  expect_found(at "\"${old}\"")
  string(REPLACE "${old}" "${new}" replaced "${${var}}")
  set(${var} "${replaced}" PARENT_SCOPE)
endfunction()

cut_section(.rdata rdata)
cut_section(.idata idata)
# The loader finds the import tables through the import and
# import-address-table directories, which ld fills in from the symbols
# ".idata$2", ".idata$4", ".idata$5" and ".idata$6" when their section has
# no name of its own (relative addresses, hence "- __image_base__").
foreach(part 2 4)
  replace_once(idata "    KEEP (SORT(*)(.idata$${part}))\n"
    "    \".idata$${part}\" = . - __image_base__;\n    KEEP (SORT(*)(.idata$${part}))\n")
endforeach()
replace_once(idata "    __IAT_start__ = .;\n"
  "    \".idata$5\" = . - __image_base__;\n    __IAT_start__ = .;\n")
replace_once(idata "    KEEP (SORT(*)(.idata$6))\n"
  "    \".idata$6\" = . - __image_base__;\n    KEEP (SORT(*)(.idata$6))\n")
replace_once(script "     KEEP (*(.gcc_except_table))\n  }\n"
  "     KEEP (*(.gcc_except_table))\n    /* The read-only data and the import tables: see above. */\n${rdata}    . = ALIGN(4);\n${idata}  }\n")

string(REGEX REPLACE "SEARCH_DIR\\([^)]*\\);\n" "" script "${script}")
string(FIND "${script}" "  .stab BLOCK(__section_alignment__) (NOLOAD) :\n" debugging)
expect_found(debugging "debugging sections")
string(SUBSTRING "${script}" 0 ${debugging} script)
string(APPEND script "}\n\n\n")

set(heading "/* Default linker script, for normal executables */\n")
string(FIND "${script}" "${heading}" at)
expect_found(at "heading")
string(LENGTH "${heading}" heading_length)
string(SUBSTRING "${script}" ${heading_length} -1 script)
file(WRITE "${OUTPUT}.new" [=[/* setup.exe's linker script, made at build time by cmake/make_setup_ld.cmake
   from the installed ld's default script (ld --verbose) with one change: the
   read-only data and the import tables (.idata$2 to .idata$7) go at the end
   of .text instead of into sections of their own (why: cmake/README-size.md).
   The debugging sections of the default are left out: setup.exe is stripped.

   The notice of the default script follows. */
]=] "${script}")
# Written only when it changes, so that an unchanged script relinks nothing.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
