#!/usr/bin/env bash
# Builds and runs the whole test suite in four builds: optimised against
# OpenBLAS's single-threaded build (with the benchmarks compiled, not run),
# under AddressSanitizer and UndefinedBehaviorSanitizer, optimised against the
# reference BLAS, and optimised with Clang; then a bounded fuzz run of the
# check programs' command-line reader and scanner. Every build runs even when
# an earlier one fails; the last lines give each build's test counts.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
summary=()
status=0
run() {
  local dir=$1 title=$2; shift 2
  local log="build/$dir.ctest.log"
  echo
  echo "==== $dir: $title"
  mkdir -p build
  if ! cmake -S . -B "build/$dir" "$@" >"build/$dir.configure.log" 2>&1; then
    cat "build/$dir.configure.log"
    summary+=("$dir: configure failed")
    status=1
    return
  fi
  grep -- '-- gantro: BLAS is' "build/$dir.configure.log" || true
  if ! cmake --build "build/$dir" -j "$jobs"; then
    summary+=("$dir: build failed")
    status=1
    return
  fi
  ctest --test-dir "build/$dir" -j "$jobs" --output-on-failure --no-tests=error | tee "$log" || status=1
  # ctest's count line: "NN% tests passed, F tests failed out of T"
  local failed total
  read -r failed total < <(sed -n 's/^.* tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\1 \2/p' "$log") || true
  if [ -n "${total:-}" ]; then
    summary+=("$dir: $((total - failed)) passed, $failed failed")
  else
    summary+=("$dir: no test count (see $log)")
    status=1
  fi
}

run release "GCC, optimised, OpenBLAS single-threaded build, benchmarks compiled" \
    -DCMAKE_BUILD_TYPE=Release -DGANTRO_BUILD_BENCH=ON -DGANTRO_BLAS=openblas
run sanitize "GCC, AddressSanitizer and UndefinedBehaviorSanitizer, OpenBLAS single-threaded build" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGANTRO_SANITIZE=ON -DGANTRO_BLAS=openblas
run reference "GCC, optimised, reference BLAS" \
    -DCMAKE_BUILD_TYPE=Release -DGANTRO_BUILD_BENCH=OFF -DGANTRO_BLAS=reference
run clang "Clang 16, optimised, OpenBLAS single-threaded build, benchmarks compiled" \
    -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_BUILD_TYPE=Release -DGANTRO_BUILD_BENCH=ON -DGANTRO_BLAS=openblas

echo
echo "==== fuzz: the command-line reader and scanner, Clang 16, AddressSanitizer and UndefinedBehaviorSanitizer"
if scripts/fuzz.sh | tee build/fuzz.log; then
  summary+=("fuzz: $(sed -n 's/^Done \([0-9]*\) runs.*/\1 inputs/p' build/fuzz.log | tail -1), no finding")
else
  summary+=("fuzz: FAILED (see build/fuzz/findings/)")
  status=1
fi

echo
echo "==== summary"
printf '%s\n' "${summary[@]}"
exit $status
