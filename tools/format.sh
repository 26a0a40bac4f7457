#!/usr/bin/env bash
# Formats every C++ file of the tree with .clang-format (Debian's clang-format 14).
# With --check nothing is changed: the files that differ are listed and the exit status is 1.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=""
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null 2>&1; then formatter="$candidate"; break; fi
done
if [ -z "$formatter" ]; then
  echo "clang-format is not installed (bash tools/install-deps.sh installs it)." >&2
  exit 2
fi
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  # One run over every file; clang-format names each file that would change.
  if ! report=$("$formatter" --style=file --dry-run --Werror "${files[@]}" 2>&1); then
    echo "These files differ from .clang-format (run bash tools/format.sh):" >&2
    printf '%s\n' "$report" | grep -oE '^[^:]+\.(cpp|h):' | sort -u | sed -e 's/:$//' -e 's/^/  /' >&2
    exit 1
  fi
  echo "All ${#files[@]} C++ files follow .clang-format."
  exit 0
fi
"$formatter" --style=file -i "${files[@]}"
