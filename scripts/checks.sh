#!/usr/bin/env bash
# Builds the library and its check programs, then runs every check program at
# its default settings. The array programs' largest cases hold up to 8.8 GB at
# once; where a program's default run does not fit in the memory available,
# the script says so and runs it with a smaller dimension 4 (which only the
# rank-4 cases use), naming the settings it takes instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"

available=$(awk '/^MemAvailable:/ { print $2 * 1024 }' /proc/meminfo)
gb() { awk -v b="$1" 'BEGIN { printf "%.1f GB", b / 1e9 }'; }

# run <program> [<bytes its default run holds at once> <extents|bounds>]
# The bytes grow in proportion to the extent of dimension 4 (100 by default).
status=0
run() {
  local probe=$1 needed=${2:-0} style=${3:-}
  local args=()
  if (( needed * 105 / 100 > available )); then
    local d4=$(( available * 90 / needed ))
    args=(--dims "100,100,100,$d4")
    [ "$style" = bounds ] && args+=(--bounds "1,100,1,100,1,100,1,$d4")
    echo "== $probe: a default run holds $(gb "$needed") and $(gb "$available") are available;" \
         "running it with ${args[*]} instead"
  else
    echo "== $probe"
  fi
  "build/release/src/probes/$probe" "${args[@]}" || status=1
}

run probe_buffer
run probe_pinned
run probe_memcpy 8800000000 extents
run probe_memcpy_async 8800000000 extents
run probe_memset 6400000000 extents
run probe_malloc 8800000000 bounds
run probe_mapping 8800000000 bounds
run probe_linalg
exit $status
