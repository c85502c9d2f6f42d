#!/usr/bin/env bash
# Builds the library and its check programs (not the test suite), then runs
# every check program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh checks

cmake -S . -B build/checks -DCMAKE_BUILD_TYPE=Release -DGANTRO_BUILD_TESTS=OFF >/dev/null
cmake --build build/checks -j "$(nproc)"

status=0
mapfile -t probes < build/checks/check_programs.txt  # every program the build defines
for probe in "${probes[@]}"; do
  echo "== $probe"
  "build/checks/src/probes/$probe" || status=1
done
exit $status
