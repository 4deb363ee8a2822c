#!/bin/bash
# Launch tests of the built program.
#   launch_test.sh window PROGRAM CLOSER
#     Starts a private Xvfb on a free display, runs PROGRAM on it, finds its
#     window by title, checks its size, starts a countdown, closes the window
#     with CLOSER and expects the program to end with status 0.
#   launch_test.sh no-display PROGRAM
#     Runs PROGRAM with no display and expects one line on standard error and
#     a failure status (not a crash).
set -u

mode=$1
program=$2
title="  Oru's Timer"
work=$(mktemp -d)
xvfb_pid=
app_pid=

cleanup() {
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        kill "$app_pid"
        wait "$app_pid" 2>/dev/null
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log")"; cat "$log"; }
    done
    exit 1
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
    local tenths=$1
    shift
    for ((i = 0; i < tenths; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Runs the program with DISPLAY as given ("" for none) and checks how it fails.
fails_without_display() {
    local display=$1
    if [ -z "$display" ]; then
        env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" \
            >"$work/stdout.log" 2>"$work/stderr.log" </dev/null
    else
        env -u WAYLAND_DISPLAY DISPLAY="$display" QT_QPA_PLATFORM=xcb "$program" \
            >"$work/stdout.log" 2>"$work/stderr.log" </dev/null
    fi
    local status=$?
    [ "$status" -ne 0 ] || fail "exit status 0 without a display"
    [ "$status" -lt 128 ] || fail "ended by a signal (status $status) instead of exiting"
    [ "$(wc -l <"$work/stderr.log")" -eq 1 ] || fail "expected one line on standard error"
    grep -q "cannot open" "$work/stderr.log" || fail "the line does not say what is wrong"
    echo "DISPLAY '${display}': status $status, said: $(cat "$work/stderr.log")"
}

no_display() {
    fails_without_display ""
    fails_without_display ":99999"  # set, but no server there
}

window() {
    local closer=$3
    Xvfb -displayfd 3 -screen 0 400x400x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    wait_for 100 test -s "$work/display" || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$work/display")"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY

    "$program" >"$work/app-stdout.log" 2>"$work/app-stderr.log" </dev/null &
    app_pid=$!

    find_window() { xdotool search --name "^${title}\$" >"$work/windows" 2>/dev/null; }
    wait_for 150 find_window || fail "no window titled '$title' appeared"
    [ "$(wc -l <"$work/windows")" -eq 1 ] || fail "more than one window titled '$title'"
    local id
    id=$(head -n1 "$work/windows")
    [ "$(xdotool getwindowname "$id")" = "$title" ] || fail "title is not exactly '$title'"

    # Without a window manager there is no frame: the client area is the whole size.
    is_viewable() { xwininfo -id "$id" >"$work/wininfo" && grep -q 'IsViewable' "$work/wininfo"; }
    wait_for 50 is_viewable || fail "the window is not shown"
    grep -q 'Width: 195$' "$work/wininfo" || fail "width is not 195: $(grep Width "$work/wininfo")"
    grep -q 'Height: 290$' "$work/wininfo" || fail "height is not 290: $(grep Height "$work/wininfo")"

    # Start a five-second countdown, so that a timer runs when the window closes.
    xdotool key --delay 50 Return Return 5 Return || fail "could not type into the window"
    sleep 1

    "$closer" "$id" || fail "could not send the close request"
    wait_for 100 eval '! kill -0 "$app_pid" 2>/dev/null' || fail "the program did not end after its window was closed"
    wait "$app_pid"
    local status=$?
    app_pid=
    [ "$status" -eq 0 ] || fail "exit status $status after closing the window"
    echo "window '$title' shown at 195x290 on $DISPLAY, closed, program ended with status 0"
}

case "$mode" in
    no-display) no_display ;;
    window) window "$@" ;;
    *) fail "unknown mode: $mode" ;;
esac
