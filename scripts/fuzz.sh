#!/usr/bin/env bash
# Builds the command-line fuzz target with Clang 16 under AddressSanitizer and
# UndefinedBehaviorSanitizer (build/fuzz) and runs it from the seed corpus in
# tests/fuzz/corpus for 60 seconds or 100000 inputs, whichever comes first.
# Any finding (a sanitizer report, a violated property, an input running
# longer than 10 seconds, a leak) fails the run; the input that caused it is
# kept in build/fuzz/findings/, and build/fuzz/tests/fuzz/fuzz_command_line
# <file> runs it again. Arguments are handed on to the fuzzer (-seed=N
# repeats a run).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DGANTRO_FUZZ=ON -DGANTRO_BUILD_TESTS=OFF >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target fuzz_command_line

# The inputs the run adds go to a fresh working corpus, never to the seeds.
rm -rf build/fuzz/corpus build/fuzz/findings
mkdir -p build/fuzz/corpus build/fuzz/findings
status=0
build/fuzz/tests/fuzz/fuzz_command_line -max_total_time=60 -runs=100000 -max_len=2048 -timeout=10 \
  -print_final_stats=1 -artifact_prefix=build/fuzz/findings/ "$@" build/fuzz/corpus tests/fuzz/corpus \
  >build/fuzz/fuzz.log 2>&1 || status=$?
# The log without libFuzzer's progress lines and its dictionary: the seed,
# any finding with its report, the final coverage, the count of inputs.
awk '/^#[0-9]+[ \t]+(NEW|REDUCE|pulse)/ { next }
     /^###### Recommended dictionary/, /^###### End of recommended dictionary/ { next }
     { print }' build/fuzz/fuzz.log
if [ "$status" -ne 0 ]; then
  echo "fuzz run FAILED (status $status); the inputs are in build/fuzz/findings/:" >&2
  ls build/fuzz/findings >&2
fi
exit "$status"
