#!/bin/sh
# Runs a program (the arguments) and fails when it exits with an error status or prints a line
# that contains "ERROR".
out=$("$@" 2>&1)
status=$?
printf '%s\n' "$out"
if [ "$status" -ne 0 ]; then
  echo "exit status $status" >&2
  exit "$status"
fi
if printf '%s\n' "$out" | grep -q "ERROR"; then
  echo "an ERROR line was printed" >&2
  exit 1
fi
exit 0
