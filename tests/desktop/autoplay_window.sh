#!/usr/bin/env bash
# The autoplay bot in the window under Xvfb, at the real clock: within 15 s it must have gone
# through the menus into a mission by its own presses, and stopped at its time limit.
#   autoplay_window.sh BIN OUT_DIR
set -u
bin=$1 out=$2
rm -rf "$out" && mkdir -p "$out"
SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" \
  "$bin" --autoplay --hours 0.004 --soak --data-dir "$out/data" --transcript "$out/transcript.txt" \
  >"$out/stdout.txt" 2>"$out/stderr.txt"
code=$?
fail=0
[ $code -eq 0 ] || { echo "exit code $code"; fail=1; }
for want in "scene LevelSelection" "scene GamePlay" "quit"; do
  grep -q " $want" "$out/transcript.txt" || { echo "the transcript lacks \"$want\""; fail=1; }
done
grep -q "soak: violations 0" "$out/stdout.txt" || { echo "the soak's checks failed"; fail=1; }
if [ $fail -ne 0 ]; then cat "$out/stderr.txt" "$out/stdout.txt"; tail -20 "$out/transcript.txt"; exit 1; fi
echo "autoplay window: 1 passed, 0 failed"
