# Shared by the tests that run the built program under an X
# server of their own: start the server and the program, type into it, look
# at it, close it, and count failures. Sourced by sh (dash, which knows
# "local") after WORK is set; expects PROGRAM and CLOSE_WINDOW (the launch
# tests' x11_close_window) to be set.
#
# The X server is a private Xvfb on a display number it picks itself, with
# no window manager; it and the program are stopped by process id on exit.
# The window's own pixels are read back with ImageMagick's import: a display
# the program has drawn on white shows that the countdown really ran.

failures=0
pid=
wid=
xvfb_pid=

stop_all() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    return 0
}
trap stop_all EXIT
trap 'exit 1' HUP INT TERM

rm -rf "$WORK"
mkdir -p "$WORK"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$WORK/display" ] && break
    sleep 0.1
done
if [ ! -s "$WORK/display" ]; then
    echo "FAIL: Xvfb did not start" >&2
    cat "$WORK/xvfb.log" >&2
    exit 1
fi
DISPLAY=:$(head -n 1 "$WORK/display")
export DISPLAY
unset WAYLAND_DISPLAY
QT_QPA_PLATFORM=xcb
export QT_QPA_PLATFORM

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# True while the program runs (an exited child not yet waited for is a zombie).
running() {
    [ -e "/proc/$pid/stat" ] && [ "$(cut -d' ' -f3 "/proc/$pid/stat")" != Z ]
}

# start_program LOG [NAME=VALUE ...]: starts the program with that extra
# environment, its output in LOG, and waits for its window to be mapped.
# Sets pid and wid; false when no window came within 10 seconds.
start_program() {
    local log=$1
    shift
    env "$@" "$PROGRAM" >"$log" 2>&1 &
    pid=$!
    wid=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    [ -n "$wid" ]
}

# Stops a program that is still running, by its id, and reaps it.
kill_program() {
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# type_countdown H M S: the focus starts in the hours box and Enter moves it
# to the next box; Enter in the seconds box starts the countdown.
type_countdown() {
    local value
    xdotool windowfocus --sync "$wid"
    for value in "$@"; do
        xdotool type --delay 20 "$value"
        xdotool key Return
    done
}

# The program's displays, as left top width height in the window.
TIME_LEFT_DISPLAY="60 170 68 20"
SINCE_ALARM_DISPLAY="60 220 68 20"
CANCEL_TEXT="45 10 150 15"

# pixels_not COLOUR LEFT TOP WIDTH HEIGHT: how many pixels of that area of
# the window are not of that colour (#RRGGBB); all of them when the window
# cannot be read.
pixels_not() {
    local colour=$1 pixels
    shift
    # import waits for a mouse click when the window has gone: bound it.
    pixels=$(timeout 5 import -silent -window "$wid" -crop "${3}x${4}+${1}+${2}" +repage txt:- 2>/dev/null |
        tail -n +2)
    if [ "$(printf '%s\n' "$pixels" | grep -c .)" -ne $(($3 * $4)) ]; then
        echo $(($3 * $4))
        return
    fi
    printf '%s\n' "$pixels" | grep -vc "$colour" || true
}

# wait_white TIMEOUT_MS LEFT TOP WIDTH HEIGHT: waits until most of the area
# is white, as a display is while it shows a time.
wait_white() {
    local timeout=$1 area deadline other
    shift
    area=$(($3 * $4))
    deadline=$(($(now_ms) + timeout))
    while [ "$(now_ms)" -lt "$deadline" ] && running; do
        other=$(pixels_not '#FFFFFF' "$@")
        [ "$other" -lt $((area / 2)) ] && return 0
        sleep 0.1
    done
    return 1
}

# expect_white WHAT TIMEOUT_MS LEFT TOP WIDTH HEIGHT: wait_white, and a
# failure naming WHAT when it does not come.
expect_white() {
    local what=$1
    shift
    wait_white "$@" && return 0
    if running; then
        fail "$what did not turn white"
    else
        fail "$what did not turn white: the program ended by itself"
    fi
    return 1
}

# close_and_expect_exit WHAT: closes the window as a window manager would
# and expects exit status 0 within 2 seconds. Prints how long it took.
close_and_expect_exit() {
    local what=$1 status start took
    if ! running; then
        status=0
        wait "$pid" || status=$?
        fail "$what: the program had ended by itself before the close (status $status)"
        return
    fi
    start=$(now_ms)
    "$CLOSE_WINDOW" "$wid" || fail "$what: could not send the close request"
    while running && [ $(($(now_ms) - start)) -lt 2000 ]; do
        sleep 0.02
    done
    took=$(($(now_ms) - start))
    if running; then
        fail "$what: still running 2 s after the window was closed"
        kill_program
        return
    fi
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "$what: exit status $status after the close"
    echo "$what: exit status $status, $took ms after the close"
}

# Ends the test: on failure shows the program's output of every run.
finish() {
    if [ "$failures" -ne 0 ]; then
        for log in "$WORK"/*.log; do
            [ -s "$log" ] && { echo "--- $(basename "$log")"; cat "$log"; }
        done
        exit 1
    fi
    echo "all passed"
}
