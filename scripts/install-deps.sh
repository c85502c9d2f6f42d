#!/usr/bin/env bash
# Installs the Debian packages the build needs when any is missing. With the
# argument "checks": only those that the library and the check programs
# need; without: also those of the test suite (GoogleTest, Google Benchmark,
# Clang as the second compiler and for the fuzz run, valgrind for the
# memcheck runs, and GNU time for the peak memory of the check programs).
set -euo pipefail

checks=(cmake g++ make libblas-dev libopenblas-serial-dev)
tests=(googletest libgtest-dev libgmock-dev libbenchmark-dev clang-16 valgrind time)
# The fuzz run (scripts/fuzz.sh): libFuzzer and the sanitizer runtimes of Clang 16.
tests+=(libclang-rt-16-dev)
case "${1:-}" in
  checks) packages=("${checks[@]}") ;;
  "") packages=("${checks[@]}" "${tests[@]}") ;;
  *) echo "usage: $0 [checks]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
