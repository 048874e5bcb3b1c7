#!/usr/bin/env bash
# Long fuzzing of whole install and uninstall runs over fuzzed description
# files, not part of the tests: builds the fuzz preset, then runs parallel
# libFuzzer jobs that share a corpus under build/fuzz/corpus (kept from run to
# run and seeded from tests/fuzz/corpus, which stays as it is). A failing
# input is saved under build/fuzz/. Exits non-zero when an input fails.
#
#   bash scripts/fuzz.sh [SECONDS] [JOBS]    (default 600 seconds, 4 jobs)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
jobs=${2:-4}

bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

mkdir -p build/fuzz/corpus build/fuzz/logs
cd build/fuzz/logs
exec ../tests/fuzz/setup_run_fuzzer -max_len=4096 -timeout=10 -print_final_stats=1 \
  -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" -artifact_prefix=../ \
  ../corpus ../../../tests/fuzz/corpus
