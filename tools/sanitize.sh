#!/usr/bin/env bash
# ./test.sh --sanitize: the whole project built with AddressSanitizer and UndefinedBehaviorSanitizer
# (float-to-int overflow included), once with g++ and once with clang 14, each in its own build
# folder; then every test and scenario of the suite and headless nights (tools/nights) run
# under each. Any report stops the process it is in, which fails its test and this script.
#
# Leak checking is on everywhere except for the tests labelled `window`: Mesa's drivers leak
# when SDL unloads them, and by then their frames no longer name a module a suppression could
# match, so those tests run with leak checking off (and the offscreen video driver).
#
# Extra arguments go to ctest (e.g. -R Prefs).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh --clang

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
window_asan_options="$ASAN_OPTIONS:detect_leaks=0"

nights_seeds=${NH_NIGHTS_SEEDS:-8}      # seeds 1..N, each at difficulties 1, 2 and 3
nights_seconds=${NH_NIGHTS_SECONDS:-90}  # game seconds a night
nights_count=${NH_NIGHTS_COUNT:-3}       # nights a run

for compiler in gcc clang; do
  build=build/sanitize-$compiler
  case $compiler in
    gcc) cxx=g++ ;;
    clang) cxx=clang++-14 ;;
  esac
  echo "sanitize: building with $cxx in $build" >&2
  cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug \
    -DNH_SANITIZE=ON -DNH_TESTS=ON -DNH_BENCH=ON >/dev/null
  cmake --build "$build" --parallel
  ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" -LE window "$@"
  ASAN_OPTIONS=$window_asan_options SDL_VIDEODRIVER=offscreen \
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" -L window --no-tests=ignore "$@"
  if [ $# -eq 0 ]; then
    tools/nights/headless_nights.sh "$build/nighthouse" "$build/nights" \
      "$nights_seeds" "$nights_seconds" "$nights_count"
  fi
done
echo "sanitize: no reports under g++ or clang"
