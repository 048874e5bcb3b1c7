#!/usr/bin/env bash
# Builds every configuration and runs every test: the native unit tests, the
# same under AddressSanitizer and UndefinedBehaviorSanitizer, a one-minute
# fuzz run, then the Windows-side tests under Wine. Installs what it needs
# first (as root).
# Exits non-zero when any build or test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)

echo "== native: unit tests"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

echo "== native-sanitize: unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset native-sanitize >/dev/null
cmake --build --preset native-sanitize -j "$jobs"
ctest --preset native-sanitize -j "$jobs"

echo "== fuzz: install and uninstall runs over fuzzed description files, 60 seconds"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
# New inputs go to a corpus under the build folder; the seeds stay as they are.
mkdir -p build/fuzz/corpus
if ! build/fuzz/tests/fuzz/setup_run_fuzzer -max_total_time=60 -max_len=4096 -timeout=10 \
    -print_final_stats=1 -artifact_prefix=build/fuzz/ build/fuzz/corpus tests/fuzz/corpus \
    >build/fuzz/fuzz.log 2>&1; then
  tail -n 80 build/fuzz/fuzz.log
  echo "fuzz: the fuzz target failed; the failing input is saved under build/fuzz/ (log: build/fuzz/fuzz.log)"
  exit 1
fi
grep '^stat::' build/fuzz/fuzz.log
echo "fuzz: $(sed -n 's/^stat::number_of_executed_units: *//p' build/fuzz/fuzz.log) executions, no failure"

echo "== windows: setup.exe and the tests under Wine"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
# A scratch Windows world under the build folder, and a display for the boxes.
source tests/windows/wine-session.sh
wine_session_start build/windows
ctest --preset windows -j "$jobs"
