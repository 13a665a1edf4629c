#!/usr/bin/env bash
# Opens and closes the program's window COUNT times in a row on one Xvfb server, each launch
# right after the last one closed; fails if any launch does not open its window.
#   relaunch.sh PROGRAM COUNT
set -uo pipefail
program=$1
count=$2
if ! command -v xvfb-run >/dev/null; then
  echo "relaunch: xvfb-run is not installed"
  exit 77
fi
if [ -z "${RELAUNCH_INSIDE_XVFB:-}" ]; then
  RELAUNCH_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1400x24" "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tallowbrine-relaunch.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'wait 0.1\n' >"$work/close.txt"
failed=0
retried=0
for i in $(seq 1 "$count"); do
  if ! env -u SDL_VIDEODRIVER -u TALLOWBRINE_ASSETS SDL_AUDIODRIVER=dummy "$program" --size 180x320 \
       --data-dir "$work/data" --script "$work/close.txt" >"$work/run.log" 2>&1; then
    failed=$((failed + 1))
    echo "relaunch: launch $i did not open the window:"
    cat "$work/run.log"
  fi
  if grep -q "video driver started on try" "$work/run.log"; then retried=$((retried + 1)); fi
done
echo "relaunch: $((count - failed)) of $count launches opened the window ($retried needed another try)"
[ "$failed" -eq 0 ]
