#!/usr/bin/env bash
# Installs what the builds and tests need on a Debian 12 machine, as root.
# Does nothing for a package that is already there; safe to run again.
set -euo pipefail

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  apt_updated=""
fi

for p in cmake ninja-build g++ googletest libgtest-dev g++-mingw-w64-i686-posix \
         binutils-mingw-w64-i686 wine wine32:i386 wine64 xvfb x11-utils locales clang \
         libclang-rt-14-dev e2fsprogs file; do
  have "$p" || need+=("$p")
done

if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  # Several set-ups may run at once (one per work tree): wait for the lock.
  apt-get -o DPkg::Lock::Timeout=600 update -q
  apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${need[@]}"
fi

# Japanese locale, for runs with a Japanese user under Wine.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen
fi
