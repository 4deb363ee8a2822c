#!/usr/bin/env bash
# Sets up and builds the timer with its tests, then runs the whole suite, and
# the unit, application and toolkit tests once more built with the address and
# undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
(cd build && ctest --output-on-failure --timeout 600)

echo "== The unit, application and toolkit tests under the sanitizers"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOUNTDOWN_SANITIZE=ON
cmake --build build-sanitize --target unit_tests app_tests \
  toolkit_keys_test toolkit_clicks_test toolkit_timers_test toolkit_look_test
cd build-sanitize
ctest --output-on-failure --timeout 600 -R '^(unit|app|toolkit_.*)$'
