#!/usr/bin/env bash
# Sets up and builds the timer with its tests, then runs the whole suite, and
# the unit, application and toolkit tests once more built with the address and
# undefined-behaviour sanitizers. First it checks that the run command's build
# (the program and its sounds) needs no test package: that build is made with
# GoogleTest hidden from CMake.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== The run build, with GoogleTest unavailable"
scripts/setup.sh run build-run
test -x build-run/bin/countdown-timer && test -s build-run/bin/one.wav && test -s build-run/bin/two.wav

echo "== The whole suite"
scripts/setup.sh test build
(cd build && ctest --output-on-failure --timeout 600)

echo "== The unit, application and toolkit tests under the sanitizers"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOUNTDOWN_SANITIZE=ON
cmake --build build-sanitize --target unit_tests app_tests \
  toolkit_keys_test toolkit_clicks_test toolkit_timers_test toolkit_look_test
cd build-sanitize
ctest --output-on-failure --timeout 600 -R '^(unit|app|toolkit_.*)$'
