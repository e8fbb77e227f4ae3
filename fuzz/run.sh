#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, runs every committed corpus input
# once as a regression test, then fuzzes each target for SECONDS (default 20)
# starting from that corpus. New inputs go to a scratch directory; the
# committed corpus is only read. An input that makes a target fail is kept in
# BUILD_DIR/artifacts/TARGET, never in the source tree; one that shows a real
# fault belongs in the corpus as a named regression input.
#
#   fuzz/run.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=${2:-build-fuzz}

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZANDREL_FUZZ=ON -DZANDREL_TESTS=OFF >/dev/null
cmake --build "$build" -j

for target in conversion scan input check fix; do
  fuzzer="$build/fuzz/fuzz_$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$artifacts"
  echo "== $target: $(ls fuzz/corpus/$target | wc -l) corpus inputs replayed"
  "$fuzzer" -artifact_prefix="$artifacts/" fuzz/corpus/$target/* >/dev/null 2>&1 ||
    { echo "fuzz_$target fails on its corpus; the failing input is in $artifacts"; exit 1; }
  echo "== $target: fuzzing for $seconds s"
  scratch=$(mktemp -d)
  "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" "$scratch" \
    fuzz/corpus/$target 2>&1 | grep -E "DONE|ERROR|SUMMARY|broken" || true
  status=${PIPESTATUS[0]}
  rm -rf "$scratch"
  if [ "$status" -ne 0 ]; then
    echo "fuzz_$target found a fault (status $status); the input that shows it is in $artifacts:"
    ls "$artifacts"
    exit 1
  fi
done
