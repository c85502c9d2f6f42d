#!/usr/bin/env bash
# Builds the library and its check programs (not the test suite) in
# build/checks, runs every check program at its default settings, and ends
# with one line that says how many passed and names those that failed; the
# exit status is 1 when any failed.
#
# The array programs' largest cases hold up to 8.8 GB at once. Before each
# program the script compares what its default run holds with the memory it
# may use: the smaller of MemAvailable and what the memory limits of the
# script's cgroup (and of each cgroup above it) still leave, cgroup v2
# memory.max - memory.current or v1 memory.limit_in_bytes -
# memory.usage_in_bytes. Where the run does not fit, the script says which of
# the two applied and runs the program with a smaller dimension 4 (which only
# the rank-4 cases use), naming the settings it takes instead.
#
# Settings, from the environment (the defaults read the real machine):
#   GANTRO_CHECKS_BUILD_DIR  run the programs of this build directory (its
#                            check_programs.txt and bin/) instead of building
#                            build/checks
#   GANTRO_MEMINFO           the meminfo file (/proc/meminfo)
#   GANTRO_PROC_CGROUP       this process's cgroup list (/proc/self/cgroup)
#   GANTRO_CGROUP_ROOT       where the cgroup file systems are mounted
#                            (/sys/fs/cgroup)
set -euo pipefail

meminfo=${GANTRO_MEMINFO:-/proc/meminfo}
proc_cgroup=${GANTRO_PROC_CGROUP:-/proc/self/cgroup}
cgroup_root=${GANTRO_CGROUP_ROOT:-/sys/fs/cgroup}
build=${GANTRO_CHECKS_BUILD_DIR:-}
if [ -n "$build" ]; then
  build=$(cd "$build" && pwd)
fi
cd "$(dirname "$0")/.."

if [ -z "$build" ]; then
  scripts/install-deps.sh checks
  build=build/checks
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGANTRO_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)"
fi

# Bytes that a program's default run holds at once, and how its dimension 4 is
# set: by --dims alone (extents) or by --dims and --bounds (bounds). The bytes
# grow in proportion to the extent of dimension 4 (100 by default). Programs
# not listed need little memory.
declare -A needed=([probe_memcpy]=8800000000 [probe_memcpy_async]=8800000000 [probe_memset]=6400000000
                   [probe_malloc]=8800000000 [probe_mapping]=8800000000)
declare -A style=([probe_malloc]=bounds [probe_mapping]=bounds)

# All arithmetic below is bash's own, in 64-bit integers: meminfo gives kB,
# the cgroup files bytes.
is_count() { [[ $1 =~ ^[0-9]+$ ]]; }

# MemAvailable in bytes.
mem_available() {
  local key value unit
  while read -r key value unit; do
    if [ "$key" = MemAvailable: ] && is_count "$value"; then
      echo $(( value * 1024 ))
      return
    fi
  done < "$meminfo"
  echo "scripts/checks.sh: no MemAvailable in $meminfo" >&2
  return 1
}

# The bytes that the memory limits of this process's cgroup and of every
# cgroup above it still leave (the least of limit - usage over those that set
# a limit), or nothing when none does. A v2 limit is memory.max ("max" for
# none); a v1 limit memory.limit_in_bytes (a huge number for none, which never
# turns out least). A cgroup directory that is not there (a container that
# mounts its own cgroup as the root) is passed over on the way up.
cgroup_headroom() {
  local id controllers path base limit_file usage_file dir limit usage left least=""
  [ -r "$proc_cgroup" ] || return 0
  while IFS=: read -r id controllers path; do
    if [ "$id" = 0 ] && [ -z "$controllers" ]; then
      base=$cgroup_root limit_file=memory.max usage_file=memory.current
    elif [[ ,$controllers, == *,memory,* ]]; then
      base=$cgroup_root/memory limit_file=memory.limit_in_bytes usage_file=memory.usage_in_bytes
    else
      continue
    fi
    path=${path%/}
    while :; do
      dir=$base$path
      if [ -r "$dir/$limit_file" ] && [ -r "$dir/$usage_file" ]; then
        read -r limit < "$dir/$limit_file" || true
        read -r usage < "$dir/$usage_file" || true
        if is_count "${limit:-}" && is_count "${usage:-}"; then
          left=$(( limit > usage ? limit - usage : 0 ))
          if [ -z "$least" ] || (( left < least )); then least=$left; fi
        fi
      fi
      [ -n "$path" ] || break
      path=${path%/*}
    done
  done < "$proc_cgroup"
  echo "$least"
}

# A byte count in GB with one decimal.
gb() {
  local tenths=$(( ($1 + 50000000) / 100000000 ))
  echo "$(( tenths / 10 )).$(( tenths % 10 )) GB"
}

[ -s "$build/check_programs.txt" ] || { echo "scripts/checks.sh: no check programs in $build" >&2; exit 1; }
mapfile -t probes < "$build/check_programs.txt"  # every program the build defines
passed=0
failed=()
for probe in "${probes[@]}"; do
  bytes=${needed[$probe]:-0}
  args=()
  if (( bytes > 0 )); then
    available=$(mem_available)
    limit="only $(gb "$available") of memory are available"
    headroom=$(cgroup_headroom)
    if [ -n "$headroom" ] && (( headroom < available )); then
      available=$headroom
      limit="the container's memory limit leaves only $(gb "$available")"
    fi
    if (( bytes * 105 / 100 > available )); then
      # The run then holds bytes * d4 / 100: at most 90 % of what may be used.
      d4=$(( available * 90 / bytes ))
      if (( d4 < 1 )); then
        echo "== $probe: a default run holds $(gb "$bytes") and $limit;" \
             "not even a dimension 4 of 1 fits: not run"
        failed+=("$probe (not run)")
        continue
      fi
      args=(--dims "100,100,100,$d4")
      [ "${style[$probe]:-}" = bounds ] && args+=(--bounds "1,100,1,100,1,100,1,$d4")
      echo "== $probe: a default run holds $(gb "$bytes") and $limit;" \
           "running it with ${args[*]} instead"
    fi
  fi
  (( ${#args[@]} > 0 )) || echo "== $probe"
  code=0
  "$build/bin/$probe" "${args[@]}" || code=$?
  if (( code == 0 )); then
    passed=$(( passed + 1 ))
  else
    failed+=("$probe (status $code)")
  fi
done

echo
if (( ${#failed[@]} == 0 )); then
  echo "checks: $passed of ${#probes[@]} check programs passed"
else
  echo "checks: $passed of ${#probes[@]} check programs passed; failed: ${failed[*]}"
  exit 1
fi
