# The maker's kit, made by the package target of the windows preset (CPack,
# one ZIP file, named with the release's version, and its SHA-256 beside it in
# NAME.zip.sha256): setup.exe, setup-check.exe when the build has it, the
# licence, the notices of what the programs link, the changelog, the makers'
# guide in English and Japanese (Markdown, and HTML made at build time) with
# its pictures, the template and the sample plug-in, and SHA256SUMS over every
# other file of the kit. Sign the programs first (scripts/sign.sh): the kit
# takes them as they are in the build folder.
#
# Included from any folder: every path is taken from this file's own place.
get_filename_component(kit_source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# The guides as HTML pages, by Python-Markdown (Debian's python3-markdown,
# which installs for the system's Python: the first interpreter that has it).
set(guide_python "")
foreach(candidate ${Python3_EXECUTABLE} python3 /usr/bin/python3)
  find_program(guide_python_candidate NAMES ${candidate} NO_CACHE)
  if(guide_python_candidate)
    execute_process(COMMAND ${guide_python_candidate} -c "import markdown"
      RESULT_VARIABLE no_markdown OUTPUT_QUIET ERROR_QUIET)
    if(no_markdown EQUAL 0)
      set(guide_python ${guide_python_candidate})
      break()
    endif()
  endif()
  unset(guide_python_candidate)
endforeach()
if(NOT guide_python)
  message(FATAL_ERROR "no Python with the markdown module (python3-markdown): run scripts/install-deps.sh")
endif()
set(guide_html_dir ${PROJECT_BINARY_DIR}/guides)
set(guide_pages)
foreach(guide makers-guide:en makers-guide.ja:ja)
  string(REPLACE ":" ";" guide ${guide})
  list(GET guide 0 name)
  list(GET guide 1 language)
  add_custom_command(
    OUTPUT ${guide_html_dir}/${name}.html
    COMMAND ${CMAKE_COMMAND} -E make_directory ${guide_html_dir}
    COMMAND ${guide_python} ${kit_source_dir}/scripts/guide_html.py
            ${kit_source_dir}/docs/${name}.md ${guide_html_dir}/${name}.html ${language}
    DEPENDS ${kit_source_dir}/docs/${name}.md ${kit_source_dir}/scripts/guide_html.py
    COMMENT "Making the HTML page of docs/${name}.md"
    VERBATIM)
  list(APPEND guide_pages ${guide_html_dir}/${name}.html)
endforeach()
add_custom_target(guide_pages ALL DEPENDS ${guide_pages})

install(PROGRAMS $<TARGET_FILE:setup> DESTINATION .)
install(PROGRAMS ${PROJECT_BINARY_DIR}/setup-check.exe DESTINATION . OPTIONAL)
install(FILES ${kit_source_dir}/LICENSE.txt ${kit_source_dir}/THIRD-PARTY-NOTICES.txt
  ${kit_source_dir}/CHANGELOG.md DESTINATION .)
install(FILES ${kit_source_dir}/docs/makers-guide.md ${kit_source_dir}/docs/makers-guide.ja.md
  ${guide_pages} DESTINATION docs)
foreach(folder docs/images examples/template examples/sample-plugin)
  if(EXISTS ${kit_source_dir}/${folder})
    get_filename_component(parent ${folder} DIRECTORY)
    install(DIRECTORY ${kit_source_dir}/${folder} DESTINATION ${parent})
  endif()
endforeach()

# Last: the sums of everything installed above, in sha256sum's format, so
# that `sha256sum -c SHA256SUMS` in the unpacked kit checks it.
install(CODE [[
  set(kit_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  file(GLOB_RECURSE kit_files RELATIVE "${kit_root}" "${kit_root}/*")
  list(REMOVE_ITEM kit_files SHA256SUMS)
  list(SORT kit_files)
  set(sums "")
  foreach(kit_file IN LISTS kit_files)
    file(SHA256 "${kit_root}/${kit_file}" sum)
    string(APPEND sums "${sum}  ${kit_file}\n")
  endforeach()
  file(WRITE "${kit_root}/SHA256SUMS" "${sums}")
]])

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tavik-plugin-setup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME tavik-plugin-setup-${PROJECT_VERSION}-kit)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/kit)
# NAME.zip.sha256 beside the kit: the hash to publish and compare, in
# sha256sum's format.
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
