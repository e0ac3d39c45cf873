#!/usr/bin/env bash
# A soak: the autoplay bot plays for HOURS simulated hours from a fresh data folder, with the
# soak's checks on every frame (docs/autoplay.md).
#   scripts/soak.sh BIN OUT_DIR HOURS [SEED]
# Writes OUT_DIR/data (the data folder: stores, log), missions.csv and report.txt; exit 1 when
# a check failed or a screen stuck.
set -u
bin=${1:?usage: soak.sh BIN OUT_DIR HOURS [SEED]}
out=${2:?usage: soak.sh BIN OUT_DIR HOURS [SEED]}
hours=${3:?usage: soak.sh BIN OUT_DIR HOURS [SEED]}
seed=${4:-1}
rm -rf "$out" && mkdir -p "$out"
"$bin" --headless --autoplay --soak --hours "$hours" --seed "$seed" --data-dir "$out/data" \
  --ads-config "$(dirname "$0")/soak-ads.json" --table "$out/missions.csv" >"$out/report.txt"
code=$?
cat "$out/report.txt"
exit $code
