#!/usr/bin/env bash
# Runs one scenario headless in a fresh data directory.
# A scenario may state what it expects of the run in header comments:
#   #! exit N            the exit code (default 0)
#   #! stderr TEXT       a line of stderr contains TEXT
#   #! args ARGS...      extra command-line arguments ({dir} is the scenario's folder)
# Any sanitizer report fails the scenario, whatever it expects.
set -u
bin=${1:?usage: run_scenario.sh BIN FILE}
scn=${2:?usage: run_scenario.sh BIN FILE}
dir=$(cd "$(dirname "$scn")" && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
want_exit=$(sed -n 's/^#! exit \([0-9]*\).*/\1/p' "$scn" | head -1)
want_exit=${want_exit:-0}
extra=$(sed -n 's/^#! args //p' "$scn" | head -1 | sed "s|{dir}|$dir|g")
# A sanitizer report must fail the run even where the scenario expects a failing exit code:
# each sanitizer exits with its own code, and stderr is searched for reports as well.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:exitcode=86"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-}:exitcode=87"
export TSAN_OPTIONS="${TSAN_OPTIONS:-}:exitcode=88"
# shellcheck disable=SC2086
"$bin" --headless --scenario "$scn" --data-dir "$data" --transcript "$data/transcript.txt" $extra 2>"$data/stderr.txt"
code=$?
fail=0
if [ "$code" -ge 86 ] && [ "$code" -le 88 ] ||
   grep -qE "$(cat "$(dirname "$0")/sanitizer_reports.txt")" "$data/stderr.txt"; then
  echo "a sanitizer reported a fault (exit code $code)"; fail=1
elif [ "$code" -ne "$want_exit" ]; then
  echo "exit code $code, expected $want_exit"; fail=1
fi
while IFS= read -r want; do
  grep -qF -- "$want" "$data/stderr.txt" || { echo "stderr lacks: $want"; fail=1; }
done < <(sed -n 's/^#! stderr //p' "$scn")
if [ $fail -ne 0 ]; then
  echo "--- stderr"; cat "$data/stderr.txt"
  echo "--- transcript (last 40 lines)"; tail -40 "$data/transcript.txt" 2>/dev/null
  echo "scenario: 0 passed, 1 failed"; exit 1
fi
echo "scenario: 1 passed, 0 failed"
