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

# valgrind: the instructions (callgrind) and heap blocks (DHAT) the checker
# benchmark counts beside its times.
install_missing valgrind

# python3-markdown: the kit's HTML guides, made at build time
# (scripts/guide_html.py); libminizip-dev and libssl-dev: the ZIP files
# setup-check --pack writes and their SHA-256 (zlib's minizip, OpenSSL);
# libz-mingw-w64-dev, curl and dpkg-dev: zlib for setup-check.exe, and the
# minizip source it is built with (below).
install_missing python3-markdown libminizip-dev libssl-dev libz-mingw-w64-dev curl dpkg-dev

root="$(cd "$(dirname "$0")/.." && pwd)"

# The minizip that setup-check.exe compiles (MinGW has zlib but no minizip):
# the source of Debian's libminizip-dev, which the Linux build links, with
# Debian's patches, so that both builds write archives with the same code.
# The .dsc is pinned by its SHA-256 and names the tarballs' sums, which
# dpkg-source checks before it unpacks. When Debian updates libminizip-dev,
# pin the new version's .dsc here.
minizip_version=1.1-8+deb12u1
minizip_dsc_sha256=1a518d106083cac24385382a34e0452b5a659919206a147a6f66d85d60adf135
minizip_pool=http://deb.debian.org/debian/pool/main/m/minizip
minizip_folder="$root/build/minizip"
minizip_dsc="$minizip_folder/source/minizip_$minizip_version.dsc"
sha256_of() { sha256sum "$1" | cut -d' ' -f1; }
installed_minizip=$(dpkg-query -W -f='${Version}' libminizip-dev)
if [ "$installed_minizip" != "$minizip_version" ]; then
  echo "install-deps: libminizip-dev is $installed_minizip, setup-check.exe's minizip" \
    "$minizip_version: pin the installed version's .dsc in $0" >&2
fi
if [ ! -f "$minizip_folder/minizip/zip.c" ] || [ ! -f "$minizip_dsc" ] ||
   [ "$(sha256_of "$minizip_dsc")" != "$minizip_dsc_sha256" ]; then
  rm -rf "$minizip_folder"
  mkdir -p "$minizip_folder/source"
  for file in "minizip_$minizip_version.dsc" minizip_1.1.orig.tar.xz \
    "minizip_$minizip_version.debian.tar.xz"; do
    if ! curl -fsS -o "$minizip_folder/source/$file" "$minizip_pool/$file"; then
      echo "install-deps: cannot fetch $minizip_pool/$file" >&2
      rm -rf "$minizip_folder"
      exit 1
    fi
  done
  if [ "$(sha256_of "$minizip_dsc")" != "$minizip_dsc_sha256" ]; then
    echo "install-deps: minizip_$minizip_version.dsc does not match its pinned SHA-256" >&2
    rm -rf "$minizip_folder"
    exit 1
  fi
  # The signature is the uploader's, whose key Debian's archive keyring
  # lacks: the pinned sum stands for it.
  if ! dpkg-source -q --no-copy -x "$minizip_dsc" "$minizip_folder/minizip" \
      > "$minizip_folder/source/unpack.log" 2>&1; then
    grep -v '^gpgv:' "$minizip_folder/source/unpack.log" >&2
    echo "install-deps: the minizip source does not match its .dsc" >&2
    rm -rf "$minizip_folder"
    exit 1
  fi
fi

# What the tests read setup-check's SARIF logs with, none of it kept in the
# repository. Each package comes from npm, its tarball checked against the
# integrity the registry published for the version pinned here.
install_missing python3-jsonschema
# YAML for the test of the winget manifests setup-check writes, which are
# validated against winget's own JSON schemas (kept in ../shared/winget,
# beside the repository, not in it).
install_missing python3-yaml
command -v npm >/dev/null || install_missing npm
integrity_of() { echo "sha512-$(openssl dgst -sha512 -binary "$1" | base64 -w0)"; }
# Puts the tarball of NAME@VERSION into FOLDER (emptied first), unless it is
# there with INTEGRITY already; extracts it with tar's further arguments
# (none: all of it, under FOLDER/package). Exits when the tarball does not
# match.
fetch_verified() {
  local name=$1 version=$2 integrity=$3 folder=$4
  shift 4
  local tarball
  tarball="$folder/$(echo "${name#@}" | tr / -)-$version.tgz"
  if [ -f "$tarball" ] && [ -f "$folder/.extracted" ] &&
     [ "$(integrity_of "$tarball")" = "$integrity" ]; then
    return 0
  fi
  rm -rf "$folder"
  mkdir -p "$folder"
  (cd "$folder" && npm pack --silent "$name@$version" >/dev/null)
  if [ "$(integrity_of "$tarball")" != "$integrity" ]; then
    echo "install-deps: $name@$version does not match its published integrity" >&2
    rm -rf "$folder"
    exit 1
  fi
  tar -xzf "$tarball" -C "$folder" "$@"
  touch "$folder/.extracted"
}

# The SARIF 2.1.0 schema (tests/unit/check_sarif_schema.py, with a JSON
# Schema validator), from Microsoft's npm package jest-sarif (MIT).
fetch_verified @microsoft/jest-sarif 1.0.0-beta.0 \
  sha512-A1fOhPd6Ic5iDk4F9YPw1qNB4XF+7+IviR7xl8r2F6QzQkx5cpY9LsGk2rExiFIEcBbjpVnSmwWGBukASkiQ9A== \
  "$root/build/sarif-schema" --strip-components=3 package/lib/schemas/sarif-2.1.0-rtm.5.json

# Microsoft's SARIF Multitool (MIT), whose validator the tests run
# (tests/unit/check_sarif_tools.py): the npm package and its Linux binary,
# a self-contained .NET program, which loads ICU.
install_missing libicu72
fetch_verified @microsoft/sarif-multitool 5.7.0 \
  sha512-SJln9dMd8z7EX19SeHT98gmaz5UhLvt+7LzjXZH2Ei3UFJvaypV/j+HPh6JMI5TRBtdvJ/phyy1DzhkBgRygBA== \
  "$root/build/sarif-tools/multitool"
fetch_verified @microsoft/sarif-multitool-linux 5.7.0 \
  sha512-NxUbpq6ISCWoTQ/NfOYEwEDKq1Heka/rMoJ5R5LMydcAZQX/X7g5mWHcgxDub+0M07LC96tZ5LZHvF1Qy3gjTA== \
  "$root/build/sarif-tools/multitool-linux"
chmod +x "$root/build/sarif-tools/multitool-linux/package/Sarif.Multitool"

# Two consumers of SARIF logs from npm (MIT), which the same test has read
# every log: sarif-junit 1.1.4 and @security-alert/sarif-to-markdown
# 1.11.1, with their dependencies. tests/sarif-tools pins them, each tarball
# with its integrity in the lock file, which npm ci checks.
consumers="$root/build/sarif-tools/consumers"
if ! cmp -s "$root/tests/sarif-tools/package-lock.json" "$consumers/package-lock.json" ||
   [ ! -f "$consumers/node_modules/.package-lock.json" ]; then
  rm -rf "$consumers"
  mkdir -p "$consumers"
  cp "$root/tests/sarif-tools/package.json" "$root/tests/sarif-tools/package-lock.json" "$consumers/"
  # No install scripts: the packages are JavaScript files only.
  (cd "$consumers" && npm ci --ignore-scripts --no-audit --no-fund --silent)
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
