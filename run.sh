#!/usr/bin/env bash
# Builds the game and starts it. Options are passed to the program (see README.md), e.g.
#   ./run.sh --headless --script tests/scenarios/chain_menu_to_mang.scn --trace -
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
build=${NH_BUILD_DIR:-build/run}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNH_TESTS=OFF -DNH_BENCH=OFF >/dev/null
cmake --build "$build" --parallel --target nighthouse >/dev/null
exec "$build/nighthouse" "$@"
