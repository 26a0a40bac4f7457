#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (Debian 12), using sudo when not
# root. Only missing packages are installed; with --all every package is installed (one
# apt-get update, then apt-get install -y), as the CI does; --list prints the packages.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-charts-dev libsqlite3-dev
          libgtest-dev libgmock-dev libbenchmark-dev libexpected-dev xvfb xauth)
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
if [ ${#wanted[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${wanted[@]}"
fi
