# The release's identity, from project(... VERSION) in the top CMakeLists.txt,
# the one place the version is written: the generated header that the
# programs print it from (setup_version.h, kSetupVersion), and the values the
# Windows version resources and the kit's name take.
set(setup_product_name "Tavik Plug-In Setup")
set(setup_company "The Tavik Plug-In Setup project")
set(setup_licence "zlib License")
set(setup_copyright "Copyright (C) 2026-2027 The Tavik Plug-In Setup authors. ${setup_licence}")

# FILEVERSION's four numbers: the parts project() did not give are 0.
set(setup_version_parts)
foreach(part MAJOR MINOR PATCH TWEAK)
  set(number "${PROJECT_VERSION_${part}}")
  if(number STREQUAL "")
    set(number 0)
  endif()
  list(APPEND setup_version_parts ${number})
endforeach()
string(JOIN "." setup_version_quad ${setup_version_parts})
string(JOIN "," setup_version_commas ${setup_version_parts})

configure_file(${CMAKE_CURRENT_LIST_DIR}/../src/common/setup_version.h.in
  ${PROJECT_BINARY_DIR}/generated/setup_version.h @ONLY)
add_library(setup_version INTERFACE)
target_include_directories(setup_version INTERFACE ${PROJECT_BINARY_DIR}/generated)

# Compiles a resource script made from TEMPLATE (configured with the values
# above and the caller's variables) into OBJECT for a Windows program. windres
# is run directly rather than through CMake's RC language, which would hand
# it the C++ warning and code options.
function(setup_resource_object template rc object)
  configure_file(${template} ${rc} @ONLY)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} -O coff ${rc} ${object}
    DEPENDS ${rc} ${ARGN}
    COMMENT "Compiling the resources ${rc}"
    VERBATIM)
endfunction()
