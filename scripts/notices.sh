#!/usr/bin/env bash
# Writes the notices of what the Windows programs link statically, as the
# Debian packages of the build machine state them (their copyright files),
# to standard output: THIRD-PARTY-NOTICES.txt is this output. The kit's test
# runs it again and fails when the file no longer matches the packages.
#
#   bash scripts/notices.sh > THIRD-PARTY-NOTICES.txt
#   bash scripts/notices.sh --packages    (the packages' names, one a line)
set -euo pipefail

# package: what of it the programs hold. The two GCC packages share one
# copyright file, given once.
packages=(
  "mingw-w64-i686-dev|the MinGW-w64 run-time library and headers (setup.exe: the parts its code calls; setup-check.exe: also the start-up code and winpthreads)"
  "g++-mingw-w64-i686-posix|libstdc++, GCC's C++ library (the code the programs' sources instantiate; setup-check.exe also links the library's compiled parts), under the GCC Runtime Library Exception"
  "gcc-mingw-w64-i686-posix|libgcc, GCC's low-level run-time library, under the GCC Runtime Library Exception"
  "libz-mingw-w64-dev|zlib, the compression library (setup-check.exe: the ZIP files --pack writes)"
  "libminizip-dev|minizip, the ZIP file library (setup-check.exe: its ZIP writer and Win32 file functions, compiled from this Debian package's own source)"
)

if [ "${1:-}" = --packages ]; then
  for row in "${packages[@]}"; do echo "${row%%|*}"; done
  exit 0
fi

cat <<'HEAD'
Third-party notices of setup.exe and setup-check.exe

Both programs are built with the MinGW-w64 cross compiler of Debian 12 and
linked statically: parts of the following packages' libraries (of
minizip, its source) are inside them. Each package's terms follow as its
Debian package states them (/usr/share/doc/PACKAGE/copyright), unchanged.
HEAD
declare -A given=()
for row in "${packages[@]}"; do
  package=${row%%|*} what=${row#*|}
  version=$(dpkg-query -W -f='${Version}' "$package")
  file=/usr/share/doc/$package/copyright
  sum=$(sha256sum "$file" | cut -d' ' -f1)
  printf '\n%s\n%s %s: %s.\n' "========================================================================" \
    "$package" "$version" "$what"
  if [ -n "${given[$sum]:-}" ]; then
    printf 'Its terms are those of %s above (the same copyright file).\n' "${given[$sum]}"
    continue
  fi
  given[$sum]=$package
  printf '%s\n\n' "========================================================================"
  cat "$file"
done
