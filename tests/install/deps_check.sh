#!/usr/bin/env bash
# The set-up groups: `make run` installs only what building and running the game needs, `make
# test` that and what the tests add.
#   tests/install/deps_check.sh SOURCE_DIR
set -euo pipefail
src=${1:?usage: deps_check.sh SOURCE_DIR}
fail() { echo "deps_check: $*" >&2; exit 1; }
run=$("$src/scripts/install-deps.sh" --list run)
test=$("$src/scripts/install-deps.sh" --list test)
for p in libsdl2-dev libcli11-dev libspdlog-dev libfontconfig-dev cmake g++; do
  grep -qx "$p" <<<"$run" || fail "the run group lacks $p"
done
for p in clang libgtest-dev libbenchmark-dev xvfb gnuplot-nox clang-format; do
  grep -qx "$p" <<<"$run" && fail "the run group installs $p, which only the tests need"
  grep -qx "$p" <<<"$test" || fail "the test group lacks $p"
done
while read -r p; do grep -qx "$p" <<<"$test" || fail "the test group lacks the run group's $p"; done <<<"$run"
plan=$(make -s -n -C "$src" run 2>/dev/null)
grep -q "install-deps.sh run" <<<"$plan" || fail "make run does not install the run group"
grep -q "install-deps.sh test" <<<"$plan" && fail "make run installs the test group"
grep -q -- "--target wavestrike" <<<"$plan" || fail "make run builds more than the game"
echo "deps_check: 1 passed, 0 failed"
