#!/usr/bin/env bash
# Installs what is missing, builds the program, and runs its main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
echo "Built build/korvalo"
