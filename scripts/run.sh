#!/usr/bin/env bash
# Installs the build set (no test tools), builds the release preset and starts the game in a window.
# Extra arguments go to the game (e.g. --size 720x1280, --headless --script FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake --preset release
cmake --build --preset release
exec build/release/app/tallowbrine --assets assets "$@"
