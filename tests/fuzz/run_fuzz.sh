#!/usr/bin/env bash
# Runs a fuzz target briefly: every file of the seed folders once (regressions included), then
# WS_FUZZ_RUNS (default 2000) fuzzed inputs grown from them, with a fixed seed so that a run
# repeats. New inputs go to a scratch folder, never into the seed folders; a crashing input is
# kept as build/tests/fuzz/crash-* and the test fails.
#   run_fuzz.sh FUZZ_BINARY SEED_DIR...
set -u
bin=${1:?usage: run_fuzz.sh FUZZ_BINARY SEED_DIR...}
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
"$bin" -seed=1 -runs="${WS_FUZZ_RUNS:-2000}" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$PWD/crash-$(basename "$bin")-" "$work/corpus" "$@" 2>"$work/log"
code=$?
grep -E "^(INFO: seed|#[0-9]+ +(INITED|DONE))|^stat::number_of_executed_units" "$work/log"
if [ $code -ne 0 ]; then
  cat "$work/log"
  echo "fuzz: $(basename "$bin") found a fault"
  exit 1
fi
