#!/usr/bin/env bash
# The game sees the engine only through platform/; the runtime never sees the game; and one game
# folder includes another's header only where the list below says so, so that a new edge between
# them is a decision someone wrote down.
set -u
src=${1:?usage: layering_check.sh SRC_DIR}
fail=0
game='flow|combat|armory|ads|services'
runtime='engine|kits|sdk'
# FROM_FOLDER -> HEADER, and why.
allowed=(
  "flow -> ads/Handler.h"               # screens find the ad provider
  "flow -> armory/AnimatedDailog.h"     # the mission types its story
  "flow -> armory/LinkScript.h"         # store links from the menu and the mission
  "flow -> combat/CashReward.h"         # cash paid for a cleared level or a watched ad
  "flow -> combat/SoundCall.h"          # cues
  "flow -> services/Admob_LogHelper.h"  # mission and screen events
  "combat -> flow/GameManager.h"        # the shared game state
  "combat -> flow/GamePlay.h"           # kills reach the mission controller
  "combat -> flow/SaveKeys.h"           # store keys
  "armory -> ads/Handler.h"             # the shop's interstitials and rewards
  "armory -> combat/SoundCall.h"        # cues
  "armory -> flow/GameManager.h"        # the shared game state
  "armory -> flow/SaveKeys.h"           # store keys
  "ads -> flow/SaveKeys.h"              # the loading panel clears the "adsload" entry
  "ads -> services/Admob_LogHelper.h"   # ad events
  "services -> ads/AdmobEvents.h"       # ad event codes in event names
  "services -> ads/Logging.h"           # the "GR >> " debug lines
)
for d in flow combat armory ads services platform; do
  [ -d "$src/$d" ] || continue
  bad=$(grep -rnE '#include *"(engine|kits|sdk|app)/' "$src/$d" || true)
  [ -n "$bad" ] && { echo "$d/ reaches past platform/:"; echo "$bad"; fail=1; }
done
for d in engine kits sdk platform bot; do
  [ -d "$src/$d" ] || continue
  bad=$(grep -rnE "#include *\"($game)/" "$src/$d" || true)
  [ -n "$bad" ] && { echo "$d/ includes game code:"; echo "$bad"; fail=1; }
done
for d in flow combat armory ads services; do
  [ -d "$src/$d" ] || continue
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    header=$(sed -E 's/.*#include *"([^"]+)".*/\1/' <<<"$hit")
    [ "${header%%/*}" = "$d" ] && continue
    ok=0
    for edge in "${allowed[@]}"; do [ "$edge" = "$d -> $header" ] && ok=1; done
    [ $ok -eq 1 ] || { echo "$d/ -> $header is not in the allowed list of layering_check.sh: $hit"; fail=1; }
  done < <(grep -rnE "#include *\"($game)/" "$src/$d" || true)
done
[ $fail -eq 0 ] && echo "layering: 1 passed, 0 failed" || echo "layering: 0 passed, 1 failed"
exit $fail
