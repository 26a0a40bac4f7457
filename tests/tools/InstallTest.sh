#!/usr/bin/env bash
# InstallTest.sh BUILD SOURCE SITECHECK: installs the build into a scratch prefix, moves the
# installed tree elsewhere and runs the example there as cron would: no display, no
# KORVALO_DATA_DIR, another working folder, and the clone out of sight (a private mount hides it
# where the system allows one). The installed program must find everything it ships in its own
# prefix and publish the example site whole.
set -uo pipefail
build=$1
source=$2
sitecheck=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
escape() { printf '%s' "$1" | sed -e 's/[\\|&]/\\&/g'; }

# cmake --install writes its list of files into the build folder, where the list of a real install
# lies (what the README's removal reads; root's, after a root install, which this user may not
# write). The install here runs the build's install script with that list going into the scratch
# folder instead, so the build folder's list is neither needed nor touched.
manifest="$build/install_manifest.txt"
manifest_before=$(stat -c '%i %s %Y %U %a' "$manifest" 2>/dev/null; cksum 2>/dev/null <"$manifest")
install_script="$scratch/cmake_install.cmake"
sed -e "s|file(WRITE \"$(escape "$build")/|file(WRITE \"$(escape "$scratch")/|" "$build/cmake_install.cmake" >"$install_script"
if grep -qF "file(WRITE \"$build/" "$install_script" || ! grep -qF "file(WRITE \"$scratch/" "$install_script"; then
  echo "FAIL: the build's install script writes its file list otherwise than this test knows"
  exit 1
fi

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Installed under a umask that keeps others out, as root's often is: the program runs under other
# accounts (a game server's), which must still read and run all of it.
prefix="$scratch/first/opt/korvalo"
if ! out=$( (umask 077 && cmake -DCMAKE_INSTALL_PREFIX="$prefix" -P "$install_script") 2>&1); then
  echo "$out"
  echo "FAIL: cmake --install failed"
  exit 1
fi
[ -x "$prefix/bin/korvalo" ] || fail "no program in $prefix/bin"
cmp -s "$source/docs/autoexec.md" "$prefix/share/doc/korvalo/autoexec.md" ||
  fail "the autoexec guide is not installed as $prefix/share/doc/korvalo/autoexec.md"
if ! diff -r "$source/data" "$prefix/share/korvalo" >"$scratch/diff.txt"; then
  fail "the installed shipped files differ from data/:"
  cat "$scratch/diff.txt"
fi
closed=$(find "$scratch/first" \( -type d ! -perm -555 \) -o \( -type f ! -perm -444 \))
[ -z "$closed" ] || fail "installed but closed to others: $closed"
[ "$failures" -eq 0 ] || exit 1
manifest_after=$(stat -c '%i %s %Y %U %a' "$manifest" 2>/dev/null; cksum 2>/dev/null <"$manifest")
[ "$manifest_before" = "$manifest_after" ] || fail "the install changed $manifest"

# The installed tree moved as a whole: the program finds its files beside itself, not where it was
# installed. A mark in the installed style sheet tells its copy from the clone's.
moved="$scratch/elsewhere/korvalo"
mkdir -p "$(dirname "$moved")"
mv "$prefix" "$moved"
rm -rf "$scratch/first"
mark="/* installed copy $$ */"
echo "$mark" >>"$moved/share/korvalo/templates/korvalo.css"

run="$scratch/run"
mkdir -p "$run/site" "$run/home" "$run/cwd"
cp -r "$source/examples" "$run/examples"
sed -e "s|@EXAMPLES@|$(escape "$run/examples")|g" -e "s|@SITE@|$(escape "$run/site/")|g" \
  "$source/examples/example.kvc" >"$run/example.kvc"

program=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u KORVALO_DATA_DIR
  KORVALO_HOME="$run/home" XDG_RUNTIME_DIR="$scratch" "$moved/bin/korvalo" "$run/example.kvc")
cd "$run/cwd" || exit 1
# A private mount namespace: of a user namespace of one's own, else root's.
private=()
if unshare -rm true 2>/dev/null; then
  private=(unshare -rm)
elif [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  private=(unshare -m)
fi
if [ ${#private[@]} -gt 0 ]; then
  # The clone's folder is covered by an empty one for the program alone.
  "${private[@]}" sh -c 'mount -t tmpfs none "$0" && exec "$@"' "$source" "${program[@]}" \
    >"$run/stdout.txt" 2>"$run/stderr.txt"
else
  echo "note: no private mount here; the clone stays in sight and only the mark shows where the files came from"
  "${program[@]}" >"$run/stdout.txt" 2>"$run/stderr.txt"
fi
status=$?

[ "$status" -eq 0 ] || fail "the example run ended with exit status $status"
[ ! -s "$run/stderr.txt" ] || fail "the example run wrote to standard error: $(cat "$run/stderr.txt")"
grep -q '^Summary: ' "$run/stdout.txt" || fail "no summary on standard output: $(cat "$run/stdout.txt")"
grep -qF "$mark" "$run/home/templates/korvalo.css" ||
  fail "the program folder's style sheet is not the installed one"
for file in $(cd "$moved/share/korvalo" && find . -type f ! -name korvalo.css); do
  cmp -s "$moved/share/korvalo/$file" "$run/home/$file" || fail "$file was not copied into the program folder"
done
# The template site whole: its frame from the templates, every local link and image resolved.
[ -f "$run/site/indmain.html" ] || fail "no indmain.html in the site"
grep -qi '<html' "$run/site/indmain.html" || fail "indmain.html has no page head: $(head -c 200 "$run/site/indmain.html")"
grep -qi 'korvalo.css' "$run/site/indmain.html" || fail "indmain.html names no style sheet"
"$sitecheck" "$run/site" >"$run/sitecheck.txt" || fail "the site has broken links: $(cat "$run/sitecheck.txt")"
[ -n "$(find "$run/site" -iname '*.png')" ] || fail "the site has no graph images"
grep -qF "$mark" "$run/site/korvalo.css" || fail "the site's style sheet is not the installed one"

if [ "$failures" -ne 0 ]; then
  echo "--- standard output of the run:"
  cat "$run/stdout.txt"
  exit 1
fi

# A user's own install (--prefix ~/.local) puts the shipped files into ~/.local/share/korvalo, which
# is also that user's program folder: the install brought every file there, so a run (and every
# start of the windows, where the same text is a box) has nothing to say about them.
user="$scratch/user"
mkdir -p "$user/cwd"
if ! out=$( (umask 077 && cmake -DCMAKE_INSTALL_PREFIX="$user/.local" -P "$install_script") 2>&1); then
  echo "$out"
  echo "FAIL: cmake --install into $user/.local failed"
  exit 1
fi
own=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u KORVALO_DATA_DIR -u KORVALO_HOME -u XDG_DATA_HOME
  HOME="$user" XDG_RUNTIME_DIR="$scratch" "$user/.local/bin/korvalo" "$run/example.kvc")
cd "$user/cwd" || exit 1
if [ ${#private[@]} -gt 0 ]; then
  "${private[@]}" sh -c 'mount -t tmpfs none "$0" && exec "$@"' "$source" "${own[@]}" \
    >"$run/own-stdout.txt" 2>"$run/own-stderr.txt"
  status=$?
  [ "$status" -eq 0 ] || fail "the run of a ~/.local install ended with exit status $status"
  [ ! -s "$run/own-stderr.txt" ] || fail "the run of a ~/.local install wrote to standard error: $(cat "$run/own-stderr.txt")"
  grep -q '^Summary: ' "$run/own-stdout.txt" || fail "no summary from the run of a ~/.local install"
  ! grep -qF 'found none of the data files' "$run/own-stdout.txt" ||
    fail "the run of a ~/.local install says its shipped files are missing: $(cat "$run/own-stdout.txt")"
else
  echo "note: no private mount here; a ~/.local install is not tried without its clone"
fi
[ "$failures" -eq 0 ] || exit 1
echo "The installed program published the example site without its clone."
