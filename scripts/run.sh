#!/usr/bin/env bash
# Sets up and builds the timer, then opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
exec build/bin/countdown-timer
