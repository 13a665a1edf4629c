#!/usr/bin/env bash
# The README's pictures, made by the program's own headless capture into docs/pictures/: the
# home screen, a game in progress, a clear in flight, the game-over popup, the store and the
# settings.
#   tools/readme_pictures.sh [PROGRAM]     (default build/dev/app/tallowbrine)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/dev/app/tallowbrine}
out=docs/pictures
work=$(mktemp -d "${TMPDIR:-/tmp}/tallowbrine-pictures.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# A game under way: one stick short of a row of leaf green (rows are the sideways sticks), with a piece ready to finish it.
board='{\"cells\":[[{\"a\":2,\"c\":0},{\"a\":0,\"c\":3}],[{\"a\":2,\"c\":0},{\"a\":1,\"c\":2}],[{\"a\":3,\"c\":1}],[{\"a\":2,\"c\":3},{\"a\":1,\"c\":1}],[{\"a\":3,\"c\":2}],[],[{\"a\":1,\"c\":3}],[],[{\"a\":2,\"c\":2},{\"a\":0,\"c\":1}]],\"options\":[[{\"a\":2,\"c\":0},{\"a\":1,\"c\":1}],[{\"a\":2,\"c\":2},{\"a\":3,\"c\":3}]]}'

cat >"$work/pictures.txt" <<SCRIPT
set tutorial_completed true
wait 1.5
capture $work/home.png
press store
wait 1
capture $work/store.png
key back
wait 1
press settings
wait 1
capture $work/settings.png
key back
wait 1
set endless_progress "$board"
press infinite
wait 1.5
capture $work/game.png
# The piece of slot 0 onto the top-right cell (a lifted piece rides 150 above the finger).
drag 290 267.5 620 824.2 0.4
wait 0.25
capture $work/clear.png
wait 2
key back
wait 1.5
press timed
wait 152
capture $work/game-over.png
SCRIPT
env -u TALLOWBRINE_ASSETS SDL_AUDIODRIVER=dummy "$program" --headless --size 720x1280 --seed 7 \
  --data-dir "$work/data" --script "$work/pictures.txt" 2>/dev/null
for name in home store settings game clear game-over; do
  install -m 644 "$work/$name.png" "$out/$name.png"
done
echo "readme_pictures: $out/{home,game,clear,game-over,store,settings}.png"
