#!/bin/sh
# Launch tests of the built program.
#   launch_test.sh window WORK_DIR   (PROGRAM and CLOSE_WINDOW set)
#     Runs the program under an X server of its own, finds its window by
#     title, checks its size, closes it and expects status 0.
#   launch_test.sh no-display WORK_DIR   (PROGRAM set)
#     Runs the program with no display and expects one line on standard error
#     and a failure status (not a crash).
set -u
mode=$1
WORK=$2
title="  Oru's Timer"

# Runs the program with DISPLAY as given ("" for none) and checks how it fails.
fails_without_display() {
    local display=$1 status
    if [ -z "$display" ]; then
        env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$PROGRAM" \
            >"$WORK/stdout.log" 2>"$WORK/stderr.log" </dev/null
    else
        env -u WAYLAND_DISPLAY DISPLAY="$display" QT_QPA_PLATFORM=xcb "$PROGRAM" \
            >"$WORK/stdout.log" 2>"$WORK/stderr.log" </dev/null
    fi
    status=$?
    [ "$status" -ne 0 ] || fail "exit status 0 without a display"
    [ "$status" -lt 128 ] || fail "ended by a signal (status $status) instead of exiting"
    [ "$(wc -l <"$WORK/stderr.log")" -eq 1 ] || fail "expected one line on standard error"
    grep -q "cannot open" "$WORK/stderr.log" || fail "the line does not say what is wrong"
    echo "DISPLAY '${display}': status $status, said: $(cat "$WORK/stderr.log")"
}

# Starts the X server too; the no-display runs ignore it.
. "$(dirname "$0")/x_program.sh"

case "$mode" in
no-display)
    fails_without_display ""
    fails_without_display ":99999"  # set, but no server there
    ;;
window)
    if start_program "$WORK/program.log"; then
        [ "$(xdotool getwindowname "$wid")" = "$title" ] || fail "title is not exactly '$title'"
        # Without a window manager there is no frame: the client area is the whole size.
        xwininfo -id "$wid" >"$WORK/wininfo"
        grep -q 'Width: 195$' "$WORK/wininfo" || fail "width is not 195: $(grep Width "$WORK/wininfo")"
        grep -q 'Height: 290$' "$WORK/wininfo" || fail "height is not 290: $(grep Height "$WORK/wininfo")"
        close_and_expect_exit "window '$title' at 195x290 closed"
    else
        fail "no window titled '$title' appeared"
        kill_program
    fi
    ;;
*) fail "unknown mode: $mode" ;;
esac
finish
