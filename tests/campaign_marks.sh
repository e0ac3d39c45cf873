#!/usr/bin/env bash
# campaign.py on a fixture where the good bot gave up a level: it names the level, still passes
# the best bot's check, and plots the crossed-out point (the picture is made, the mark is there).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/ws-campaign-XXXXXX")
trap 'rm -rf "$work"' EXIT
header=mode,level,attempt,result,time_limit,time_used,health_left,shots,hits,headshots,cash_earned
{ echo $header; for m in SandStorm Scifi Zombie; do for l in 0 1; do echo "$m,$l,1,won,150,20,190,30,20,5,500"; done; done; } >"$work/best.csv"
{ echo $header; for m in SandStorm Scifi Zombie; do echo "$m,0,1,won,150,30,150,40,20,2,400"; done
  for t in 1 2 3 4; do echo "Scifi,1,$t,lost,150,60,0,40,10,1,100"; done; } >"$work/good.csv"
out=$(python3 "$here/scripts/campaign.py" best="$work/best.csv" good="$work/good.csv" --levels 2 --plot "$work/c.png")
grep -q "not won by the good bot: Scifi level 1 (4 tries)" <<<"$out" || { echo "$out"; exit 1; }
grep -q "6 of 6 levels won by the best bot; 0 problem(s)" <<<"$out" || { echo "$out"; exit 1; }
[ -s "$work/c.png" ] || { echo "no plot"; exit 1; }
