#!/usr/bin/env bash
# Renders the page's icons from art/icon (needs rsvg-convert, Debian's librsvg2-bin).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/app/web/page/icons"
mkdir -p "$out"
for size in 32 192 512; do
  rsvg-convert -w "$size" -h "$size" "$root/art/icon/icon.svg" -o "$out/icon-$size.png"
done
# iOS fills an icon's transparent corners with black and rounds the corners itself: square, opaque.
rsvg-convert -w 180 -h 180 -b '#f0e4ca' "$root/art/icon/icon-apple.svg" -o "$out/icon-180.png"
rsvg-convert -w 512 -h 512 "$root/art/icon/icon-maskable.svg" -o "$out/icon-maskable-512.png"
