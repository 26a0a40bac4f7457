#!/usr/bin/env bash
# Checks that the folders of src/ use one another in one direction only: a file may include
# (#include "folder/...") its own folder and the folders below it, never one above it or beside it.
# Nor may a core folder open the namespace of a core folder above or beside it (a forward
# declaration uses that folder without an include). The headless core includes no Qt header.
# Prints every offending line and exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."

# The headless core, lowest first. Folders on one line lie side by side: neither uses the other.
core_layers=(
  "shared"
  "store"
  "logimport stats"
  "views"
  "site"
  "templatesite"
  "export"
  "program"
)
# The namespace of a core folder, where it is not the folder's own name.
declare -A namespace_of=([export]=exporting)
# The Qt folders above the whole core, lowest first, in the same form: the toolkit every window
# uses, the windows the main window opens, the main window, and the executable's folder.
qt_layers=(
  "widgets"
  "dialogs graphs realtime"
  "mainwindow"
  "app"
)

declare -A rank=()
order=""
for i in "${!core_layers[@]}"; do
  for dir in ${core_layers[$i]}; do
    rank[$dir]=$i
  done
  order+="${order:+ <- }${core_layers[$i]// /, }"
done
declare -A core_rank=()
for dir in "${!rank[@]}"; do
  core_rank[$dir]=${rank[$dir]}
done
for i in "${!qt_layers[@]}"; do
  for dir in ${qt_layers[$i]}; do
    rank[$dir]=$((${#core_layers[@]} + i))
  done
  order+=" <- ${qt_layers[$i]// /, }"
done

status=0
fail() {
  echo "$1"
  status=1
}

# Every folder of src/ must have its place in the order above.
for path in src/*/; do
  dir=$(basename "$path")
  [ -n "${rank[$dir]:-}" ] || fail "src/$dir has no place in the layers of $0"
done

include_line='^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"/]+)/[^"]*"'
while IFS= read -r hit; do
  [[ "$hit" =~ $include_line ]] || continue
  file=${BASH_REMATCH[1]}
  line=${BASH_REMATCH[2]}
  to=${BASH_REMATCH[3]}
  from=${file#src/}
  from=${from%%/*}
  [ "$from" = "$to" ] && continue
  # A folder without a place was reported above; an include of a file that is not in a folder
  # of src/ (a system or Qt header in quotes) is not a use of a layer.
  [ -n "${rank[$from]:-}" ] && [ -n "${rank[$to]:-}" ] || continue
  ((rank[$to] < rank[$from])) && continue
  target=${hit#*\"}
  fail "$file:$line: #include \"${target%%\"*}\": $from may not use $to"
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src --include='*.h' --include='*.cpp')

for dir in "${!core_rank[@]}"; do
  [ -d "src/$dir" ] || continue
  for other in "${!core_rank[@]}"; do
    [ "$other" != "$dir" ] && ((core_rank[$other] >= core_rank[$dir])) || continue
    ns=${namespace_of[$other]:-$other}
    opening="^[[:space:]]*namespace[[:space:]]+$ns([[:space:]{:]|\$)"
    while IFS= read -r hit; do
      file=${hit%%:*}
      rest=${hit#*:}
      fail "$file:${rest%%:*}: namespace $ns: $dir may not use $other"
    done < <(grep -rnE "$opening" "src/$dir" --include='*.h' --include='*.cpp' || true)
  done
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    fail "$file:${rest%%:*}: a Qt header in the headless core"
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "src/$dir" --include='*.h' --include='*.cpp' || true)
done

if [ "$status" -eq 0 ]; then
  echo "Every include and namespace of src/ points down the layers."
else
  echo "The layers, lowest first: $order." >&2
fi
exit "$status"
