#!/usr/bin/env bash
# Checks that run_scenario.sh fails a run with a sanitizer report, even when the scenario expects
# the failing exit code, by running it on a stand-in for the game.
set -u
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '#! exit 1\nframes 1\n' >"$tmp/fails.scn"
# The stand-in writes $REPORT to stderr and exits with $CODE.
printf '#!/usr/bin/env bash\nprintf "%%b" "$REPORT" >&2\nexit "$CODE"\n' >"$tmp/game"
chmod +x "$tmp/game"
bad=0
check() {  # NAME WANT(pass|fail) CODE REPORT
  if REPORT=$4 CODE=$3 "$here/run_scenario.sh" "$tmp/game" "$tmp/fails.scn" >/dev/null 2>&1; then got=pass; else got=fail; fi
  [ "$got" = "$2" ] || { echo "$1: the runner gave $got, expected $2"; bad=1; }
}
check "expected exit code" pass 1 "wavestrike: expected Cash = 3, got 2\n"
check "address report" fail 1 "==12==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x1\n"
check "undefined behaviour report" fail 1 "a.cpp:3:5: runtime error: load of null pointer\n"
check "thread report" fail 1 "WARNING: ThreadSanitizer: data race (pid=12)\n"
check "sanitizer exit code" fail 86 ""
check "wrong exit code" fail 0 ""
[ $bad -eq 0 ] && echo "runner: sanitizer reports fail scenarios"
exit $bad
