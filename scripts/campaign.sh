#!/usr/bin/env bash
# The campaign check: the autoplay bot plays every mode headless from a fresh data folder, at its
# best setting and as a "good" player, then scripts/campaign.py checks the best bot's table and
# draws the difficulty curve.
#   scripts/campaign.sh BIN OUT_DIR [LEVELS] [--no-plot]
# Writes OUT_DIR/best.csv, good.csv (every mission played), levels.csv (per level) and
# campaign.png. Exit 1 when a level is not won by the best bot or a mode's difficulty falls.
set -u
bin=${1:?usage: campaign.sh BIN OUT_DIR [LEVELS] [--no-plot]}
out=${2:?usage: campaign.sh BIN OUT_DIR [LEVELS] [--no-plot]}
levels=${3:-15}
plot=yes
[ "${4:-}" = "--no-plot" ] && plot=no
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out" && mkdir -p "$out"
for skill in best good; do
  "$bin" --headless --autoplay --skill "$skill" --levels "$levels" --seed 1 \
    --data-dir "$out/data-$skill" --table "$out/$skill.csv" --transcript "$out/$skill-transcript.txt" \
    2>"$out/$skill-stderr.txt"
  code=$?
  cat "$out/$skill-stderr.txt" >&2
  # The best bot must finish the campaign; a good player may give levels up.
  if [ "$skill" = best ] && [ $code -ne 0 ]; then echo "campaign: the best bot exited $code" >&2; fail=1; fi
done
# Two players of different skill never play alike.
if cmp -s "$out/best.csv" "$out/good.csv"; then echo "campaign: the skill setting changed nothing" >&2; fail=1; fi
args=(--levels "$levels" --summary "$out/levels.csv")
[ $plot = yes ] && args+=(--plot "$out/campaign.png")
python3 "$here/campaign.py" best="$out/best.csv" good="$out/good.csv" "${args[@]}" || fail=1
exit ${fail:-0}
