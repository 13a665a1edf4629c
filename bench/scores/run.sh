#!/usr/bin/env bash
# The scores service at 1,000,000 stored games, on SQLite and on PostgreSQL: board reads (top and
# around a player) p50/p99, verified submissions a second with 1 and 4 service processes, and a
# kill -9 of a process under load that must lose no game it answered 200. Every load is a fixed
# number of clients on loopback for a fixed time. Prints the figures and the stores' sizes.
#   bench/scores/run.sh [GAMES] [SECONDS]        (defaults 1000000 and 10; build the bench preset first)
# As root, PostgreSQL runs as nobody (initdb refuses root).
set -euo pipefail
cd "$(dirname "$0")/../.."
games="${1:-1000000}"
seconds="${2:-10}"
bin=build/bench/bench/scores/scores_bench
service=build/bench/server/tallowbrine-scores
pgbin=/usr/lib/postgresql/15/bin
[ -x "$bin" ] && [ -x "$service" ] || { echo "build the bench preset first" >&2; exit 2; }

work=$(mktemp -d /tmp/tallowbrine-scores-bench.XXXXXX)
pids=()
as=()
if [ "$(id -u)" -eq 0 ]; then chown nobody:nogroup "$work"; as=(runuser -u nobody --); fi
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  "${as[@]}" "$pgbin/pg_ctl" -D "$work/pg" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# Starts one service process; sets $port.
start_service() {  # DB
  local out="$work/service.$RANDOM"
  "$service" --db "$1" --listen 127.0.0.1:0 --threads 4 --limit-address 0 --limit-player 0 \
    >"$out.out" 2>"$out.log" &
  pids+=($!)
  last_pid=$!
  for _ in $(seq 300); do grep -q '^listening on ' "$out.out" 2>/dev/null && break; sleep 0.1; done
  port=$(sed -n 's/^listening on 127.0.0.1://p' "$out.out")
  [ -n "$port" ] || { cat "$out.log"; echo "the service did not start" >&2; exit 1; }
}

stop_services() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  pids=()
}

load() {  # KIND CLIENTS TARGETS...
  local kind=$1 clients=$2; shift 2
  local args=()
  for t in "$@"; do args+=(--target "127.0.0.1:$t"); done
  "$bin" load --kind "$kind" --clients "$clients" --seconds "$seconds" --players 100000 "${args[@]}" \
    ${acked:+--acked "$acked"}
}

echo "== PostgreSQL 15 in $work/pg"
pgport=$(free_port)
"${as[@]}" "$pgbin/initdb" -D "$work/pg" -U tallowbrine --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
"${as[@]}" "$pgbin/pg_ctl" -D "$work/pg" -l "$work/pg.log" -w -o "-c listen_addresses=127.0.0.1 -c port=$pgport -k $work -c max_connections=200 -c shared_buffers=256MB" start >/dev/null
"${as[@]}" "$pgbin/psql" -h 127.0.0.1 -p "$pgport" -U tallowbrine -d postgres -qc "CREATE DATABASE scores" >/dev/null
pgurl="postgresql://tallowbrine@127.0.0.1:$pgport/scores"
sqlite="$work/scores.sqlite"

for store in sqlite postgresql; do
  if [ $store = sqlite ]; then db=$sqlite; else db=$pgurl; fi
  echo "== $store: fill"
  "$bin" fill --db "$db" --games "$games" --players 100000
  if [ $store = sqlite ]; then
    echo "$store size: $(du -b "$sqlite" | cut -f1) bytes ($(du -h "$sqlite" | cut -f1))"
  else
    size=$("$pgbin/psql" -h 127.0.0.1 -p "$pgport" -U tallowbrine -d scores -Atc "SELECT pg_database_size('scores')")
    echo "$store size: $size bytes ($(numfmt --to=iec "$size"))"
  fi
  acked=""
  start_service "$db"
  one=$port
  echo "== $store, 1 process: board reads (16 clients)"
  load top 16 "$one"
  load around 16 "$one"
  echo "== $store, 1 process: verified submissions (16 clients)"
  load submit 16 "$one"
  stop_services
  if [ $store = postgresql ]; then
    ports=()
    for _ in 1 2 3 4; do start_service "$db"; ports+=("$port"); done
    echo "== $store, 4 processes: board reads and verified submissions (32 clients)"
    load around 32 "${ports[@]}"
    load submit 32 "${ports[@]}"
    stop_services
  fi

  echo "== $store: kill -9 of one of two processes under a submission load"
  start_service "$db"; first=$port; victim=$last_pid
  start_service "$db"; second=$port
  acked="$work/acked.$store"
  : >"$acked"
  load submit 16 "$first" "$second" &
  loader=$!
  sleep "$(awk "BEGIN{print $seconds/2}")"
  kill -9 "$victim"
  echo "killed process $victim"
  wait "$loader"
  stop_services
  "$bin" check --db "$db" --acked "$acked"
done
