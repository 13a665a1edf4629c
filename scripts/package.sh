#!/usr/bin/env bash
# Builds the release preset and the two .debs, the game and the scores service (dependencies from
# dpkg-shlibdeps); prints their paths.
#   scripts/package.sh            then: apt install ./build/release/tallowbrine_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake --preset release
cmake --build --preset release
(cd build/release && cpack -G DEB >/dev/null)
ls "$PWD"/build/release/tallowbrine_*.deb "$PWD"/build/release/tallowbrine-scores_*.deb
