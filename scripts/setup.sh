#!/usr/bin/env bash
# Installs the Debian packages the build (and, with "test", the test suite)
# needs and that are missing, then configures and builds into ./build.
# Usage: scripts/setup.sh [run|test]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkgconf qt6-base-dev libsdl2-mixer-dev fonts-liberation)
if [ "${1:-run}" = test ]; then
  packages+=(libgtest-dev pulseaudio pulseaudio-utils xvfb x11-utils xdotool imagemagick sox)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
