#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (Debian 12), using sudo when not
# root. Only missing packages are installed; with --all every package is installed (one
# apt-get update, then apt-get install -y), as the CI does; --list prints the packages.
# Then it generates the German locale de_DE.UTF-8 the page tests run under, when missing.
set -euo pipefail
# libqt6opengl6-dev is only recommended by qt6-base-dev, and recommends are not installed, but Qt
# Charts cannot be found without it. clang and libclang-rt-14-dev (libFuzzer) build the fuzz targets
# of tools/fuzz.sh; lld links faster than the default linker.
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6opengl6-dev qt6-charts-dev libsqlite3-dev
          libgtest-dev libgmock-dev libbenchmark-dev libexpected-dev xvfb xauth locales
          clang-format fonts-dejavu-core clang libclang-rt-14-dev lld)
if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
wanted=()
if [ "${1:-}" = "--all" ]; then
  wanted=("${packages[@]}")
else
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || wanted+=("$p")
  done
fi
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ ${#wanted[@]} -gt 0 ]; then
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${wanted[@]}"
fi

# The German locale: listed in /etc/locale.gen (so a later locale-gen keeps it) and generated
# alone (the locales already there stay as they are).
if ! locale -a 2>/dev/null | grep -qixE 'de_DE\.utf-?8'; then
  if grep -qE '^#[[:space:]]*de_DE\.UTF-8[[:space:]]+UTF-8' /etc/locale.gen 2>/dev/null; then
    $sudo sed -i -E 's/^#[[:space:]]*(de_DE\.UTF-8[[:space:]]+UTF-8)/\1/' /etc/locale.gen
  elif ! grep -qE '^de_DE\.UTF-8[[:space:]]+UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  fi
  $sudo locale-gen --keep-existing
  locale -a 2>/dev/null | grep -qixE 'de_DE\.utf-?8' || { echo "de_DE.UTF-8 could not be generated" >&2; exit 1; }
fi
