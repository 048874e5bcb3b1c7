#!/bin/sh
# check_status.sh STATUS TEXT PROGRAM ARGS...: runs the program and passes
# when it exits with STATUS and its output holds TEXT ("-": any output).
expected=$1
text=$2
shift 2
output=$("$@")
status=$?
printf '%s\n' "$output"
if [ "$status" -ne "$expected" ]; then
  echo "exit status $status, expected $expected" >&2
  exit 1
fi
if [ "$text" != "-" ] && ! printf '%s\n' "$output" | grep -qF -- "$text"; then
  echo "output lacks: $text" >&2
  exit 1
fi
exit 0
