#!/usr/bin/env bash
# Renders the page's icons from art/icon (needs rsvg-convert, Debian's librsvg2-bin).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/app/web/page/icons"
mkdir -p "$out"
for size in 32 180 192 512; do
  rsvg-convert -w "$size" -h "$size" "$root/art/icon/icon.svg" -o "$out/icon-$size.png"
done
rsvg-convert -w 512 -h 512 "$root/art/icon/icon-maskable.svg" -o "$out/icon-maskable-512.png"
