#!/usr/bin/env bash
# Installs the test set, builds the dev preset and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake --preset dev
cmake --build --preset dev
ctest --preset dev
