#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzzer for SECONDS (default 20) on its committed corpus,
# all at once. New inputs go to a scratch corpus, so the committed seeds stay small; a fuzzer
# that finds a crash fails the run and leaves the input under build/fuzz/findings/.
#   scripts/ci-fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"

cmake --preset fuzz
cmake --build --preset fuzz

bin=build/fuzz/fuzz
work=build/fuzz/run
findings=build/fuzz/findings
rm -rf "$work"
mkdir -p "$work" "$findings"

# name  dictionary  longest input (the saved-game reader refuses texts past 64 KiB)
fuzzers=(
  "frame_list  plist.dict   16384"
  "particle    plist.dict   16384"
  "script      script.dict  16384"
  "store       -            16384"
  "saved_game  -            70000"
  "image_header -           4096"
  "record      record.dict  65536"
  "scores_request -         70000"
)

pids=()
names=()
for entry in "${fuzzers[@]}"; do
  read -r name dict maxlen <<<"$entry"
  args=(-max_total_time="$seconds" -max_len="$maxlen" -timeout=10 -print_final_stats=1
        -artifact_prefix="$findings/$name-")
  [ "$dict" != "-" ] && args+=(-dict="fuzz/$dict")
  mkdir -p "$work/$name"
  "$bin/${name}_fuzzer" "${args[@]}" "$work/$name" "fuzz/corpus/$name" >"$work/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
  name="${names[$i]}"
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name.log" | grep -o '[0-9]*$' || true)
    echo "ci-fuzz: $name: ${runs:-?} runs, nothing found"
  else
    failed=1
    echo "ci-fuzz: $name FOUND A PROBLEM; input kept in $findings/"
    tail -n 40 "$work/$name.log"
  fi
done
exit "$failed"
