#!/usr/bin/env bash
# The leaderboard panel's pictures for the README, at the phone's and the tablet's sizes, against
# a scores service of its own on loopback that a few named bot players have filled (its clock
# runs fast, so their timed games need not wait for the wall clock)
# (docs/pictures/leaderboard-phone.png, leaderboard-tablet.png).
#   tools/leaderboard_pictures.sh [BUILD]      (default build/dev; the dev preset built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
out=docs/pictures
work=$(mktemp -d "${TMPDIR:-/tmp}/tallowbrine-leaderboard.XXXXXX")
service_pid=
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/server/tallowbrine-scores" --db "$work/scores.sqlite" --listen 127.0.0.1:0 --test-clock-rate 1000 >"$work/service.out" 2>"$work/service.log" &
service_pid=$!
for _ in $(seq 50); do grep -q 'listening on' "$work/service.out" 2>/dev/null && break; sleep 0.1; done
url="http://$(grep -o 'listening on 127.0.0.1:[0-9]*' "$work/service.out" | cut -d' ' -f3)"
"$build/tools/demo_players/demo_players" "$url" 8 >/dev/null

# This device's player: one moves game of its own, renamed in the panel, which is then captured.
cat >"$work/player.txt" <<SCRIPT
set tutorial_completed true
wait 1
scores-sync
press moves
wait 0.5
drag 290 267.5 180 604.2 0.3
wait 1.5
drag 510 267.5 400 604.2 0.3
wait 1.5
key back
wait 0.5
press yes
wait 1.5
scores-sync
press leaderboard
scores-sync
wait 0.3
press leaderboard_rename
type escape
SCRIPT
cp "$work/player.txt" "$work/phone.txt"
cat >>"$work/phone.txt" <<SCRIPT
press leaderboard_rename
$(for _ in $(seq 11); do echo "type backspace"; done)
type "Wren"
type enter
scores-sync
wait 0.5
capture $work/leaderboard-phone.png
SCRIPT
run() { env -u TALLOWBRINE_ASSETS SDL_AUDIODRIVER=dummy "$build/app/tallowbrine" --headless --mute --no-ads --scores "$url" "$@" 2>/dev/null; }
run --size 720x1280 --data-dir "$work/data" --script "$work/phone.txt"
# The same player on a tablet's frame (a data folder is one device: the same store).
cat >"$work/tablet.txt" <<SCRIPT
set tutorial_completed true
wait 1
scores-sync
press leaderboard
scores-sync
wait 0.5
capture $work/leaderboard-tablet.png
SCRIPT
run --size 1536x2048 --data-dir "$work/data" --script "$work/tablet.txt"
install -m 644 "$work/leaderboard-phone.png" "$out/leaderboard-phone.png"
install -m 644 "$work/leaderboard-tablet.png" "$out/leaderboard-tablet.png"
echo "leaderboard_pictures: $out/leaderboard-{phone,tablet}.png"
