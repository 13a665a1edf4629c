#!/usr/bin/env bash
# Builds the page (the web libraries come from their cache, built once) and serves it as a CDN
# would: the build's FILE.br or FILE.gz with Content-Encoding where the browser takes them, and the
# wasm as application/wasm (docs/WEB-HOSTING.md: the same on a host of your own).
#   scripts/run-web.sh                 http://127.0.0.1:8000/
#   scripts/run-web.sh --host 0.0.0.0  reachable from a phone on the same network
#   scripts/run-web.sh --port 8080
#   scripts/run-web.sh --max-age 3600  lets the browser keep files an hour unasked, as many hosts do
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web
exec node scripts/serve-web.mjs build/web/dist "$@"
