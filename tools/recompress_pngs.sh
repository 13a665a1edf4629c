#!/usr/bin/env bash
# Recompresses PNGs losslessly with zopflipng: the same pixels, fewer bytes (the atlas is a quarter
# smaller). A file is kept as it is unless the result is smaller and has the same colour type and
# depth, so every decoder gives the game the same surface as before.
#
#   tools/recompress_pngs.sh FILE.png...
set -euo pipefail
command -v zopflipng >/dev/null || { echo "recompress_pngs: zopflipng is not installed (apt-get install zopfli)" >&2; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tallowbrine-png.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
for png in "$@"; do
    # No --lossy_* option: transparent pixels keep their colour too.
    zopflipng -m -y "$png" "$tmp/out.png" >/dev/null
    if [[ $(stat -c %s "$tmp/out.png") -lt $(stat -c %s "$png") &&
          $(od -An -tx1 -j24 -N2 "$tmp/out.png") == $(od -An -tx1 -j24 -N2 "$png") ]]; then
        cp "$tmp/out.png" "$png"
    fi
done
