# setup.exe: the Win32 platform and the program entry over the logic.
# Small and self-contained: size flags, no exceptions, RTTI or thread-safe
# statics (one thread), static, stripped; its own throw helpers and operator
# new/delete (platform/product_runtime.cpp); an embedded manifest and version
# information made from the project's version.
set(product_compile_options -Os -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -fno-asynchronous-unwind-tables -fno-unwind-tables
  -ffunction-sections -fdata-sections)
target_compile_options(setup_logic PRIVATE ${product_compile_options})

add_library(win32_platform STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/win32_platform.cpp)
target_include_directories(win32_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(win32_platform PRIVATE ${product_compile_options})

# Resources: the manifest and VERSIONINFO, filled in from project(... VERSION).
set(setup_description "Tavik Plug-In Setup")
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
set(setup_resources_dir ${CMAKE_CURRENT_BINARY_DIR}/setup_resources)
set(setup_manifest ${setup_resources_dir}/setup.manifest)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/driver/resources/setup.manifest.in ${setup_manifest} @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/driver/resources/setup.rc.in
  ${setup_resources_dir}/setup.rc @ONLY)
# windres is run directly rather than through CMake's RC language, which
# would hand it the C++ warning and code options.
add_custom_command(
  OUTPUT ${setup_resources_dir}/setup_resources.o
  COMMAND ${CMAKE_RC_COMPILER} -O coff ${setup_resources_dir}/setup.rc
          ${setup_resources_dir}/setup_resources.o
  DEPENDS ${setup_resources_dir}/setup.rc ${setup_manifest}
  COMMENT "Compiling the resources of setup.exe"
  VERBATIM)

add_executable(setup WIN32
  ${CMAKE_CURRENT_SOURCE_DIR}/driver/main.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/product_runtime.cpp
  ${setup_resources_dir}/setup_resources.o)
target_compile_options(setup PRIVATE ${product_compile_options})
target_link_libraries(setup PRIVATE setup_logic win32_platform)
target_link_options(setup PRIVATE -static -s -Wl,--gc-sections)
set_target_properties(setup PROPERTIES OUTPUT_NAME setup RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
