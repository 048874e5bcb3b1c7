# setup.exe: the Win32 platform and the program entry over the logic.
# Small and self-contained: size flags, no exceptions or RTTI, static, stripped.
set(product_compile_options -Os -fno-exceptions -fno-rtti -ffunction-sections -fdata-sections)
target_compile_options(setup_logic PRIVATE ${product_compile_options})

add_library(win32_platform STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/win32_platform.cpp)
target_include_directories(win32_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(win32_platform PRIVATE ${product_compile_options})

add_executable(setup WIN32 ${CMAKE_CURRENT_SOURCE_DIR}/driver/main.cpp)
target_compile_options(setup PRIVATE ${product_compile_options})
target_link_libraries(setup PRIVATE setup_logic win32_platform)
target_link_options(setup PRIVATE -static -s -Wl,--gc-sections)
set_target_properties(setup PROPERTIES OUTPUT_NAME setup RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
