#!/usr/bin/env bash
# Takes the window's screenshots under Xvfb (Mesa's software renderer) and checks them.
#   screenshots.sh BIN SHOTS_DIR OUT_DIR
set -eu
bin=$1 shots=$2 out=$3
rm -rf "$out" && mkdir -p "$out"
for scn in "$shots"/*.scn; do
  name=$(basename "$scn" .scn)
  SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" \
    "$bin" --scenario "$scn" --data-dir "$out/data-$name" --screenshot "$out/$name.png" >"$out/$name.log" 2>&1 ||
    { echo "screenshots: $name failed:"; cat "$out/$name.log"; exit 1; }
done
/usr/bin/python3 "$(dirname "$0")/check_screenshots.py" "$out"
