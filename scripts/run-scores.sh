#!/usr/bin/env bash
# Builds the scores service (release) and starts it with a SQLite store on 127.0.0.1:8080.
#   scripts/run-scores.sh [OPTIONS...]      options go to tallowbrine-scores (see --help)
# The store defaults to $XDG_DATA_HOME/tallowbrine-scores/scores.sqlite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake --preset release >/dev/null
cmake --build --preset release --target tallowbrine-scores
state="${XDG_DATA_HOME:-$HOME/.local/share}/tallowbrine-scores"
mkdir -p "$state"
chmod 700 "$state"
exec build/release/server/tallowbrine-scores --db "$state/scores.sqlite" --listen 127.0.0.1:8080 "$@"
