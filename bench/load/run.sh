#!/usr/bin/env bash
# The backend's load benchmark in one run: builds the optimised load targets, serves seeded
# boards of 10,000 and 1,000,000 players from load-server, drives them with wrk, measures the
# in-process rank read at both sizes, runs redis-benchmark on the same machine for reference,
# and prints a summary against the targets. Needs wrk and Redis, which it installs with apt-get
# when they are missing; the normal build and the tests need neither.
#
# Settings (environment): BUILD_DIR, SERVER_THREADS, DURATION (seconds per wrk load), TICKETS,
# LARGE (the large board's player count), SMALL.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
HERE=$ROOT/bench/load
BUILD_DIR=${BUILD_DIR:-$ROOT/build/load-bench}
DURATION=${DURATION:-15}
TICKETS=${TICKETS:-10000}
SMALL=${SMALL:-10000}
LARGE=${LARGE:-1000000}
CONNECTIONS=256
NPROC=$(nproc)
SERVER_THREADS=${SERVER_THREADS:-$((NPROC > 3 ? NPROC / 2 : 1))}

say() { printf '\n== %s\n' "$*"; }

# --- tools ------------------------------------------------------------------------------------
missing=()
command -v wrk > /dev/null || missing+=(wrk)
command -v redis-server > /dev/null || missing+=(redis-server)
command -v redis-benchmark > /dev/null || missing+=(redis-tools)
if ((${#missing[@]})); then
  say "installing ${missing[*]}"
  SUDO=""
  [[ $(id -u) -eq 0 ]] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" > /dev/null
fi

# --- build ------------------------------------------------------------------------------------
# The release preset's settings, in a build dir of our own so no other build is disturbed.
say "building load-server and rank_bench in $BUILD_DIR"
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNEXTCARD_BUILD_TESTS=OFF > /dev/null
cmake --build "$BUILD_DIR" --target load-server rank_bench -- -j"$NPROC" | tail -1
LOAD_SERVER=$BUILD_DIR/bench/load/load-server
RANK_BENCH=$BUILD_DIR/bench/ranks/rank_bench

# --- cores ------------------------------------------------------------------------------------
# The server (its request threads and the store's writer) and the load generators get cores of
# their own, so neither steals the other's time.
if ((NPROC >= 4)); then
  SERVER_CPUS="0-$SERVER_THREADS"
  CLIENT_CPUS="$((SERVER_THREADS + 1))-$((NPROC - 1))"
  WRK_THREADS=$((NPROC - SERVER_THREADS - 1))
  # taskset runs the program in its own process, so $! of a background run is the program.
  PIN_SERVER=(taskset -c "$SERVER_CPUS")
  PIN_CLIENT=(taskset -c "$CLIENT_CPUS")
else
  WRK_THREADS=2
  PIN_SERVER=()
  PIN_CLIENT=()
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/nextcard-load.XXXXXX")
SERVER_PID=""
REDIS_PID=""
cleanup() {
  [[ -n $SERVER_PID ]] && kill "$SERVER_PID" 2> /dev/null && wait "$SERVER_PID" 2> /dev/null
  [[ -n $REDIS_PID ]] && kill "$REDIS_PID" 2> /dev/null && wait "$REDIS_PID" 2> /dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

# start_server N: seeds and starts load-server; sets URL, TICKET_FILE, SEED_S, REBUILD_S.
start_server() {
  local n=$1 dir=$WORK/data-$1
  "${PIN_SERVER[@]}" "$LOAD_SERVER" --data-dir "$dir" --players "$n" --tickets "$TICKETS" --threads "$SERVER_THREADS" \
    > "$WORK/server-$n.out" 2> "$WORK/server-$n.log" &
  SERVER_PID=$!
  while ! grep -q '^listening:' "$WORK/server-$n.out"; do
    if ! kill -0 "$SERVER_PID" 2> /dev/null; then
      cat "$WORK/server-$n.out" "$WORK/server-$n.log" >&2
      echo "load-server failed" >&2
      exit 1
    fi
    sleep 0.5
  done
  cat "$WORK/server-$n.out"
  grep -m1 '^ranks: loaded' "$WORK/server-$n.log"
  URL=$(awk '/^listening:/ {print $2}' "$WORK/server-$n.out")
  TICKET_FILE=$(awk '/^tickets:/ {print $NF}' "$WORK/server-$n.out")
  SEED_S=$(awk '/^seed:/ {print $(NF-1)}' "$WORK/server-$n.out")
  REBUILD_S=$(awk '/^ranks: loaded/ {print $(NF-1); exit}' "$WORK/server-$n.log")
}

stop_server() {
  kill "$SERVER_PID"
  wait "$SERVER_PID" || true
  SERVER_PID=""
}

# load NAME SCRIPT [ARGS...]: one wrk run; sets RPS, P50, P99 (ms) and BAD (failed answers).
load() {
  local name=$1 script=$2
  shift 2
  local out=$WORK/wrk-$name.txt
  "${PIN_CLIENT[@]}" wrk -t"$WRK_THREADS" -c"$CONNECTIONS" -d"${DURATION}s" --latency -s "$HERE/$script" "$URL" -- "$@" \
    > "$out"
  sed -n '/Latency Distribution/,/Requests\/sec/p' "$out"
  local line
  line=$(grep '^RESULT' "$out")
  echo "$line"
  RPS=$(sed -E 's/.* rps=([0-9]+).*/\1/' <<< "$line")
  P50=$(sed -E 's/.* p50_us=([0-9]+).*/\1/' <<< "$line" | awk '{printf "%.2f", $1 / 1000}')
  P99=$(sed -E 's/.* p99_us=([0-9]+).*/\1/' <<< "$line" | awk '{printf "%.2f", $1 / 1000}')
  BAD=$(sed -E 's/.* socket_errors=([0-9]+) non2xx=([0-9]+) not_ok=([0-9]+).*/\1 \2 \3/' <<< "$line" |
    awk '{print $1 + $2 + $3}')
}

# --- the small board --------------------------------------------------------------------------
say "load-server with $SMALL players"
start_server "$SMALL"
SMALL_REBUILD_S=$REBUILD_S
say "GetLeaderboardAroundPlayer at $SMALL players"
load around-small around_player.lua "$TICKET_FILE"
SMALL_READ_RPS=$RPS SMALL_READ_P50=$P50 SMALL_READ_P99=$P99 SMALL_READ_BAD=$BAD
stop_server

# --- the large board --------------------------------------------------------------------------
say "load-server with $LARGE players"
start_server "$LARGE"
LARGE_SEED_S=$SEED_S LARGE_REBUILD_S=$REBUILD_S
say "GetLeaderboardAroundPlayer at $LARGE players"
load around-large around_player.lua "$TICKET_FILE"
LARGE_READ_RPS=$RPS LARGE_READ_P50=$P50 LARGE_READ_P99=$P99 LARGE_READ_BAD=$BAD
say "UpdatePlayerStatistics at $LARGE players (durable)"
load update-large update_statistics.lua "$TICKET_FILE" 100000000
WRITE_RPS=$RPS WRITE_P50=$P50 WRITE_P99=$P99 WRITE_BAD=$BAD
stop_server
COMMIT_LINE=$(grep -m1 '^server: stopped after' "$WORK/server-$LARGE.log" || true)
echo "$COMMIT_LINE"

# --- the rank index alone ---------------------------------------------------------------------
say "rank index: around-player reads of 10 in-process"
"$RANK_BENCH" --benchmark_filter="^BM_Around10(HotSet)?/($SMALL|$LARGE)\$" --benchmark_format=csv \
  2> /dev/null > "$WORK/rank.csv"
cat "$WORK/rank.csv"
rank_ns() { awk -F, -v name="\"$1\"" '$1 == name {print $3}' "$WORK/rank.csv"; }
RANK_SMALL=$(rank_ns "BM_Around10/$SMALL")
RANK_LARGE=$(rank_ns "BM_Around10/$LARGE")
HOT_SMALL=$(rank_ns "BM_Around10HotSet/$SMALL")
HOT_LARGE=$(rank_ns "BM_Around10HotSet/$LARGE")

# --- Redis for reference ----------------------------------------------------------------------
say "redis-server and redis-benchmark on the same machine"
REDIS_PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' \
  2> /dev/null || echo 6399)
"${PIN_SERVER[@]}" redis-server --port "$REDIS_PORT" --bind 127.0.0.1 --save '' --appendonly no \
  > "$WORK/redis.log" 2>&1 &
REDIS_PID=$!
until redis-cli -p "$REDIS_PORT" ping > /dev/null 2>&1; do sleep 0.2; done
redis_rate() { awk -F, 'NR == 2 {gsub(/"/, "", $2); printf "%.0f", $2}'; }
REDIS_BENCH=("${PIN_CLIENT[@]}" redis-benchmark -p "$REDIS_PORT" -c "$CONNECTIONS" -n 2000000 -r "$LARGE" --threads "$WRK_THREADS"
  --csv)
REDIS_ZADD=$("${REDIS_BENCH[@]}" -t zadd | tee "$WORK/redis-zadd.csv" | redis_rate)
cat "$WORK/redis-zadd.csv"
redis-cli -p "$REDIS_PORT" zcard myzset
REDIS_ZREVRANK=$("${REDIS_BENCH[@]}" ZREVRANK myzset 'element:__rand_int__' | tee "$WORK/redis-zrevrank.csv" |
  redis_rate)
cat "$WORK/redis-zrevrank.csv"
kill "$REDIS_PID"
wait "$REDIS_PID" 2> /dev/null || true
REDIS_PID=""

# --- summary ----------------------------------------------------------------------------------
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
verdict() { awk -v v="$1" -v op="$2" -v t="$3" 'BEGIN { ok = (op == "<=") ? v <= t : v >= t; print ok ? "met" : "MISSED" }'; }
PER_THREAD=$(awk -v r="$LARGE_READ_RPS" -v t="$SERVER_THREADS" 'BEGIN { printf "%.0f", r / t }')
RANK_RATIO=$(ratio "$RANK_LARGE" "$RANK_SMALL")
HOT_RATIO=$(ratio "$HOT_LARGE" "$HOT_SMALL")
WRK_RATIO=$(ratio "$SMALL_READ_RPS" "$LARGE_READ_RPS")

say "summary"
printf 'machine: %s cores (nproc); server: %s request threads + 1 writer on cpus %s; wrk: %s threads, %s connections, %ss per load\n' \
  "$NPROC" "$SERVER_THREADS" "${SERVER_CPUS:-any}" "$WRK_THREADS" "$CONNECTIONS" "$DURATION"
printf 'seed %s players: %s s; rank rebuild at start: %s s (%s players), %s s (%s players)\n' \
  "$LARGE" "$LARGE_SEED_S" "$LARGE_REBUILD_S" "$LARGE" "$SMALL_REBUILD_S" "$SMALL"
printf '%-58s %14s %10s %10s %8s\n' "measure" "value" "p50 ms" "p99 ms" "failed"
printf '%-58s %14s %10s %10s %8s\n' "around-player 10 + profiles, $SMALL players (req/s)" "$SMALL_READ_RPS" \
  "$SMALL_READ_P50" "$SMALL_READ_P99" "$SMALL_READ_BAD"
printf '%-58s %14s %10s %10s %8s\n' "around-player 10 + profiles, $LARGE players (req/s)" "$LARGE_READ_RPS" \
  "$LARGE_READ_P50" "$LARGE_READ_P99" "$LARGE_READ_BAD"
printf '%-58s %14s %10s %10s %8s\n' "durable UpdatePlayerStatistics, $LARGE players (req/s)" "$WRITE_RPS" "$WRITE_P50" \
  "$WRITE_P99" "$WRITE_BAD"
printf '%-58s %14s\n' "rank index around(10), random players, $SMALL (ns)" "$RANK_SMALL"
printf '%-58s %14s\n' "rank index around(10), random players, $LARGE (ns)" "$RANK_LARGE"
printf '%-58s %14s\n' "rank index around(10), 1,024 hot players, $SMALL (ns)" "$HOT_SMALL"
printf '%-58s %14s\n' "rank index around(10), 1,024 hot players, $LARGE (ns)" "$HOT_LARGE"
printf '%-58s %14s\n' "redis ZADD (req/s, one redis thread)" "$REDIS_ZADD"
printf '%-58s %14s\n' "redis ZREVRANK (req/s, one redis thread)" "$REDIS_ZREVRANK"
echo
printf '%-66s %10s %10s %8s\n' "target" "measured" "goal" "verdict"
printf '%-66s %10s %10s %8s\n' "rank read cost 1,000,000 / 10,000, in-process, random players" "${RANK_RATIO}x" "<= 1.5x" \
  "$(verdict "$RANK_RATIO" "<=" 1.5)"
printf '%-66s %10s %10s %8s\n' "rank read cost 1,000,000 / 10,000, in-process, hot players" "${HOT_RATIO}x" "<= 1.5x" \
  "$(verdict "$HOT_RATIO" "<=" 1.5)"
printf '%-66s %10s %10s %8s\n' "around-player request cost 1,000,000 / 10,000, over HTTP" "${WRK_RATIO}x" "<= 1.5x" \
  "$(verdict "$WRK_RATIO" "<=" 1.5)"
printf '%-66s %10s %10s %8s\n' "around-player reads per second per server thread" "$PER_THREAD" ">= 20000" \
  "$(verdict "$PER_THREAD" ">=" 20000)"
printf '%-66s %10s %10s %8s\n' "durable writes per second" "$WRITE_RPS" ">= 20000" "$(verdict "$WRITE_RPS" ">=" 20000)"
printf '%-66s %10s %10s %8s\n' "our around-player reads / redis ZREVRANK" "$(ratio "$LARGE_READ_RPS" "$REDIS_ZREVRANK")" \
  "reference" "-"
printf '%-66s %10s %10s %8s\n' "our durable writes / redis ZADD (redis without fsync)" "$(ratio "$WRITE_RPS" "$REDIS_ZADD")" \
  "reference" "-"
