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
# Every other folder holds Qt windows, which may use the whole core and one another; the
# executable's folder is above them all.
top="app"

declare -A rank=()
order=""
for i in "${!core_layers[@]}"; do
  for dir in ${core_layers[$i]}; do
    rank[$dir]=$i
  done
  order+="${order:+ <- }${core_layers[$i]// /, }"
done
windows=${#core_layers[@]}

status=0
fail() {
  echo "$1"
  status=1
}

# A core folder the build knows must have its place in the order above.
core_dirs=$(sed -n 's/^set(KORVALO_CORE_DIRS \(.*\))$/\1/p' src/CMakeLists.txt)
for dir in $core_dirs; do
  [ -n "${rank[$dir]:-}" ] || fail "src/$dir is part of korvalo_core but has no place in the layers of $0"
done

# Sets layer to the layer of folder $1.
layer_of() {
  if [ -n "${rank[$1]:-}" ]; then
    layer=${rank[$1]}
  elif [ "$1" = "$top" ]; then
    layer=$((windows + 1))
  else
    layer=$windows
  fi
}

include_line='^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"/]+)/[^"]*"'
while IFS= read -r hit; do
  [[ "$hit" =~ $include_line ]] || continue
  file=${BASH_REMATCH[1]}
  line=${BASH_REMATCH[2]}
  to=${BASH_REMATCH[3]}
  from=${file#src/}
  from=${from%%/*}
  [ "$from" = "$to" ] && continue
  layer_of "$from"
  from_layer=$layer
  layer_of "$to"
  if ((layer < from_layer)) || ((layer == from_layer && from_layer == windows)); then
    continue
  fi
  target=${hit#*\"}
  fail "$file:$line: #include \"${target%%\"*}\": $from may not use $to"
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src --include='*.h' --include='*.cpp')

for dir in "${!rank[@]}"; do
  [ -d "src/$dir" ] || continue
  for other in "${!rank[@]}"; do
    [ "$other" != "$dir" ] && ((rank[$other] >= rank[$dir])) || continue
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
  echo "The layers, lowest first: $order <- the Qt folders <- $top." >&2
fi
exit "$status"
