#!/usr/bin/env bash
# ./test.sh --fuzz SECONDS: builds the libFuzzer targets of fuzz/ (clang 14, with the address,
# undefined-behaviour and float-to-int overflow checks) in build/fuzz and runs every target
# for SECONDS at once, side by side. Each starts from its committed seeds
# (fuzz/corpus/TARGET) and the live files they come from (content/, tests/scenarios), with
# its dictionary (fuzz/TARGET.dict); what it learns goes to build/fuzz/corpus/TARGET.
#
# A crash, a hang (an input that takes over 10 s) or a memory blow-up (over 2 GB) fails the
# script; the input is saved under build/fuzz/artifacts/TARGET/ and belongs in the normal
# suite as a case once fixed. Replay one with: build/fuzz/fuzz_TARGET FILE
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: ./test.sh --fuzz SECONDS (a whole number of seconds for each target)" >&2
  exit 2
fi
tools/deps.sh --clang

build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DNH_FUZZ=ON -DNH_TESTS=OFF -DNH_BENCH=OFF -DNH_WINDOW=OFF >/dev/null
cmake --build "$build" --parallel

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# target, then the live folders it also starts from
targets=(
  "scene_loader content/scenes tests/app/fixtures"
  "settings_file"
  "prefs"
  "scenario tests/scenarios tests/app/fixtures"
  "command_line"
)
pids=()
for entry in "${targets[@]}"; do
  read -r target seeds <<<"$entry"
  mkdir -p "$build/corpus/$target" "$build/artifacts/$target"
  # shellcheck disable=SC2086
  "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -dict="fuzz/$target.dict" -artifact_prefix="$build/artifacts/$target/" \
    "$build/corpus/$target" "fuzz/corpus/$target" $seeds >"$build/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  read -r target _ <<<"${targets[$i]}"
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$target.log")
    echo "fuzz: $target: ${runs:-?} runs in ${seconds} s, nothing found"
  else
    failed=$((failed + 1))
    echo "fuzz: $target FOUND A FAULT; the input is in $build/artifacts/$target/:" >&2
    grep -E 'ERROR|runtime error|fuzz: |Test unit written|SUMMARY' "$build/$target.log" | head -n 20 >&2
  fi
done
echo "fuzz: $((${#targets[@]} - failed)) passed, $failed failed"
((failed == 0))
