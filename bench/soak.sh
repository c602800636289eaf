#!/usr/bin/env bash
# The full soak: 1,000 nights in one engine with stray input mixed in (nighthouse --soak). Prints
# the soak's RESULT line (nights, games, captures, non-finite positions, objects leaked at screen
# loads, peak resident memory at night 100 and at the end, check=ok|failed) and the process's
# own end: a crash shows as a signal here. Usage: bench/soak.sh [NIGHTS] [SEED]
set -uo pipefail
cd "$(dirname "$0")/.."
build=${NH_BUILD_DIR:-build/test}
nights=${1:-1000}
seed=${2:-1}
cmake --build "$build" --target nighthouse >/dev/null || exit 2
start=$(date +%s)
"$build/nighthouse" --soak "$nights" --seed "$seed"
status=$?
end=$(date +%s)
if [ "$status" -gt 128 ]; then
  echo "RESULT workload=soak_process crashes=1 signal=$((status - 128)) seconds=$((end - start))"
else
  echo "RESULT workload=soak_process crashes=0 exit=$status seconds=$((end - start))"
fi
exit "$status"
