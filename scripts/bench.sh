#!/usr/bin/env bash
# The benchmark of setup.exe under Wine (not a test): start-up to the first
# message box against a one-box program, installations of 1, 10 and 100 files
# of 100 KiB against a plain CopyFileA copier, and peak memory. Builds the
# windows configuration (build/windows) with the bench programs, then runs
# everything in a Wine session of its own under build/windows/bench. Prints
# the table and writes it to build/windows/bench-results.txt. Takes about
# four minutes: the 100-file installation alone holds 102 s of fixed pauses.
# Installs what it needs first (as root).
#
#   bash scripts/bench.sh [--sizes 1,10,100] [--start-runs N]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
mkdir -p build/windows/bench
log=build/windows/bench/build.log
echo "== Building setup.exe, the harness programs and the bench programs (windows preset)"
{ cmake --preset windows &&
  cmake --build --preset windows -j "$jobs" --target setup harness_programs bench_programs; } >"$log" 2>&1 ||
    { cat "$log"; exit 1; }

# A scratch Windows world of the bench's own (prefix, HOME) and a display.
source tests/windows/wine-session.sh
echo "== Starting the Wine session (build/windows/bench)"
wine_session_start build/windows/bench
python3 bench/bench.py --build build/windows --programs build/windows/bench/programs "$@"
