#!/usr/bin/env bash
# Builds everything (tests and benchmarks included) and runs every test: the unit tests and
# the scenario files, through CTest.
#   ./test.sh [CTEST ARGS]      the suite (Release, build/test)
#   ./test.sh --sanitize        the suite and headless nights under the sanitizers (tools/sanitize.sh)
#   ./test.sh --fuzz SECONDS    each fuzz target of the parsers for SECONDS (tools/fuzz.sh)
set -euo pipefail
cd "$(dirname "$0")"
case "${1:-}" in
  --sanitize) shift; exec tools/sanitize.sh "$@" ;;
  --fuzz) shift; exec tools/fuzz.sh "$@" ;;
esac
tools/deps.sh
build=${NH_BUILD_DIR:-build/test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${NH_BUILD_TYPE:-Release}" -DNH_TESTS=ON -DNH_BENCH=ON >/dev/null
cmake --build "$build" --parallel
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" "$@"
