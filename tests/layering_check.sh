#!/usr/bin/env bash
# Which folder's headers each folder of src/ may include. The build enforces the layers too (each
# layer's library sees only the include roots of what it links); this check also covers what one
# library holds: the game folders among themselves, and include paths that climb out with "../".
# Every folder of src/ must be in the table below, so a new folder is a decision written down.
set -u
src=${1:?usage: layering_check.sh SRC_DIR}
fail=0

game='game flow combat armory ads services'
# FOLDER: the other folders whose headers it may include, and in words the rule behind it.
declare -A may rule
may[platform]=""
rule[platform]="platform/ is the game's view of the engine and includes nothing of ours but itself"
may[engine]="platform"
rule[engine]="the engine implements platform/ and never sees the kits, the SDKs, the game or a front-end"
may[kits]="platform"
rule[kits]="the kits are built on platform/ alone: the game's hooks reach them through platform/, and they never see the engine, the game or a front-end"
may[sdk]="platform engine"
rule[sdk]="the simulated SDKs use platform/ and the engine's store, never the kits, the game or a front-end"
for d in $game; do
  may[$d]="platform"
  rule[$d]="the game sees the engine only through platform/: no engine, kits, sdk, bot, desktop or app header"
done
may[desktop]="platform engine kits"
rule[desktop]="a front-end draws and drives the runtime (platform/, engine/, kits/) and never includes game code, the bot or app/"
may[web]="platform engine kits desktop"
rule[web]="a front-end draws and drives the runtime (platform/, engine/, kits/, the desktop's shared parts) and never includes game code, the bot or app/"
may[bot]="platform engine kits"
rule[bot]="the bot presses what a player could press (platform/, engine/, kits/) and never includes game code, a front-end or app/"
may[app]="*"
rule[app]="app/ wires everything together"

# Between the game folders: FROM -> HEADER, and why. Shared headers live in game/, which every
# game folder may include; these are the remaining edges. They must form no cycle.
allowed=(
  "flow -> ads/Handler.h"               # screens find the ad provider
  "flow -> armory/AnimatedDailog.h"     # the mission types its story
  "flow -> armory/LinkScript.h"         # store links from the menu and the mission
  "combat -> flow/GamePlay.h"           # kills, the bomb and the player's death reach the mission controller
  "armory -> ads/Handler.h"             # the shop's interstitials and rewards
)

includes() {  # FILE:LINE:#include "HEADER" for every quoted include under a folder
  grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$1" --include='*.h' --include='*.cpp' --include='*.hpp' --include='*.cc' || true
}

for dir in "$src"/*/; do
  d=$(basename "$dir")
  if [ -z "${rule[$d]+set}" ]; then
    echo "src/$d/ is in no layer: add it, with what it may include and why, to tests/layering_check.sh"
    fail=1
    continue
  fi
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    [[ "$hit" =~ include[[:space:]]*\"([^\"]+)\" ]] || continue
    header=${BASH_REMATCH[1]}
    where=${hit#"$src"/}
    if [[ "$header" == *..* ]]; then
      echo "$where"
      echo "  broken rule: headers are named from src/ (\"engine/Runtime.h\"), never by a path that climbs out with \"..\""
      fail=1
      continue
    fi
    [[ "$header" == */* ]] || continue  # beside the file itself
    to=${header%%/*}
    [ "$to" = "$d" ] && continue
    [ -d "$src/$to" ] || continue  # not one of ours (a library's header)
    [ "${may[$d]}" = "*" ] && continue
    ok=0
    for m in ${may[$d]}; do [ "$m" = "$to" ] && ok=1; done
    if [ $ok -eq 0 ] && [ "$d" = game ] && [[ " $game " == *" $to "* ]]; then
      echo "$where"
      echo "  broken rule: game/ holds what the game folders share and includes none of them"
      fail=1
      continue
    fi
    if [ $ok -eq 0 ] && [[ " $game " == *" $d "* && " $game " == *" $to "* ]]; then
      if [ "$to" = game ]; then
        ok=1
      else
        for edge in "${allowed[@]}"; do [ "$edge" = "$d -> $header" ] && ok=1; done
        if [ $ok -eq 0 ]; then
          echo "$where"
          echo "  broken rule: one game folder includes another's header only along an edge listed in tests/layering_check.sh, with its reason (shared headers go to game/)"
          fail=1
          continue
        fi
      fi
    fi
    if [ $ok -eq 0 ]; then
      echo "$where"
      echo "  broken rule: ${rule[$d]}"
      fail=1
    fi
  done < <(includes "$dir")
done

# The allowed edges between game folders form no cycle (game/ is below them all).
declare -A edges
for edge in "${allowed[@]}"; do
  from=${edge%% -> *}
  to=${edge#* -> }
  to=${to%%/*}
  edges[$from]="${edges[$from]:-} $to"
done
declare -A state  # 1 = on the current path, 2 = done
cycle=""
visit() {
  local n=$1 m
  state[$n]=1
  for m in ${edges[$n]:-}; do
    if [ "${state[$m]:-0}" = 1 ]; then
      cycle="$n -> $m"
      return
    fi
    [ "${state[$m]:-0}" = 0 ] && visit "$m"
    [ -n "$cycle" ] && return
  done
  state[$n]=2
}
for n in "${!edges[@]}"; do
  [ "${state[$n]:-0}" = 0 ] && visit "$n"
  [ -n "$cycle" ] && break
done
if [ -n "$cycle" ]; then
  echo "the allowed edges between game folders form a cycle (through $cycle)"
  echo "  broken rule: the game folders form a one-way chain; move what both sides need to game/"
  fail=1
fi

[ $fail -eq 0 ] && echo "layering: 1 passed, 0 failed" || echo "layering: 0 passed, 1 failed"
exit $fail
