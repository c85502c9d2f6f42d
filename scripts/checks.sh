#!/usr/bin/env bash
# Builds the library and its check programs, then runs every check program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"

status=0
probes=(probe_buffer probe_malloc probe_mapping)
for probe in "${probes[@]}"; do
  echo "== $probe"
  "build/release/src/probes/$probe" || status=1
done
exit $status
