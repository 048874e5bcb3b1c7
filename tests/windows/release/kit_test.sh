#!/usr/bin/env bash
# Makes the maker's kit as the package target does, unpacks it and checks it:
# it is named with the release's version and its SHA-256 stands beside it;
# SHA256SUMS lists every other file of the kit and each sum holds; setup.exe
# is the built program; the licence, the notices, the changelog, the guides
# (Markdown and the build's HTML pages) with their pictures, the template and
# the sample plug-in are there unchanged, and nothing else is; the notices
# hold the terms of every package the programs link, as the build machine's
# packages state them; the guides link only to files of the kit and name
# nothing of the project's source.
#
#   kit_test.sh BUILD_DIR SOURCE_DIR WORK_DIR VERSION
set -euo pipefail
build=$1 source_dir=$2 work=$3 version=$4

rm -rf "$work"
mkdir -p "$work/unpacked"
cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
kits=("$work"/*.zip)
[ ${#kits[@]} -eq 1 ] && [ -f "${kits[0]}" ] || { echo "fault: no single ZIP in $work"; exit 1; }
[ "${kits[0]##*/}" = "tavik-plugin-setup-$version-kit.zip" ] ||
  { echo "fault: the kit ${kits[0]##*/} is not named with the version $version"; exit 1; }
[ -f "${kits[0]}.sha256" ] || { echo "fault: no ${kits[0]##*/}.sha256 beside the kit"; exit 1; }
(cd "$work" && sha256sum --quiet -c "${kits[0]##*/}.sha256") ||
  { echo "fault: the hash beside the kit does not hold"; exit 1; }
(cd "$work/unpacked" && cmake -E tar xf "${kits[0]}")
roots=("$work/unpacked"/*)
[ ${#roots[@]} -eq 1 ] || { echo "fault: the kit has more than one top folder"; exit 1; }
kit=${roots[0]}

faults=0
fault() { echo "fault: $*"; faults=$((faults + 1)); }

# The expected files and where each comes from.
declare -A origin=([setup.exe]="$build/setup.exe")
[ -f "$build/setup-check.exe" ] && origin[setup-check.exe]="$build/setup-check.exe"
for file in LICENSE.txt THIRD-PARTY-NOTICES.txt CHANGELOG.md docs/makers-guide.md \
  docs/makers-guide.ja.md; do
  origin[$file]="$source_dir/$file"
done
for page in makers-guide makers-guide.ja; do
  origin[docs/$page.html]="$build/guides/$page.html"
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

# The notices: each linked package's copyright file, as installed, word for word.
notices="$kit/THIRD-PARTY-NOTICES.txt"
for package in $(bash "$source_dir/scripts/notices.sh" --packages); do
  copyright=/usr/share/doc/$package/copyright
  grep -q "^$package " "$notices" 2>/dev/null || fault "the notices do not name $package"
  python3 - "$copyright" "$notices" <<'CHECK' || fault "the notices lack $copyright as installed (bash scripts/notices.sh > THIRD-PARTY-NOTICES.txt)"
import sys
copyright, notices = (open(path, encoding="utf-8", errors="replace").read() for path in sys.argv[1:])
sys.exit(0 if copyright.strip() in notices else 1)
CHECK
done
grep -q "zlib" "$kit/LICENSE.txt" 2>/dev/null || fault "LICENSE.txt does not hold the zlib licence"
grep -q "^## $version" "$kit/CHANGELOG.md" 2>/dev/null || fault "CHANGELOG.md has no section for $version"

# The guides point only to what the kit holds.
for guide in docs/makers-guide.md docs/makers-guide.ja.md docs/makers-guide.html \
  docs/makers-guide.ja.html; do
  [ -f "$kit/$guide" ] || continue
  while IFS= read -r target; do
    case $target in http://* | https://* | mailto:* | \#*) continue ;; esac
    [ -e "$kit/docs/${target%%#*}" ] || fault "$guide links to $target, which the kit lacks"
  done < <(grep -oE '\]\([^)]+\)|(href|src)="[^"]+"' "$kit/$guide" |
           sed -E 's/^\]\(//; s/\)$//; s/^(href|src)="//; s/"$//')
  if grep -nE 'scripts/|README|build/' "$kit/$guide"; then
    fault "$guide names the project's source (above), which the kit does not hold"
  fi
done

[ $faults -eq 0 ] || exit 1
echo "kit ${kits[0]##*/}: $(echo "$listed" | wc -l) files and SHA256SUMS, all sums hold"
