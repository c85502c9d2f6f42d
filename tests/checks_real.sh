#!/usr/bin/env bash
# scripts/checks.sh with the real check programs and 400,000 kB of memory
# available (a meminfo of the test's own, GANTRO_MEMINFO): every large
# program must run smaller and stay within that memory (its peak resident
# memory, from GNU time), every program must pass, and the script must end
# with its overall line and status 0.
#   checks_real.sh <checks.sh> <work directory of its own> <gantro build directory>
set -euo pipefail
script=$1 work=$2 build=$3
available_kb=400000
rm -rf "$work"
mkdir -p "$work/build/bin"
cp "$build/check_programs.txt" "$work/build/"
mapfile -t probes < "$build/check_programs.txt"
for probe in "${probes[@]}"; do
  printf '#!/bin/sh\nexec /usr/bin/time -f %%M -o "%s" "%s" "$@"\n' "$work/$probe.peak" "$build/bin/$probe" \
    > "$work/build/bin/$probe"
  chmod +x "$work/build/bin/$probe"
done
printf 'MemTotal:       25165824 kB\nMemAvailable:   %s kB\n' "$available_kb" > "$work/meminfo"
echo "0::/" > "$work/proc_cgroup"

status=0
GANTRO_CHECKS_BUILD_DIR=$work/build GANTRO_MEMINFO=$work/meminfo GANTRO_PROC_CGROUP=$work/proc_cgroup \
  GANTRO_CGROUP_ROOT=$work/cgroup "$script" > "$work/out" 2> "$work/err" || status=$?

fails=()
[ "$status" = 0 ] || fails+=("exit status $status")
[ ! -s "$work/err" ] || fails+=("standard error: $(cat "$work/err")")
[ "$(tail -n 1 "$work/out")" = "checks: ${#probes[@]} of ${#probes[@]} check programs passed" ] ||
  fails+=("last line: $(tail -n 1 "$work/out")")
for probe in probe_memcpy probe_memcpy_async probe_memset probe_malloc probe_mapping; do
  grep -q "^== $probe: .* running it with --dims 100,100,100,[0-9]* .*instead$" "$work/out" ||
    fails+=("$probe did not run smaller")
done
for probe in "${probes[@]}"; do
  peak=$(tail -n 1 "$work/$probe.peak" 2>/dev/null || echo none)
  echo "$probe: peak $peak kB"
  [[ $peak =~ ^[0-9]+$ ]] && (( peak <= available_kb )) || fails+=("$probe: peak $peak kB, more than $available_kb kB")
done
if (( ${#fails[@]} )); then
  printf 'FAILED: %s\n' "${fails[@]}"
  echo "output of scripts/checks.sh in $work/out"
  exit 1
fi
# Passed: the work directory goes (a failed run leaves it for inspection).
rm -rf "$work"
