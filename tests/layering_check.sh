#!/usr/bin/env bash
# The game sees the engine only through platform/; the runtime never sees the game; the desktop
# front-end draws and drives the runtime without seeing the game, and only app/ sees the front-end.
set -u
src=${1:?usage: layering_check.sh SRC_DIR}
fail=0
game='flow|combat|armory|ads|services'
runtime='engine|kits|sdk'
for d in flow combat armory ads services platform; do
  [ -d "$src/$d" ] || continue
  bad=$(grep -rnE '#include *"(engine|kits|sdk|app|desktop)/' "$src/$d" || true)
  [ -n "$bad" ] && { echo "$d/ reaches past platform/:"; echo "$bad"; fail=1; }
done
for d in engine kits sdk platform bot desktop; do
  [ -d "$src/$d" ] || continue
  bad=$(grep -rnE "#include *\"($game)/" "$src/$d" || true)
  [ -n "$bad" ] && { echo "$d/ includes game code:"; echo "$bad"; fail=1; }
done
for d in engine kits sdk; do
  [ -d "$src/$d" ] || continue
  bad=$(grep -rnE '#include *"(desktop|app)/' "$src/$d" || true)
  [ -n "$bad" ] && { echo "$d/ reaches up into the front-end:"; echo "$bad"; fail=1; }
done
if [ -d "$src/desktop" ]; then
  bad=$(grep -rnE '#include *"app/' "$src/desktop" || true)
  [ -n "$bad" ] && { echo "desktop/ includes app/:"; echo "$bad"; fail=1; }
fi
[ $fail -eq 0 ] && echo "layering: 1 passed, 0 failed" || echo "layering: 0 passed, 1 failed"
exit $fail
