#!/usr/bin/env bash
# Builds and runs the whole test suite: an optimised build (with the
# benchmarks compiled, not run), a build under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a build against the reference BLAS.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
run() {
  local dir=$1; shift
  cmake -S . -B "build/$dir" "$@" >/dev/null
  cmake --build "build/$dir" -j "$jobs"
  ctest --test-dir "build/$dir" -j "$jobs" --output-on-failure
}

run release -DCMAKE_BUILD_TYPE=Release -DGANTRO_BUILD_BENCH=ON -DGANTRO_BLAS=openblas
run sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGANTRO_SANITIZE=ON
run reference -DCMAKE_BUILD_TYPE=Release -DGANTRO_BUILD_BENCH=OFF -DGANTRO_BLAS=reference
