#!/usr/bin/env bash
# Builds every configuration and runs every test: the native unit tests, the
# same under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# Windows-side tests under Wine. Installs what it needs first (as root).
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

echo "== windows: setup.exe and the tests under Wine"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
# A scratch Windows world under the build folder, and a display for the boxes.
source tests/windows/wine-session.sh
wine_session_start build/windows
ctest --preset windows -j "$jobs"
