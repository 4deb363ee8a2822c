#!/usr/bin/env bash
# Makes docs/screenshot.png: the built program under a private Xvfb, three
# seconds into a countdown of 1 minute 30 seconds typed through the boxes.
# Needs a build in ./build (scripts/setup.sh) and xvfb, xdotool, imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}

exec 3< <(Xvfb -displayfd 1 -screen 0 195x290x24 -nolisten tcp 2>/dev/null)
xvfb=$!
read -r display <&3
export DISPLAY=:$display
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT

build/bin/countdown-timer &
app=$!
window=$(xdotool search --sync --onlyvisible --name "Oru's Timer" | head -n 1)
sleep 0.5
# The focus starts in the hours box; Enter moves on to the next box.
for value in 0 1 30; do
  xdotool key --window "$window" ctrl+a
  xdotool type --window "$window" --delay 50 "$value"
  xdotool key --window "$window" Return
done
sleep 3.3
mkdir -p "$(dirname "$out")"
import -window root "$out"
echo "wrote $out"
