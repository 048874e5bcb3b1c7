#!/usr/bin/env bash
# Builds setup.exe twice from the same sources, in two new build folders of
# different paths and at two different moments, and checks that both builds
# and the build under test are the same bytes. Prints the SHA-256 of the
# program; exits non-zero and names the differing bytes otherwise.
#
#   reproducible_build.sh SOURCE_DIR TOOLCHAIN_FILE WORK_DIR PROGRAM_UNDER_TEST
set -euo pipefail
source_dir=$1 toolchain=$2 work=$3 tested=$4

rm -rf "$work"
builds=("$work/a" "$work/second/build folder")
for build in "${builds[@]}"; do
  mkdir -p "$build"
  cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=MinSizeRel >"$build.configure.log" 2>&1 ||
    { cat "$build.configure.log"; exit 1; }
  cmake --build "$build" --target setup >"$build.build.log" 2>&1 ||
    { cat "$build.build.log"; exit 1; }
  # The next link happens at a later second of the clock.
  sleep 2
done

status=0
for program in "${builds[1]}/setup.exe" "$tested"; do
  if ! cmp "${builds[0]}/setup.exe" "$program"; then
    cmp -l "${builds[0]}/setup.exe" "$program" | head -n 20 || true
    echo "fault: ${builds[0]}/setup.exe and $program differ"
    status=1
  fi
done
sha256sum "${builds[@]/%//setup.exe}" "$tested"
exit $status
