#!/usr/bin/env bash
# Sets up and builds the timer with its tests, then runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
cd build
ctest --output-on-failure --timeout 600
