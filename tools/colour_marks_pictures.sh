#!/usr/bin/env bash
# A board with all seven stick colours and the colour marks on, captured headless, and the same
# picture as seen with protanopia, deuteranopia and tritanopia, into docs/pictures/.
#   tools/colour_marks_pictures.sh [PROGRAM]     (default build/dev/app/tallowbrine)
# Needs python3-numpy and python3-pil (scripts/install-deps.sh all).
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/dev/app/tallowbrine}
out=docs/pictures
work=$(mktemp -d "${TMPDIR:-/tmp}/tallowbrine-marks.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# Every colour on the board, at every angle, and both offered pieces.
cat >"$work/board.txt" <<SCRIPT
set tutorial_completed true
set colour_marks true
set endless_progress "{\"cells\":[[{\"a\":0,\"c\":0},{\"a\":2,\"c\":1}],[{\"a\":1,\"c\":2},{\"a\":3,\"c\":3}],[{\"a\":0,\"c\":4},{\"a\":1,\"c\":5}],[{\"a\":2,\"c\":6},{\"a\":3,\"c\":0}],[{\"a\":0,\"c\":1},{\"a\":1,\"c\":3}],[{\"a\":2,\"c\":5}],[{\"a\":3,\"c\":6},{\"a\":0,\"c\":2}],[{\"a\":1,\"c\":4}],[]],\"options\":[[{\"a\":0,\"c\":0},{\"a\":2,\"c\":3}],[{\"a\":1,\"c\":6},{\"a\":3,\"c\":1}]]}"
wait 1
press infinite
wait 2
capture $work/board.png
SCRIPT
env -u TALLOWBRINE_ASSETS SDL_AUDIODRIVER=dummy "$program" --headless --size 720x1280 --data-dir "$work/data" \
  --script "$work/board.txt" 2>/dev/null
cp "$work/board.png" "$out/colour-marks.png"
tools/cvd_simulate.py "$out/colour-marks.png" "$out/colour-marks"
echo "colour_marks_pictures: $out/colour-marks{,-protanopia,-deuteranopia,-tritanopia,-all}.png"
