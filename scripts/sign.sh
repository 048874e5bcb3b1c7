#!/usr/bin/env bash
# Signs the maker's programs with the maker's own code-signing certificate
# (Authenticode, SHA-256) using osslsigncode: setup.exe, and setup-check.exe
# when the build has it, each replaced by its signed form. Run it on the
# built programs before they are packed or shipped; the size limit of the
# tests applies to the unsigned program.
#
#   bash scripts/sign.sh --pkcs12 FILE [--password-file FILE] [--timestamp URL]
#                        [--build DIR | PROGRAM ...]
#     --pkcs12 FILE         the certificate and its private key (PKCS#12)
#     --password-file FILE  the PKCS#12 password in FILE; without it the
#                           password is taken from the environment variable
#                           TAVIK_SIGN_PASSWORD. It is never a command-line
#                           argument, which every user of the machine can read.
#     --timestamp URL       an RFC 3161 time-stamping server, so that the
#                           signature stays valid after the certificate expires
#     --build DIR           where setup.exe is (default build/windows)
#     PROGRAM ...           sign these files instead
#
# Exits non-zero when a file is missing or osslsigncode fails; a program
# that could not be signed is left as it was.
set -euo pipefail

pkcs12="" password_file="" timestamp="" build=build/windows
programs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --pkcs12) pkcs12=$2; shift 2 ;;
    --password-file) password_file=$2; shift 2 ;;
    --timestamp) timestamp=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    -*) echo "sign: unknown option $1" >&2; exit 2 ;;
    *) programs+=("$1"); shift ;;
  esac
done
[ -n "$pkcs12" ] || { echo "sign: --pkcs12 FILE is required" >&2; exit 2; }
[ -f "$pkcs12" ] || { echo "sign: $pkcs12 does not exist" >&2; exit 1; }
if [ -n "$password_file" ]; then
  [ -f "$password_file" ] || { echo "sign: $password_file does not exist" >&2; exit 1; }
elif [ -z "${TAVIK_SIGN_PASSWORD+set}" ]; then
  echo "sign: give --password-file FILE or set TAVIK_SIGN_PASSWORD" >&2
  exit 2
fi
if [ ${#programs[@]} -eq 0 ]; then
  programs=("$build/setup.exe")
  [ -f "$build/setup-check.exe" ] && programs+=("$build/setup-check.exe")
fi

for program in "${programs[@]}"; do
  [ -f "$program" ] || { echo "sign: $program does not exist" >&2; exit 1; }
  options=(sign -pkcs12 "$pkcs12" -h sha256 -n "Tavik Plug-In Setup")
  [ -n "$timestamp" ] && options+=(-ts "$timestamp")
  signed="$program.signing"
  rm -f "$signed"
  # The password reaches osslsigncode through a file or a pipe (printf is a
  # shell builtin: no process shows it in its arguments).
  if [ -n "$password_file" ]; then
    osslsigncode "${options[@]}" -readpass "$password_file" -in "$program" -out "$signed"
  else
    osslsigncode "${options[@]}" -readpass <(printf '%s' "$TAVIK_SIGN_PASSWORD") \
      -in "$program" -out "$signed"
  fi >"$signed.log" 2>&1 || {
    cat "$signed.log" >&2
    rm -f "$signed" "$signed.log"
    echo "sign: osslsigncode could not sign $program" >&2
    exit 1
  }
  rm -f "$signed.log"
  mv "$signed" "$program"
  echo "sign: signed $program"
done
