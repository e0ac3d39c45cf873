#!/usr/bin/env bash
# The game sees the engine only through platform/; the runtime never sees the game.
set -u
src=${1:?usage: layering_check.sh SRC_DIR}
fail=0
game='flow|combat|armory|ads|services'
runtime='engine|kits|sdk'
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
[ $fail -eq 0 ] && echo "layering: 1 passed, 0 failed" || echo "layering: 0 passed, 1 failed"
exit $fail
