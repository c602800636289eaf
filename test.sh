#!/usr/bin/env bash
# Builds everything (tests and benchmarks included) and runs every test: the unit tests and
# the scenario files, through CTest.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
build=${NH_BUILD_DIR:-build/test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${NH_BUILD_TYPE:-Release}" -DNH_TESTS=ON -DNH_BENCH=ON >/dev/null
cmake --build "$build" --parallel
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" "$@"
