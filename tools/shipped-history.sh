#!/usr/bin/env bash
# Writes src/shared/ShippedFileHistory.cpp: the SHA-256 of every version of every file under data/
# that the repository's history holds. A program folder filled before it kept a record of what it
# was given (korvalo.shipped) is brought up to date with it: a file there that equals one of these
# versions is one the program put there and the user never changed. Run it from a clone with the
# whole history; it needs git and sha256sum.
set -euo pipefail
cd "$(dirname "$0")/.."
out=src/shared/ShippedFileHistory.cpp

versions=$(for commit in $(git rev-list HEAD -- data/); do git ls-tree -r "$commit" data/; done |
  awk '{ print $3, $4 }' | sort -u)

{
  echo '// Written by tools/shipped-history.sh: run it again rather than editing this file.'
  echo '#include "shared/ShippedFileHistory.h"'
  echo
  echo '#include <array>'
  echo
  echo 'namespace shared {'
  echo
  echo 'namespace {'
  echo "constexpr std::array<ShippedVersion, $(printf '%s\n' "$versions" | grep -c .)> Versions{{"
  while read -r blob path; do
    [ -n "$blob" ] || continue
    sum=$(git cat-file blob "$blob" | sha256sum | cut -d' ' -f1)
    echo "    {\"${path#data/}\", \"$sum\"},"
  done <<<"$versions" | sort
  echo '}};'
  echo '} // namespace'
  echo
  echo 'std::span<const ShippedVersion> EarlierShippedVersions() { return Versions; }'
  echo
  echo '} // namespace shared'
} >"$out"
echo "$out: $(printf '%s\n' "$versions" | grep -c .) versions"
