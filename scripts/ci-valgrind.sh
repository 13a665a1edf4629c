#!/usr/bin/env bash
# Plays a short headless moves game under valgrind (the dev build's program) and fails on any
# memory error or definitely lost block.
#   scripts/ci-valgrind.sh [PROGRAM]
set -euo pipefail
cd "$(dirname "$0")/.."
program="${1:-build/dev/app/tallowbrine}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cat >"$scratch/moves.txt" <<'SCRIPT'
set tutorial_completed true
wait 2
press moves
wait 1.5
drag 290 267.5 400 604.3 0.4
wait 1
tap 400 974.3
wait 0.5
capture moves.png
dump moves.json
store store.json
SCRIPT

program=$(realpath "$program")
cd "$scratch"
valgrind --leak-check=full --errors-for-leak-kinds=definite --error-exitcode=9 --log-file=valgrind.log \
  "$program" --headless --data-dir data --seed 3 --script moves.txt >/dev/null 2>program.log || {
  status=$?
  echo "ci-valgrind: failed (exit $status)"
  cat valgrind.log program.log
  exit 1
}
grep -E "definitely lost|ERROR SUMMARY" valgrind.log | sed 's/^==[0-9]*== */ci-valgrind: /'
