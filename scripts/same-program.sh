#!/usr/bin/env bash
# Whether changes leave setup.exe's bytes alone: builds setup.exe at each
# commit given and at its parent (or, with --against, at one base for all)
# in work trees of their own under build/same-program, and prints each
# pair's SHA-256 and "same" or "differs". For moves, renames and comments,
# which must not change the program; the reproducible-build test compares
# two builds of one commit only. Exits 1 when a pair differs. Needs what
# scripts/install-deps.sh installs (run it first); a few seconds a build.
#
#   bash scripts/same-program.sh COMMIT...            each against its parent
#   bash scripts/same-program.sh --against BASE COMMIT...
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

base=
if [ "${1:-}" = --against ]; then
  base=$(git rev-parse --verify "$2^{commit}")
  shift 2
fi
[ $# -gt 0 ] || { sed -n '2,12p' "$0" >&2; exit 2; }

work="$repo/build/same-program"
mkdir -p "$work"

# The SHA-256 of setup.exe built at the commit (cached per commit).
program_hash() {
  local commit=$1 tree="$work/$1"
  if [ ! -f "$tree.sha256" ]; then
    [ -d "$tree" ] || git worktree add --detach --quiet "$tree" "$commit"
    # Later commits build setup-check.exe from minizip's unpacked source.
    if [ -d build/minizip ] && [ ! -e "$tree/build/minizip" ]; then
      mkdir -p "$tree/build" && cp -r build/minizip "$tree/build/minizip"
    fi
    (cd "$tree" && cmake --preset windows >/dev/null &&
      cmake --build --preset windows --target setup -j "$(nproc)" >/dev/null) ||
      { echo "cannot build setup.exe at $commit" >&2; return 1; }
    sha256sum "$tree/build/windows/setup.exe" | cut -d' ' -f1 >"$tree.sha256"
    git worktree remove --force "$tree"
  fi
  cat "$tree.sha256"
}

status=0
for change in "$@"; do
  after=$(git rev-parse --verify "$change^{commit}")
  before=${base:-$(git rev-parse --verify "$after^")}
  a=$(program_hash "$before")
  b=$(program_hash "$after")
  verdict=same
  [ "$a" = "$b" ] || { verdict=differs; status=1; }
  printf '%s %s -> %s %s  %s  %s\n' "${before:0:8}" "${a:0:16}" "${after:0:8}" "${b:0:16}" \
    "$verdict" "$(git log -1 --format=%s "$after")"
done
exit $status
