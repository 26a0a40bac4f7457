#!/usr/bin/env bash
# InstallAfterRootInstallTest.sh BUILD SOURCE SITECHECK: the install test after the README's
# `sudo cmake --install build`, which leaves the file list of that install in the build folder,
# root's. Run by the clone's owner, who may not write that list, the install test must still
# pass and leave the list as root's install wrote it.
set -uo pipefail
build=$1
source=$2
sitecheck=$3
here=$(cd "$(dirname "$0")" && pwd)
manifest="$build/install_manifest.txt"
saved=$(mktemp)
had=0
if [ -e "$manifest" ]; then
  cp -p "$manifest" "$saved"
  had=1
fi
restore() {
  rm -f "$manifest"
  if [ "$had" -eq 1 ]; then
    cp -p "$saved" "$manifest"
  fi
  rm -f "$saved"
}
trap restore EXIT

rm -f "$manifest"
printf '/usr/local/bin/korvalo\n' >"$manifest"
if [ "$(id -u)" -eq 0 ]; then
  # Root installed; the clone's owner is an account without privileges.
  chown 0:0 "$manifest"
  chmod 644 "$manifest"
  runner=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/)
else
  # A list this user may not write, as root's is to the clone's owner.
  chmod 444 "$manifest"
  runner=()
fi
before=$(stat -c '%i %s %Y %U %a' "$manifest"; cksum <"$manifest")
"${runner[@]}" bash "$here/InstallTest.sh" "$build" "$source" "$sitecheck"
status=$?
after=$(stat -c '%i %s %Y %U %a' "$manifest"; cksum <"$manifest")
if [ "$status" -ne 0 ]; then
  echo "FAIL: the install test failed after a root install (exit status $status)"
  exit 1
fi
if [ "$before" != "$after" ]; then
  echo "FAIL: the install test changed root's $manifest"
  exit 1
fi
echo "The install test passed after a root install and left its file list alone."
