#!/usr/bin/env bash
# Checks the layout of the C++ sources (clang-format, check only), then
# builds every configuration and runs every test: the native unit tests, the
# same under AddressSanitizer and UndefinedBehaviorSanitizer, the optimized
# setup-check with a short run of its benchmark, a fixed fuzz
# run (every seed and 6000 inputs made from them with a fixed random seed),
# then the Windows-side tests under Wine. Installs what it needs
# first (as root).
# Exits non-zero when any build or test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)

echo "== format: the C++ sources as clang-format lays them out"
# Fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "format: $(git ls-files '*.cpp' '*.h' | wc -l) files laid out"

echo "== native: unit tests"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

echo "== release: the optimized setup-check, and its benchmark over small packages"
bash scripts/bench-check.sh --quick

echo "== native-sanitize: unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset native-sanitize >/dev/null
cmake --build --preset native-sanitize -j "$jobs"
ctest --preset native-sanitize -j "$jobs"

echo "== fuzz: install and uninstall runs over fuzzed description files, every seed and 6000 fixed runs"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
# The same inputs on every machine and every time: each seed of
# tests/fuzz/corpus once, then a fixed number of inputs made from the seeds
# alone with a fixed random seed (new inputs go to a fresh folder that no
# later run reads). Long exploration is scripts/fuzz.sh.
fuzzer=build/fuzz/tests/fuzz/setup_run_fuzzer
fuzz_options=(-max_len=4096 -timeout=10 -print_final_stats=1 -artifact_prefix=build/fuzz/)
rm -rf build/fuzz/gate-inputs
mkdir -p build/fuzz/gate-inputs
fuzz_failed() {
  tail -n 80 "$1"
  echo "fuzz: the fuzz target failed; the failing input is saved under build/fuzz/ (log: $1)"
  exit 1
}
"$fuzzer" "${fuzz_options[@]}" -runs=0 tests/fuzz/corpus >build/fuzz/replay.log 2>&1 ||
  fuzz_failed build/fuzz/replay.log
"$fuzzer" "${fuzz_options[@]}" -seed=1 -runs=6000 build/fuzz/gate-inputs tests/fuzz/corpus \
  >build/fuzz/fuzz.log 2>&1 || fuzz_failed build/fuzz/fuzz.log
echo "fuzz: $(ls tests/fuzz/corpus | wc -l) seeds replayed;" \
  "$(sed -n 's/^stat::number_of_executed_units: *//p' build/fuzz/fuzz.log) fixed runs, no failure"

echo "== windows: setup.exe and the tests under Wine"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
# The byte comparison of refactorings, over two commits of the history whose
# answers are known: a rename that left setup.exe alone, a change that did not.
if git cat-file -e fcfc369^{commit} 2>/dev/null; then
  bash scripts/same-program.sh fcfc369 | tee build/same-program.log
  if bash scripts/same-program.sh a6b5a02 | tee -a build/same-program.log; then
    echo "same-program: a6b5a02 changed setup.exe's code, yet was found the same"
    exit 1
  fi
else
  echo "same-program: not run, this clone lacks the history it compares"
fi
# A scratch Windows world under the build folder, and a display for the boxes.
source tests/windows/wine-session.sh
wine_session_start build/windows
ctest --preset windows -j "$jobs"
