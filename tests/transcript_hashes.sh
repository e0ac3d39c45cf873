#!/usr/bin/env bash
# Pins the game's behaviour: runs the demo and one mission scenario per mode with a fixed seed and
# compares each transcript's SHA-256 with the value committed in transcript_hashes.txt.
#   transcript_hashes.sh BIN            check (exit 1 on any drift, with the differing lines' file)
#   transcript_hashes.sh BIN --update   write the current values (commit them with the change
#                                       that explains the drift; `make transcript-hashes` does it)
set -u
bin=${1:?usage: transcript_hashes.sh BIN [--update]}
mode=${2:-check}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
list="$here/transcript_hashes.txt"
seed=20240601
runs=(content/demo.scn
      tests/scenarios/mission_one_ending.scn
      tests/scenarios/mission_failed.scn
      tests/scenarios/mission_zombie_complete.scn)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fresh=""
fail=0
for scn in "${runs[@]}"; do
  name=$(basename "$scn" .scn)
  mkdir -p "$out/$name"
  if ! "$bin" --headless --seed "$seed" --scenario "$root/$scn" --data-dir "$out/$name/data" \
       --transcript "$out/$name/transcript.txt" >/dev/null 2>"$out/$name/stderr.txt"; then
    echo "$scn: the run failed:"; cat "$out/$name/stderr.txt"; fail=1; continue
  fi
  cat "$out/$name/stderr.txt" >&2  # so that a sanitizer's report is seen
  sum=$(sha256sum <"$out/$name/transcript.txt" | cut -d' ' -f1)
  fresh+="$sum  $scn"$'\n'
  if [ "$mode" != --update ]; then
    want=$(awk -v f="$scn" '$2 == f {print $1}' "$list" 2>/dev/null)
    if [ "$sum" != "$want" ]; then
      keep="${TMPDIR:-/tmp}/transcript-$name.txt"
      cp "$out/$name/transcript.txt" "$keep"
      echo "$scn: transcript SHA-256 $sum, committed ${want:-none} (this run's transcript: $keep)"
      fail=1
    fi
  fi
done
if [ "$mode" = --update ]; then
  [ $fail -eq 0 ] || exit 1
  printf '%s' "$fresh" >"$list"
  echo "wrote $list"
  exit 0
fi
[ $fail -eq 0 ] && echo "transcripts: ${#runs[@]} as committed" || echo "transcripts drifted: if a change explains it, run make transcript-hashes and commit the file with it"
exit $fail
