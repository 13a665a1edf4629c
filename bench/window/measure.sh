#!/bin/sh
# The windowed game's CPU while nothing moves (home, then a moves game), CPU during four-line
# clears, and memory after five rounds of them, on each backend. Each figure runs the real
# program under its own Xvfb with a script; CPU is user + system time read from /proc.
#   bench/window/measure.sh BUILD_DIR      e.g. bench/window/measure.sh build/bench
set -u
build=${1:?build directory}
here=$(cd "$(dirname "$0")" && pwd)
game="$build/app/tallowbrine"
xvfb="-screen 0 1280x1400x24"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ticks=$(getconf CLK_TCK)

cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# The game started with this run's data folder (other runs of this script may be going on).
game_pid() {
    pid=$(pgrep -n -f -- "^$game .*--data-dir $work/$1 ")
    if [ -z "$pid" ]; then
        echo "the game did not start or ended early (try: $game --size 720x1280 --data-dir /tmp/x --script ...)" >&2
        exit 1
    fi
    echo "$pid"
}
# CPU-seconds a second of PID over SECONDS.
rate() {
    a=$(cpu "$1"); sleep "$2"; b=$(cpu "$1")
    echo "$a $b $2 $ticks" | awk '{printf "%.3f", ($2 - $1) / $4 / $3}'
}

still() {
    cat > "$work/still.txt" <<SCRIPT
set tutorial_completed true
wait 14
press moves
wait 14
SCRIPT
    rm -rf "$work/data-still"
    TALLOWBRINE_RENDERER=$1 xvfb-run -a -s "$xvfb" "$game" --size 720x1280 --mute --no-ads \
        --data-dir "$work/data-still" --script "$work/still.txt" 2>/dev/null &
    sleep 4; pid=$(game_pid data-still) || exit 1
    home=$(rate "$pid" 8)
    sleep 6; play=$(rate "$pid" 8)
    wait
    echo "  $1: still home $home CPU-s/s, still play $play CPU-s/s"
}

clears() {
    {
        echo "set tutorial_completed true"; echo "wait 2"
        for round in 1 2 3 4 5; do
            cat "$here/four_line_board.txt"
            echo "press infinite"; echo "wait 1.5"
            echo "drag 290 267.5 400 604.3 0.4"; echo "wait 2"; echo "press back"; echo "wait 1.5"
        done
        echo "wait 30"
    } > "$work/clears.txt"
    rm -rf "$work/data-clears"
    TALLOWBRINE_RENDERER=$1 xvfb-run -a -s "$xvfb" "$game" --size 720x1280 --mute --no-ads \
        --data-dir "$work/data-clears" --script "$work/clears.txt" 2>/dev/null &
    sleep 1.5; pid=$(game_pid data-clears) || exit 1
    # Round one's clear runs from about 4.3 s after launch for 2 s.
    sleep 3; clearing=$(rate "$pid" 2)
    sleep 35
    rss=$(awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status")
    wait
    echo "  $1: during a four-line clear $clearing CPU-s/s, after five rounds $rss MiB RSS"
}

for renderer in gles sdl; do
    still "$renderer"
    clears "$renderer"
done
