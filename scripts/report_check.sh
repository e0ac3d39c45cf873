#!/usr/bin/env bash
# Makes the analytics report of a data folder and checks that it holds what the store does:
# as many mission starts in levels.csv as the store has start events, and a picture.
#   scripts/report_check.sh DATA_DIR OUT_DIR
set -u
data=${1:?usage: report_check.sh DATA_DIR OUT_DIR}
out=${2:?usage: report_check.sh DATA_DIR OUT_DIR}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
python3 "$here/report.py" "$data" "$out" || exit 1
[ -s "$out/report.png" ] || { echo "report: no picture"; exit 1; }
want=$(python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute(\"SELECT count(*) FROM events WHERE name LIKE 'LevelStarted^_%' ESCAPE '^'\").fetchone()[0])" "$data/analytics.db")
got=$(awk -F, 'NR > 1 { s += $3 } END { print s + 0 }' "$out/levels.csv")
[ "$want" -gt 0 ] || { echo "report: the soak started no mission"; exit 1; }
[ "$want" = "$got" ] || { echo "report: levels.csv counts $got starts, the store holds $want"; exit 1; }
[ "$(wc -l < "$out/ads.csv")" -eq 16 ] || { echo "report: ads.csv lacks rows"; exit 1; }
# The count axes tick at whole missions, eight ticks at most, whatever the counts.
python3 -c "
import sys; sys.path.insert(0, sys.argv[1]); import report
for top in (1, 2, 3, 7, 8, 9, 15, 16, 17, 40, 41, 99, 100, 101, 2500):
    s = report.whole_step(top)
    assert s == int(s) and s >= 1 and top / s <= 8 and (s == 1 or top / s > 8 / 2.5), (top, s)
" "$here" || { echo "report: count axes tick at fractions"; exit 1; }
echo "report: 1 passed, 0 failed ($got mission starts)"
