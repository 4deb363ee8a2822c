#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds.
#   scripts/setup.sh run  [BUILD_DIR]   the program and its sounds only; needs
#                                       no test packages (GoogleTest is not
#                                       even looked for)
#   scripts/setup.sh test [BUILD_DIR]   everything: program, tests, benchmark
# BUILD_DIR defaults to ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-run}
build=${2:-build}

# libcanberra with its PulseAudio backend and the freedesktop sound theme
# give the default sound (the desktop's bell) when an alarm file cannot play.
packages=(build-essential cmake ninja-build pkgconf qt6-base-dev libsdl2-mixer-dev fonts-liberation
          libcanberra-dev libcanberra-pulse sound-theme-freedesktop)
case $mode in
  run) ;;
  test) packages+=(libgtest-dev pulseaudio pulseaudio-utils xvfb x11-utils xdotool imagemagick sox) ;;
  *) echo "usage: scripts/setup.sh [run|test] [BUILD_DIR]" >&2; exit 2 ;;
esac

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

if [ "$mode" = run ]; then
  # GoogleTest is hidden from CMake: nothing the program needs may use it.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release --no-warn-unused-cli \
    -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
  cmake --build "$build" --target countdown-timer sounds
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=OFF
  cmake --build "$build"
fi
