#!/bin/sh
# Closing the window at any time ends the program at once with status 0,
# whatever its timers and its sound thread are doing: while counting down,
# just after the alarm while the chime still plays, and after a repeat.
# Sounds go to the private PulseAudio server named in the environment.
#
#   close_test.sh WORK_DIR   (PROGRAM, CLOSE_WINDOW and PULSE_* set)
set -u
WORK=$1
. "$(dirname "$0")/../launch/x_program.sh"

# Whether the program has a stream open at the sound server.
sound_stream_open() {
    [ -n "$(pactl list short sink-inputs 2>/dev/null)" ]
}

# close_case WHAT H M S PLAYING LEFT TOP WIDTH HEIGHT: starts the program,
# types the countdown H M S, waits until the display at that area shows
# white, then closes the window. With PLAYING "yes" a sound must be playing
# at the close.
close_case() {
    local what=$1 hours=$2 minutes=$3 seconds=$4 playing=$5 stream
    shift 5
    echo "--- $what"
    if ! start_program "$WORK/$(echo "$what" | tr ' ' _).log"; then
        fail "$what: no window appeared"
        kill_program
        return
    fi
    type_countdown "$hours" "$minutes" "$seconds"
    if ! expect_white "$what: the display" 8000 "$@"; then
        kill_program
        return
    fi
    if sound_stream_open; then stream=yes; else stream=no; fi
    echo "$what: a sound stream open at the close: $stream"
    [ "$playing" = no ] || [ "$stream" = yes ] || fail "$what: no sound was playing at the close"
    close_and_expect_exit "$what"
}

# Counting: the first tick of a minute's countdown has shown.
close_case "while counting" 0 1 0 no $TIME_LEFT_DISPLAY
# The alarm: the only tick of a 1-second countdown; one.wav plays for 1.6 s.
close_case "at the alarm" 0 0 1 yes $TIME_LEFT_DISPLAY
# Repeating: the first repeat has shown; two.wav is short and may be over.
close_case "after a repeat" 0 0 1 no $SINCE_ALARM_DISPLAY

finish
