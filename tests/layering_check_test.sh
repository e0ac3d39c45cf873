#!/usr/bin/env bash
# The layering check against a copy of src/: it passes as the tree is, and each probe (one include
# across a forbidden edge) makes it fail and name the broken rule.
set -u
check=${1:?usage: layering_check_test.sh LAYERING_CHECK SRC_DIR}
src=${2:?usage: layering_check_test.sh LAYERING_CHECK SRC_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# FILE (under src/) | LINE to add | words the check must print
probes=(
  'desktop/DesktopApp.cpp|#include "flow/GamePlay.h"|never includes game code'
  'flow/GamePlay.cpp|#include "desktop/DesktopApp.h"|the game sees the engine only through platform/'
  'engine/Runtime.cpp|#include "desktop/DesktopApp.h"|the engine implements platform/ and never sees'
  'combat/WaveSpawner.cpp|#include "bot/AutoPlayer.h"|the game sees the engine only through platform/'
  'kits/TouchControls.cpp|#include "engine/Runtime.h"|the kits are built on platform/ alone'
  'bot/AutoPlayer.cpp|#include "combat/Spawner.h"|the bot presses what a player could press'
  'armory/GunSkins.cpp|#include "flow/GamePlay.h"|only along an edge listed'
  'game/SaveKeys.cpp|#include "flow/GamePlay.h"|game/ holds what the game folders share'
  'flow/GamePlay.cpp|#include "../desktop/DesktopApp.h"|never by a path that climbs out'
  'platform/Color.cpp|#include "engine/Runtime.h"|platform/ is the game'"'"'s view of the engine'
)

fresh() {
  rm -rf "$work/src"
  cp -r "$src" "$work/src"
}

fresh
if out=$("$check" "$work/src" 2>&1); then
  passed=$((passed + 1))
else
  echo "FAIL: the tree as it is does not pass:"
  echo "$out"
  failed=$((failed + 1))
fi

for probe in "${probes[@]}"; do
  IFS='|' read -r file line words <<<"$probe"
  fresh
  if [ ! -f "$work/src/$file" ]; then
    echo "FAIL: probe file src/$file is gone; pick another file of that folder"
    failed=$((failed + 1))
    continue
  fi
  printf '%s\n' "$line" >>"$work/src/$file"
  if out=$("$check" "$work/src" 2>&1); then
    echo "FAIL: $line in src/$file passes the check"
    failed=$((failed + 1))
  elif ! grep -qF "$words" <<<"$out" || ! grep -qF "$file" <<<"$out"; then
    echo "FAIL: $line in src/$file: expected the file and \"$words\", got:"
    echo "$out"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
done

# A new folder nobody placed, and an allowed edge that closes a cycle.
fresh
mkdir "$work/src/extra" && echo '#pragma once' >"$work/src/extra/X.h"
if out=$("$check" "$work/src" 2>&1) || ! grep -qF "src/extra/ is in no layer" <<<"$out"; then
  echo "FAIL: an unplaced folder is not reported: $out"
  failed=$((failed + 1))
else
  passed=$((passed + 1))
fi
fresh
sed 's|^allowed=(|allowed=(\n  "ads -> flow/GamePlay.h"  # probe|' "$check" >"$work/check.sh"
chmod +x "$work/check.sh"
if out=$("$work/check.sh" "$work/src" 2>&1) || ! grep -qF "form a cycle" <<<"$out"; then
  echo "FAIL: a cycle in the allowed edges is not reported: $out"
  failed=$((failed + 1))
else
  passed=$((passed + 1))
fi

echo "layering check: $passed passed, $failed failed"
[ $failed -eq 0 ]
