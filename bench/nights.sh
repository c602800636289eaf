#!/usr/bin/env bash
# --nights on this machine's cores: N whole games (default 1,000) by the built-in player, timed
# from the command's start to its end. Prints the balance table and
#   RESULT workload=nights games=N jobs=J seconds=S check=ok|failed   (ok: under a minute)
# Usage: bench/nights.sh [GAMES] [JOBS]
set -uo pipefail
cd "$(dirname "$0")/.."
build=${NH_BUILD_DIR:-build/test}
games=${1:-1000}
jobs=${2:-$(nproc)}
cmake --build "$build" --target nighthouse >/dev/null || exit 2
start=$(date +%s.%N)
"$build/nighthouse" --nights "$games" --jobs "$jobs" 2>/dev/null
status=$?
end=$(date +%s.%N)
seconds=$(echo "$end - $start" | bc)
check=failed
if [ "$status" -eq 0 ] && [ "$(echo "$seconds < 60" | bc)" -eq 1 ]; then check=ok; fi
echo "RESULT workload=nights games=$games jobs=$jobs seconds=$seconds check=$check"
