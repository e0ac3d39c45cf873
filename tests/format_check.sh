#!/usr/bin/env bash
# The tree stays in the project's clang-format style, so diffs show only real changes.
set -u
top=${1:?usage: format_check.sh SOURCE_DIR}
cd "$top" || exit 2
command -v clang-format >/dev/null || { echo "format: clang-format is not installed"; exit 1; }
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null)
[ -n "$files" ] || files=$(find src tests bench -name '*.cpp' -o -name '*.h')
out=$(echo "$files" | xargs clang-format --dry-run -Werror 2>&1 | grep -E '^[^ ].*: (error|warning):' | cut -d: -f1 | sort -u)
if [ -n "$out" ]; then
  echo "not in clang-format style (run: clang-format -i FILE):"
  echo "$out"
  exit 1
fi
echo "format: 1 passed, 0 failed"
