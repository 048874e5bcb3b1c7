#!/usr/bin/env bash
# The demonstration: builds setup.exe (windows preset, build/windows), then in
# a throwaway Wine prefix (build/windows/demo) with a stand-in Tavik installs
# the sample plug-in of examples/sample-plugin, printing every message box and
# the answer given, shows what was installed and registered, runs the
# registered uninstall command and shows that everything recorded is gone.
# Installs what it needs first (as root). Exits non-zero when a build fails or
# something recorded is left.
#
#   bash scripts/demo.sh [--interactive] [--lang ja] [--screenshots DIR]
#                        [--record FILE] [--answers LIST]
#     --interactive      you answer the boxes (needs DISPLAY)
#     --lang ja          a Japanese user (code page 932)
#     --screenshots DIR  a PNG of each box as Wine draws it, in DIR (emptied
#                        first), named in order: 01-install-1.png, ...
#     --record FILE      the boxes, records, entry and removals as JSON
#     --answers LIST     the answers to the boxes in order (yes,no,cancel,ok;
#                        installation, then uninstallation)
set -euo pipefail
# A relative DIR is taken from where the command was given.
arguments=()
while [ $# -gt 0 ]; do
  if [ "$1" = --screenshots ] && [ $# -gt 1 ]; then
    mkdir -p "$2"
    arguments+=("$1" "$(cd "$2" && pwd)")
    shift 2
  else
    arguments+=("$1")
    shift
  fi
done
set -- ${arguments[@]+"${arguments[@]}"}
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

echo "== Building setup.exe (windows preset)"
mkdir -p build
cmake --preset windows >build/demo-configure.log 2>&1 || { cat build/demo-configure.log; exit 1; }
cmake --build --preset windows -j "$(nproc)" --target setup harness_programs >build/demo-build.log 2>&1 ||
    { cat build/demo-build.log; exit 1; }

# Every Wine process of the demo gets its own WINEPREFIX and HOME under
# build/windows: the user's home, desktop and Wine prefix stay as they are.
exec python3 tests/windows/harness/demo.py --build build/windows "$@"
