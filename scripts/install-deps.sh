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

# libFuzzer and the sanitizer run-times of the installed clang's own version.
clang_major=$(clang -dumpversion | cut -d. -f1)
install_missing "libclang-rt-${clang_major}-dev"

# Japanese locale, for runs with a Japanese user under Wine.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen
fi
