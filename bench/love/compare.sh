#!/bin/sh
# Our sprite_throughput (on our GLES 2 backend, and on SDL's renderer) and the LOVE program on the
# same scene, alternately, each in its own Xvfb.
#   bench/love/compare.sh BUILD_DIR [ROUNDS] [-- ARGS...]   e.g. compare.sh build/bench 3 -- --frame dot.png
set -u
build=${1:?build directory}
rounds=${2:-3}
shift 2 2>/dev/null || shift $#
[ "${1:-}" = "--" ] && shift
here=$(dirname "$0")
xvfb="-screen 0 1280x1400x24"
i=1
while [ "$i" -le "$rounds" ]; do
    echo "round $i"
    printf '  ours, GLES 2: '; TALLOWBRINE_RENDERER=gles xvfb-run -a -s "$xvfb" "$build/bench/sprite_throughput" "$@" 2>/dev/null | tr '\n' ' '; echo
    printf '  ours, SDL renderer: '; TALLOWBRINE_RENDERER=sdl xvfb-run -a -s "$xvfb" "$build/bench/sprite_throughput" "$@" 2>/dev/null | tr '\n' ' '; echo
    printf '  LOVE: '; xvfb-run -a -s "$xvfb" love "$here" "$@" 2>/dev/null | tr '\n' ' '; echo
    i=$((i + 1))
done
