#!/usr/bin/env bash
# Tests of scripts/checks.sh: what it decides for each check program from the
# memory it may use, and how it ends. The script reads its inputs from files
# that its environment can point elsewhere (GANTRO_MEMINFO,
# GANTRO_PROC_CGROUP, GANTRO_CGROUP_ROOT) and runs the programs of the build
# directory GANTRO_CHECKS_BUILD_DIR; here that directory holds stand-ins that
# print their arguments and end with the status a case gives them.
#   checks_script.sh <checks.sh> <work directory of its own> <check_programs.txt>
set -euo pipefail
script=$1 work=$2 programs=$3
rm -rf "$work"
mkdir -p "$work/build/bin"
cp "$programs" "$work/build/check_programs.txt"
while read -r probe; do
  cat > "$work/build/bin/$probe" <<STUB
#!/usr/bin/env bash
echo "ran $probe\${*:+ \$*}"
exit \${STATUS_$probe:-0}
STUB
  chmod +x "$work/build/bin/$probe"
done < "$programs"

fails=0
meminfo() {  # meminfo <MemAvailable in kB>
  printf 'MemTotal:       25165824 kB\nMemFree:        20000000 kB\nMemAvailable:   %s kB\nBuffers:          100000 kB\n' \
    "$1" > "$work/meminfo"
}
# A cgroup tree of the case's own: cgroup <cgroup list> [<file> <value>]...
cgroup() {
  rm -rf "$work/cgroup"
  mkdir -p "$work/cgroup"
  echo "$1" > "$work/proc_cgroup"
  shift
  while (( $# )); do
    mkdir -p "$(dirname "$work/cgroup/$1")"
    echo "$2" > "$work/cgroup/$1"
    shift 2
  done
}
# check <case> <expected status>, with the expected standard output on
# standard input; standard error must be the text of $expected_err (empty by
# default).
expected_err=
check() {
  local name=$1 want=$2 status=0
  cat > "$work/expected"
  printf '%s' "$expected_err" > "$work/expected_err"
  GANTRO_CHECKS_BUILD_DIR=$work/build GANTRO_MEMINFO=$work/meminfo GANTRO_PROC_CGROUP=$work/proc_cgroup \
    GANTRO_CGROUP_ROOT=$work/cgroup "$script" > "$work/out" 2> "$work/err" || status=$?
  if ! diff -u "$work/expected" "$work/out" > "$work/diff" || [ "$status" != "$want" ] ||
     ! cmp -s "$work/expected_err" "$work/err"; then
    echo "FAILED: $name (exit status $status, expected $want)"
    cat "$work/diff"
    echo "standard error:"
    cat "$work/err"
    fails=$((fails + 1))
  else
    echo "passed: $name"
  fi
}

everything_runs='== probe_buffer
ran probe_buffer
== probe_memcpy
ran probe_memcpy
== probe_memcpy_async
ran probe_memcpy_async
== probe_memset
ran probe_memset
== probe_pinned
ran probe_pinned
== probe_linalg
ran probe_linalg
== probe_malloc
ran probe_malloc
== probe_mapping
ran probe_mapping

checks: 8 of 8 check programs passed'

# The output of a run in which the large programs run smaller, all passing:
# scaled <what limits them> <dimension 4 of the 8.8 GB programs> <that of
# probe_memset, or - for its default run>.
scaled() {
  local limit=$1 d4=$2 d4_memset=$3 probe args bytes
  for probe in probe_buffer probe_memcpy probe_memcpy_async probe_memset probe_pinned probe_linalg \
               probe_malloc probe_mapping; do
    case $probe:$d4_memset in
      probe_memcpy:* | probe_memcpy_async:*) args="--dims 100,100,100,$d4" bytes="8.8 GB" ;;
      probe_malloc:* | probe_mapping:*) args="--dims 100,100,100,$d4 --bounds 1,100,1,100,1,100,1,$d4" bytes="8.8 GB" ;;
      probe_memset:-) args= ;;
      probe_memset:*) args="--dims 100,100,100,$d4_memset" bytes="6.4 GB" ;;
      *) args= ;;
    esac
    if [ -n "$args" ]; then
      echo "== $probe: a default run holds $bytes and $limit; running it with $args instead"
      echo "ran $probe $args"
    else
      echo "== $probe"
      echo "ran $probe"
    fi
  done
  echo
  echo "checks: 8 of 8 check programs passed"
}

# Plenty of memory (24 GB), no cgroup limit: every program at its defaults.
meminfo 24000000
cgroup "0::/"
check "plenty of memory" 0 <<< "$everything_runs"

# 3,000,000 kB = 3.07 GB available: every large program smaller, to at most
# 90 % of it (8.8 GB * 31 / 100 = 2.73 GB, 6.4 GB * 43 / 100 = 2.75 GB).
meminfo 3000000
check "3,000,000 kB available" 0 <<'END'
== probe_buffer
ran probe_buffer
== probe_memcpy: a default run holds 8.8 GB and only 3.1 GB of memory are available; running it with --dims 100,100,100,31 instead
ran probe_memcpy --dims 100,100,100,31
== probe_memcpy_async: a default run holds 8.8 GB and only 3.1 GB of memory are available; running it with --dims 100,100,100,31 instead
ran probe_memcpy_async --dims 100,100,100,31
== probe_memset: a default run holds 6.4 GB and only 3.1 GB of memory are available; running it with --dims 100,100,100,43 instead
ran probe_memset --dims 100,100,100,43
== probe_pinned
ran probe_pinned
== probe_linalg
ran probe_linalg
== probe_malloc: a default run holds 8.8 GB and only 3.1 GB of memory are available; running it with --dims 100,100,100,31 --bounds 1,100,1,100,1,100,1,31 instead
ran probe_malloc --dims 100,100,100,31 --bounds 1,100,1,100,1,100,1,31
== probe_mapping: a default run holds 8.8 GB and only 3.1 GB of memory are available; running it with --dims 100,100,100,31 --bounds 1,100,1,100,1,100,1,31 instead
ran probe_mapping --dims 100,100,100,31 --bounds 1,100,1,100,1,100,1,31

checks: 8 of 8 check programs passed
END

# Just enough for a default run with its 5 % margin (8.8 GB * 1.05 =
# 9,240,000,000 bytes; 9,023,438 kB = 9,240,000,512 bytes), then 1 kB less.
meminfo 9023438
check "MemAvailable just enough" 0 <<< "$everything_runs"
meminfo 9023437
check "MemAvailable 1 kB short" 0 < <(scaled "only 9.2 GB of memory are available" 94 -)

# A cgroup limit of 4 GB of which 1 GB is used leaves 3.0 GB: the same
# decision, naming the limit, whether it is cgroup v2's memory.max of the
# script's own cgroup or of one above it, v1's memory.limit_in_bytes of a
# cgroup above it, or v1's at the root of a container that mounts its own
# cgroup there.
capped=$(scaled "the container's memory limit leaves only 3.0 GB" 30 42)
meminfo 24000000
cgroup "0::/ci/job" ci/job/memory.max 4000000000 ci/job/memory.current 1000000000
check "cgroup v2 limit of its own" 0 <<< "$capped"
cgroup "0::/ci/job" ci/memory.max 4000000000 ci/memory.current 1000000000 \
       ci/job/memory.max max ci/job/memory.current 500000000
check "cgroup v2 limit above it" 0 <<< "$capped"
cgroup $'12:cpu,cpuacct:/docker/abc\n4:memory:/docker/abc\n0::/' \
       memory/docker/memory.limit_in_bytes 4000000000 memory/docker/memory.usage_in_bytes 1000000000 \
       memory/docker/abc/memory.limit_in_bytes 9223372036854771712 memory/docker/abc/memory.usage_in_bytes 900000000
check "cgroup v1 limit above it" 0 <<< "$capped"
cgroup "4:memory:/docker/abc" memory/memory.limit_in_bytes 4000000000 memory/memory.usage_in_bytes 1000000000
check "cgroup v1 limit of a container's own root" 0 <<< "$capped"

# No limit, or one above a default run: nothing changes.
cgroup "0::/ci/job" ci/job/memory.max max ci/job/memory.current 1000000000
check "cgroup v2 without a limit" 0 <<< "$everything_runs"
cgroup "0::/ci/job" ci/job/memory.max 12000000000 ci/job/memory.current 1000000000
check "cgroup v2 limit above a default run" 0 <<< "$everything_runs"
cgroup "4:memory:/docker/abc" memory/docker/abc/memory.limit_in_bytes 9223372036854771712 \
       memory/docker/abc/memory.usage_in_bytes 1000000000
check "cgroup v1 without a limit" 0 <<< "$everything_runs"

# The smaller of the two applies: here MemAvailable (2,000,000 kB = 2.0 GB)
# under a cgroup limit that leaves 3.0 GB.
meminfo 2000000
cgroup "0::/ci/job" ci/job/memory.max 4000000000 ci/job/memory.current 1000000000
check "MemAvailable under the cgroup limit" 0 < <(scaled "only 2.0 GB of memory are available" 20 28)

# The overall line names the programs that failed, with their status (137: a
# program the kernel killed), and the script exits 1.
meminfo 24000000
cgroup "0::/"
export STATUS_probe_memset=1 STATUS_probe_mapping=137
check "two programs fail" 1 < <(sed '$d' <<< "$everything_runs"
  echo "checks: 6 of 8 check programs passed; failed: probe_memset (status 1) probe_mapping (status 137)")
unset STATUS_probe_memset STATUS_probe_mapping

# Too little memory for even a fourth extent of 1 (50,000 kB): the large
# programs are not run, and count as failed.
meminfo 50000
check "too little memory" 1 <<'END'
== probe_buffer
ran probe_buffer
== probe_memcpy: a default run holds 8.8 GB and only 0.1 GB of memory are available; not even a dimension 4 of 1 fits: not run
== probe_memcpy_async: a default run holds 8.8 GB and only 0.1 GB of memory are available; not even a dimension 4 of 1 fits: not run
== probe_memset: a default run holds 6.4 GB and only 0.1 GB of memory are available; not even a dimension 4 of 1 fits: not run
== probe_pinned
ran probe_pinned
== probe_linalg
ran probe_linalg
== probe_malloc: a default run holds 8.8 GB and only 0.1 GB of memory are available; not even a dimension 4 of 1 fits: not run
== probe_mapping: a default run holds 8.8 GB and only 0.1 GB of memory are available; not even a dimension 4 of 1 fits: not run

checks: 3 of 8 check programs passed; failed: probe_memcpy (not run) probe_memcpy_async (not run) probe_memset (not run) probe_malloc (not run) probe_mapping (not run)
END

# A meminfo without MemAvailable stops the script with a message.
printf 'MemTotal:       25165824 kB\n' > "$work/meminfo"
expected_err="scripts/checks.sh: no MemAvailable in $work/meminfo
"
check "no MemAvailable" 1 <<'END'
== probe_buffer
ran probe_buffer
END
expected_err=

if (( fails )); then
  echo "$fails case(s) failed"
  exit 1
fi
# Passed: the work directory goes (a failed run leaves it for inspection).
rm -rf "$work"
