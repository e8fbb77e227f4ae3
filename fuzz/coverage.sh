#!/usr/bin/env bash
# Line coverage of the converter's sources reached by the fuzz corpora:
# builds the targets with clang's source-based coverage, replays each corpus
# once and prints llvm-cov's report for src/.
#
#   fuzz/coverage.sh [CORPUS_ROOT] [BUILD_DIR]    (CORPUS_ROOT holds conversion/, scan/, input/)
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${1:-fuzz/corpus}
build=${2:-build-fuzz-coverage}

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANDREL_FUZZ=ON \
  -DZANDREL_TESTS=OFF -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
cmake --build "$build" -j >/dev/null

profiles=()
for target in conversion scan input; do
  LLVM_PROFILE_FILE="$build/$target.profraw" "$build/fuzz/fuzz_$target" -runs=0 "$corpus/$target" >/dev/null 2>&1
  profiles+=("$build/$target.profraw")
done
llvm-profdata merge -sparse "${profiles[@]}" -o "$build/all.profdata"
objects=()
for target in scan input; do objects+=(-object "$build/fuzz/fuzz_$target"); done
llvm-cov report "$build/fuzz/fuzz_conversion" "${objects[@]}" -instr-profile="$build/all.profdata" \
  -ignore-filename-regex='(fuzz|tests|/usr)/' src
