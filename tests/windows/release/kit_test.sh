#!/usr/bin/env bash
# Makes the maker's kit as the package target does, unpacks it and checks it:
# SHA256SUMS lists every other file of the kit and each sum holds; setup.exe
# is the built program; every file of the sample plug-in (and of the template
# and guides, when the sources have them) is there unchanged; nothing else is.
#
#   kit_test.sh BUILD_DIR SOURCE_DIR WORK_DIR
set -euo pipefail
build=$1 source_dir=$2 work=$3

rm -rf "$work"
mkdir -p "$work/unpacked"
cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
kits=("$work"/*.zip)
[ ${#kits[@]} -eq 1 ] && [ -f "${kits[0]}" ] || { echo "fault: no single ZIP in $work"; exit 1; }
(cd "$work/unpacked" && cmake -E tar xf "${kits[0]}")
roots=("$work/unpacked"/*)
[ ${#roots[@]} -eq 1 ] || { echo "fault: the kit has more than one top folder"; exit 1; }
kit=${roots[0]}

faults=0
fault() { echo "fault: $*"; faults=$((faults + 1)); }

# The expected files and where each comes from.
declare -A origin=([setup.exe]="$build/setup.exe")
[ -f "$build/setup-check.exe" ] && origin[setup-check.exe]="$build/setup-check.exe"
for guide in docs/makers-guide.md docs/makers-guide.ja.md; do
  [ -f "$source_dir/$guide" ] && origin[$guide]="$source_dir/$guide"
done
for folder in docs/images examples/template examples/sample-plugin; do
  [ -d "$source_dir/$folder" ] || continue
  while IFS= read -r -d '' file; do
    origin[${file#"$source_dir"/}]=$file
  done < <(find "$source_dir/$folder" -type f -print0)
done
[ -n "${origin[examples/sample-plugin/myplugin.inf]:-}" ] || fault "the sample plug-in is missing"

listed=$(cd "$kit" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort)
expected=$(printf '%s\n' "${!origin[@]}" | LC_ALL=C sort)
[ "$listed" = "$expected" ] || fault "the kit's files differ from the expected list:
$(diff <(echo "$expected") <(echo "$listed") || true)"
for file in "${!origin[@]}"; do
  cmp -s "${origin[$file]}" "$kit/$file" || fault "$file is not the same as ${origin[$file]}"
done

[ -f "$kit/SHA256SUMS" ] || fault "no SHA256SUMS"
summed=$(sed 's/^[0-9a-f]\{64\}  //' "$kit/SHA256SUMS" | LC_ALL=C sort)
[ "$summed" = "$listed" ] || fault "SHA256SUMS does not list exactly the kit's other files"
(cd "$kit" && sha256sum --quiet -c SHA256SUMS) || fault "a sum in SHA256SUMS does not hold"

[ $faults -eq 0 ] || exit 1
echo "kit ${kits[0]##*/}: $(echo "$listed" | wc -l) files and SHA256SUMS, all sums hold"
