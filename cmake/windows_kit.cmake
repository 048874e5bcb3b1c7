# The maker's kit, made by the package target of the windows preset (CPack,
# one ZIP file): setup.exe, setup-check.exe when the build has it, the makers'
# guide in English and Japanese with its pictures, the template and the sample
# plug-in, and SHA256SUMS over every other file of the kit. Pieces that are
# not written yet are left out. Sign the programs first (scripts/sign.sh):
# the kit takes them as they are in the build folder.
#
# Included from any folder: every path is taken from this file's own place.
get_filename_component(kit_source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

install(PROGRAMS $<TARGET_FILE:setup> DESTINATION .)
install(PROGRAMS ${PROJECT_BINARY_DIR}/setup-check.exe DESTINATION . OPTIONAL)
install(FILES ${kit_source_dir}/docs/makers-guide.md ${kit_source_dir}/docs/makers-guide.ja.md
  DESTINATION docs OPTIONAL)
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
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
