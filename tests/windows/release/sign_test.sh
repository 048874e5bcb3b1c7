#!/usr/bin/env bash
# Signs copies of setup.exe with scripts/sign.sh and a throwaway certificate
# made here with openssl (nothing of it is kept in the sources), then checks:
# osslsigncode verifies each signature against that certificate; removing the
# signature gives back the unsigned program byte for byte; the password is
# taken from a file and from the environment, and a wrong one signs nothing;
# the signed program runs one whole harness scenario under Wine.
#
#   sign_test.sh SOURCE_DIR SETUP_EXE WORK_DIR PYTHON RUNNER RUNNER_OPTION ...
set -euo pipefail
source_dir=$1 setup=$2 work=$3 python=$4 runner=$5
shift 5

rm -rf "$work"
mkdir -p "$work"
cd "$work"
faults=0
fault() { echo "fault: $*"; faults=$((faults + 1)); }

umask 077
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 \
  -subj "/CN=Throwaway Plug-In Maker" -addext "extendedKeyUsage=codeSigning" >openssl.log 2>&1
printf 'throwaway %s' "$RANDOM" >password.txt
openssl pkcs12 -export -inkey key.pem -in cert.pem -out maker.p12 -passout file:password.txt \
  >>openssl.log 2>&1
sign=$source_dir/scripts/sign.sh

verified() {
  osslsigncode verify -CAfile cert.pem -in "$1" >"$1.verify.log" 2>&1 &&
    grep -q "Signature verification: ok" "$1.verify.log"
}

# Password from a file.
mkdir from-file && cp "$setup" from-file/setup.exe
bash "$sign" --pkcs12 maker.p12 --password-file password.txt --build from-file ||
  fault "sign.sh --password-file failed"
verified from-file/setup.exe || fault "the signature from --password-file does not verify"
osslsigncode remove-signature -in from-file/setup.exe -out unsigned.exe >remove.log 2>&1 &&
  cmp -s unsigned.exe "$setup" || fault "without its signature the program is not the unsigned one"

# Password from the environment.
mkdir from-environment && cp "$setup" from-environment/setup.exe
TAVIK_SIGN_PASSWORD=$(cat password.txt) bash "$sign" --pkcs12 maker.p12 \
  from-environment/setup.exe || fault "sign.sh with TAVIK_SIGN_PASSWORD failed"
verified from-environment/setup.exe || fault "the signature from TAVIK_SIGN_PASSWORD does not verify"

# A wrong password: refused, and the program stays unsigned.
mkdir wrong && cp "$setup" wrong/setup.exe
if TAVIK_SIGN_PASSWORD="not the password" bash "$sign" --pkcs12 maker.p12 wrong/setup.exe \
  >wrong.log 2>&1; then
  fault "sign.sh signed with a wrong password"
fi
cmp -s wrong/setup.exe "$setup" || fault "a refused signing changed the program"

[ $faults -eq 0 ] || exit 1
# The signed program through a whole installation under Wine.
"$python" "$runner" "$@" --setup "$work/from-file/setup.exe" install
echo "signed setup.exe: $(stat -c %s from-file/setup.exe) bytes, verified, installs"
