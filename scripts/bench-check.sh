#!/usr/bin/env bash
# The benchmark of setup-check (not a test): builds the optimized checker
# (release preset, build/release) and runs bench/check_bench.py over
# generated packages under build/release/bench: packages per second for a
# catalogue, time and peak memory for 1k, 10k and 100k keys, packages of
# many findings or many folders, the dry run of 100k keys, a 50 MB
# description line and a 200 MB payload file; then the shapes of Japanese
# packages and long folder lists against their goals, with instructions and
# heap blocks counted under valgrind. Prints the tables and writes them to
# build/release/check-bench.md. Some ten minutes; --quick for small packages.
# Installs what it needs first (as root), as the other scripts do.
#
#   bash scripts/bench-check.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" >/dev/null
python3 bench/check_bench.py --checker build/release/src/checker/setup-check \
  --work build/release/bench --out build/release/check-bench.md --counts "$@"
