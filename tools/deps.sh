#!/usr/bin/env bash
# Installs the Debian packages the game builds and tests with, when any is missing.
# Used by run.sh and test.sh; does nothing (and needs no root) when everything is there.
#   tools/deps.sh            what the game builds and tests with
#   tools/deps.sh --clang    and clang 14 with its sanitizer and libFuzzer runtimes
#                            (./test.sh --sanitize and --fuzz)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev
  libgl1-mesa-dri libegl1 libegl-mesa0
  libbullet-dev librecast-dev libglm-dev libstb-dev nlohmann-json3-dev
  fonts-dejavu-core xvfb xauth
  libgtest-dev libgmock-dev libbenchmark-dev
)
[ "${1:-}" = --clang ] && packages+=(clang-14 libclang-rt-14-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "deps: installing ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "deps: missing packages ${missing[*]}; run this script as root or install sudo" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
