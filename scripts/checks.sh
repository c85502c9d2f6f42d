#!/usr/bin/env bash
# Builds the library and its check programs (not the test suite), then runs
# every check program at its default settings. The array programs' largest
# cases hold up to 8.8 GB at once; where a program's default run does not fit
# in the memory available, the script says so and runs it with a smaller
# dimension 4 (which only the rank-4 cases use), naming the settings it takes
# instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh checks

cmake -S . -B build/checks -DCMAKE_BUILD_TYPE=Release -DGANTRO_BUILD_TESTS=OFF >/dev/null
cmake --build build/checks -j "$(nproc)"

# Bytes that a program's default run holds at once, and how its dimension 4 is
# set: by --dims alone (extents) or by --dims and --bounds (bounds). The bytes
# grow in proportion to the extent of dimension 4 (100 by default). Programs
# not listed need little memory.
declare -A needed=([probe_memcpy]=8800000000 [probe_memcpy_async]=8800000000 [probe_memset]=6400000000
                   [probe_malloc]=8800000000 [probe_mapping]=8800000000)
declare -A style=([probe_malloc]=bounds [probe_mapping]=bounds)

available=$(awk '/^MemAvailable:/ { print $2 * 1024 }' /proc/meminfo)
gb() { awk -v b="$1" 'BEGIN { printf "%.1f GB", b / 1e9 }'; }

status=0
mapfile -t probes < build/checks/check_programs.txt  # every program the build defines
for probe in "${probes[@]}"; do
  bytes=${needed[$probe]:-0}
  args=()
  if (( bytes * 105 / 100 > available )); then
    d4=$(( available * 90 / bytes ))
    args=(--dims "100,100,100,$d4")
    [ "${style[$probe]:-}" = bounds ] && args+=(--bounds "1,100,1,100,1,100,1,$d4")
    echo "== $probe: a default run holds $(gb "$bytes") and $(gb "$available") are available;" \
         "running it with ${args[*]} instead"
  else
    echo "== $probe"
  fi
  "build/checks/src/probes/$probe" "${args[@]}" || status=1
done
exit $status
