# setup.exe: the Win32 platform and the program entry over the logic.
# Small and self-contained: size flags, no exceptions, RTTI or thread-safe
# statics (one thread), link-time optimization, static, stripped; its own
# process entry, throw helpers and operator new/delete instead of the C
# run-time start-up and libstdc++'s (platform/product_runtime.cpp and
# platform/product_throw.cpp); an embedded manifest and version
# information made from the project's version.
#
# Included from any folder: every path is taken from this file's own place.
get_filename_component(setup_source_dir "${CMAKE_CURRENT_LIST_DIR}/../src" ABSOLUTE)
# Each flag, and the rules the code follows for its size: README-size.md.
set(product_compile_options -Oz -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -fno-asynchronous-unwind-tables -fno-unwind-tables
  -ffunction-sections -fdata-sections
  -mpreferred-stack-boundary=2 -fno-inline-functions-called-once
  -malign-data=abi)
target_compile_options(setup_logic PRIVATE ${product_compile_options})
# The reference-counted string, for setup.exe's own copy of the logic and its
# own sources only (README-size.md).
set(product_compile_definitions _GLIBCXX_USE_CXX11_ABI=0)
target_compile_definitions(setup_logic PRIVATE ${product_compile_definitions})
# common/ and the file operations over it are one unit in setup.exe's copy of
# the logic: every unit carries its own copy of the string constructors it
# calls, and the small units share one this way (README-size.md).
set_target_properties(setup_logic PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
set_source_files_properties(
  ${setup_source_dir}/common/in_use_retry.cpp ${setup_source_dir}/common/text_rules.cpp
  ${setup_source_dir}/files/file_operations.cpp
  TARGET_DIRECTORY setup_logic PROPERTIES UNITY_GROUP shared_rules)

add_library(win32_platform STATIC
  ${setup_source_dir}/platform/win32_platform.cpp)
target_include_directories(win32_platform PUBLIC ${setup_source_dir})
target_compile_options(win32_platform PRIVATE ${product_compile_options})

# Resources: the manifest and VERSIONINFO, filled in from the release's
# identity (cmake/version.cmake).
set(setup_description "${setup_product_name}")
set(setup_resources_dir ${PROJECT_BINARY_DIR}/setup_resources)
set(setup_manifest ${setup_resources_dir}/setup.manifest)
# The manifest is embedded without its comments and layout: they are for
# the reader of the source only (about 1 KB of the program).
file(READ ${setup_source_dir}/driver/resources/setup.manifest.in setup_manifest_text)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${setup_source_dir}/driver/resources/setup.manifest.in)
string(REGEX REPLACE "<!--[^>]*-->" "" setup_manifest_text "${setup_manifest_text}")
string(REGEX REPLACE ">[ \t\r\n]+" ">" setup_manifest_text "${setup_manifest_text}")
string(REGEX REPLACE "[ \t\r\n]+" " " setup_manifest_text "${setup_manifest_text}")
string(CONFIGURE "${setup_manifest_text}" setup_manifest_text @ONLY)
file(CONFIGURE OUTPUT ${setup_manifest} CONTENT "${setup_manifest_text}")
setup_resource_object(${setup_source_dir}/driver/resources/setup.rc.in
  ${setup_resources_dir}/setup.rc ${setup_resources_dir}/setup_resources.o ${setup_manifest})

add_executable(setup WIN32
  ${setup_source_dir}/platform/product_runtime.cpp
  ${setup_source_dir}/platform/product_throw.cpp
  ${setup_source_dir}/driver/main.cpp
  ${setup_source_dir}/platform/win32_platform.cpp
  ${setup_resources_dir}/setup_resources.o)
target_compile_options(setup PRIVATE ${product_compile_options})
target_compile_definitions(setup PRIVATE ${product_compile_definitions})
# msvcrt is named here, ahead of CMake's list of system libraries (see below).
target_link_libraries(setup PRIVATE setup_logic msvcrt)
# No C run-time start-up files: the entry is setupEntry of product_runtime.cpp.
# The program runs elevated: loaded at a random address (with its
# relocations) and with data that never runs, whatever the linker's defaults.
# No link time stamp, so that a build gives the same bytes every time.
# Read-only data and the import tables go into .text (setup.ld, made from the
# installed ld's default script by make_setup_ld.cmake, which fails the build
# when that default is not as the change expects).
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-prog-name=ld
  OUTPUT_VARIABLE setup_linker OUTPUT_STRIP_TRAILING_WHITESPACE)
find_program(setup_linker_path NAMES "${setup_linker}" REQUIRED)
set(setup_linker_script ${PROJECT_BINARY_DIR}/setup.ld)
add_custom_command(
  OUTPUT ${setup_linker_script}
  COMMAND ${CMAKE_COMMAND} -DLINKER=${setup_linker_path} -DOUTPUT=${setup_linker_script}
          -P ${CMAKE_CURRENT_LIST_DIR}/make_setup_ld.cmake
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_setup_ld.cmake ${setup_linker_path}
  COMMENT "Making setup.exe's linker script from ld's default"
  VERBATIM)
add_custom_target(setup_linker_script DEPENDS ${setup_linker_script})
target_link_options(setup PRIVATE -static -s -nostartfiles -Wl,-e,_setupEntry -Wl,--gc-sections
  -Wl,--dynamicbase,--nxcompat -Wl,--no-insert-timestamp
  -Wl,-T,${setup_linker_script})
add_dependencies(setup setup_linker_script)
set_property(TARGET setup APPEND PROPERTY LINK_DEPENDS ${setup_linker_script})

# Link-time optimization over the logic, the platform and the program. The
# platform is compiled into setup.exe itself: the win32_platform library
# stays ordinary code for the test programs, which link their own copies of
# the same std::string code.
set_target_properties(setup_logic setup PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON)
# ld 2.40 crashes (signal 11) in links without start-up files where code made
# by link-time optimization is the first to call msvcrt.dll functions through
# their import thunks. Two things keep it away: product_runtime.cpp stays an
# ordinary object, listed first, so its calls of malloc and free come first;
# and msvcrt's import library comes before the other system libraries.
# (product_throw.cpp calls no msvcrt.dll function: it is optimized
# with the rest, which drops the library's message texts.)
set_source_files_properties(${setup_source_dir}/platform/product_runtime.cpp
  TARGET_DIRECTORY setup PROPERTIES COMPILE_OPTIONS -fno-lto)
set_target_properties(setup PROPERTIES OUTPUT_NAME setup RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
