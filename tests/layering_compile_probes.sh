#!/usr/bin/env bash
# Builds each layering probe (TARGET HEADER pairs): each must fail to compile at its include.
set -u
cmake=${1:?usage: layering_compile_probes.sh CMAKE BUILD_DIR TARGET HEADER ...}
build=${2:?usage: layering_compile_probes.sh CMAKE BUILD_DIR TARGET HEADER ...}
shift 2
passed=0
failed=0
while [ $# -ge 2 ]; do
  target=$1 header=$2
  shift 2
  if out=$("$cmake" --build "$build" --target "$target" 2>&1); then
    echo "FAIL: $target compiles #include \"$header\""
    failed=$((failed + 1))
  elif grep -qE "$header: No such file|'$header' file not found" <<<"$out"; then
    passed=$((passed + 1))
  else
    echo "FAIL: $target did not stop at #include \"$header\":"
    echo "$out" | tail -20
    failed=$((failed + 1))
  fi
done
echo "layering probes: $passed passed, $failed failed"
[ $failed -eq 0 ]
