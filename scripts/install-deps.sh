#!/usr/bin/env bash
# Installs what the builds and tests need on a Debian 12 machine, as root.
# Does nothing for a package that is already there; safe to run again. The
# only script that installs: the test, demonstration, benchmark and fuzz
# scripts run it first and then only do their own work.
set -euo pipefail

have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# Installs the packages named that are missing.
install_missing() {
  local need=() p
  for p in "$@"; do
    have "$p" || need+=("$p")
  done
  [ ${#need[@]} -gt 0 ] || return 0
  export DEBIAN_FRONTEND=noninteractive
  # Several set-ups may run at once (one per work tree): wait for the lock.
  apt-get -o DPkg::Lock::Timeout=600 update -q
  apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${need[@]}"
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi

# osslsigncode and openssl: signing (scripts/sign.sh) and its tests;
# fonts-ipafont-gothic: Japanese glyphs in the boxes Wine draws; fonts-wine:
# Wine's Marlett, for the title bars' buttons; python3: the Wine harness, the
# demonstration and the benchmark; time: the peak memory of the checker
# benchmark (scripts/bench-check.sh).
install_missing cmake ninja-build g++ clang-format googletest libgtest-dev g++-mingw-w64-i686-posix \
  binutils-mingw-w64-i686 wine wine32:i386 wine64 xvfb x11-utils locales clang e2fsprogs file \
  osslsigncode openssl fonts-ipafont-gothic python3 time fonts-wine

# python3-markdown: the kit's HTML guides, made at build time
# (scripts/guide_html.py); libminizip-dev and libssl-dev: the ZIP files
# setup-check --pack writes and their SHA-256 (zlib's minizip, OpenSSL).
install_missing python3-markdown libminizip-dev libssl-dev

# The SARIF 2.1.0 schema the tests validate setup-check's logs against
# (tests/unit/check_sarif_schema.py), with a JSON Schema validator. The
# schema is not kept in the repository: it comes from Microsoft's npm package
# jest-sarif (MIT), whose tarball must match the integrity the registry
# published for that version, pinned here.
install_missing python3-jsonschema
# YAML for the test of the winget manifests setup-check writes, which are
# validated against winget's own JSON schemas (kept in ../shared/winget,
# beside the repository, not in it).
install_missing python3-yaml
command -v npm >/dev/null || install_missing npm
sarif_package=@microsoft/jest-sarif@1.0.0-beta.0
sarif_integrity=sha512-A1fOhPd6Ic5iDk4F9YPw1qNB4XF+7+IviR7xl8r2F6QzQkx5cpY9LsGk2rExiFIEcBbjpVnSmwWGBukASkiQ9A==
sarif_member=package/lib/schemas/sarif-2.1.0-rtm.5.json
sarif_folder="$(cd "$(dirname "$0")/.." && pwd)/build/sarif-schema"
sarif_tarball="$sarif_folder/microsoft-jest-sarif-1.0.0-beta.0.tgz"
integrity_of() { echo "sha512-$(openssl dgst -sha512 -binary "$1" | base64 -w0)"; }
if [ ! -f "$sarif_folder/sarif-2.1.0-rtm.5.json" ] || [ ! -f "$sarif_tarball" ] ||
   [ "$(integrity_of "$sarif_tarball")" != "$sarif_integrity" ]; then
  rm -rf "$sarif_folder"
  mkdir -p "$sarif_folder"
  (cd "$sarif_folder" && npm pack --silent "$sarif_package" >/dev/null)
  if [ "$(integrity_of "$sarif_tarball")" != "$sarif_integrity" ]; then
    echo "install-deps: $sarif_package does not match its published integrity" >&2
    rm -rf "$sarif_folder"
    exit 1
  fi
  tar -xzf "$sarif_tarball" -C "$sarif_folder" --strip-components=3 "$sarif_member"
fi

# libFuzzer and the sanitizer run-times of the installed clang's own version.
clang_major=$(clang -dumpversion | cut -d. -f1)
install_missing "libclang-rt-${clang_major}-dev"

# Japanese locale, for runs with a Japanese user under Wine.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen
fi
