#!/bin/sh
# Closing the window at any time ends the program at once with status 0,
# whatever its timers and its sound thread are doing: while counting down,
# just after the alarm while the chime still plays, after a repeat, while a
# 1 GiB alarm file streams, and while the sound server is stalled (stopped
# with SIGSTOP in the middle of a sound). Sounds go to the private PulseAudio
# server named in the environment.
#
#   close_test.sh WORK_DIR   (PROGRAM, CLOSE_WINDOW and PULSE_* set)
set -u
WORK=$1
. "$(dirname "$0")/../launch/x_program.sh"

# The program must be gone within 0.3 s of the close request. It takes about
# 50 ms; the rest is margin for a busy machine, and still far below the
# seconds a wait for the sound server took.
EXIT_LIMIT_MS=300

# The test sound server's process, from the directory of its socket.
pulse_pid_file=$(dirname "${PULSE_SERVER#unix:}")/pid
server_stopped=no
resume_server() {
    if [ "$server_stopped" = yes ]; then
        kill -CONT "$(cat "$pulse_pid_file")" 2>/dev/null
        server_stopped=no
    fi
}
trap 'resume_server; stop_all' EXIT

# Whether the program has a stream open at the sound server.
sound_stream_open() {
    [ -n "$(timeout 5 pactl list short sink-inputs 2>/dev/null)" ]
}

# close_within_limit WHAT: close_and_expect_exit, and the exit must have come
# within EXIT_LIMIT_MS.
close_within_limit() {
    local what=$1 took
    close_and_expect_exit "$what" >"$WORK/close.out"
    cat "$WORK/close.out"
    took=$(sed -n 's/.*exit status 0, \([0-9]*\) ms after the close$/\1/p' "$WORK/close.out")
    if [ -n "$took" ] && [ "$took" -gt "$EXIT_LIMIT_MS" ]; then
        fail "$what: ended $took ms after the close, over $EXIT_LIMIT_MS ms"
    fi
}

# close_case WHAT H M S PLAYING STALL LEFT TOP WIDTH HEIGHT: starts the
# program, types the countdown H M S, waits until the display at that area
# shows white, then closes the window. With PLAYING "yes" a sound must be
# playing at the close; with STALL "yes" the sound server is stopped first.
close_case() {
    local what=$1 hours=$2 minutes=$3 seconds=$4 playing=$5 stall=$6 stream
    shift 6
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
    if [ "$stall" = yes ]; then
        kill -STOP "$(cat "$pulse_pid_file")" && server_stopped=yes
        sleep 0.3  # long enough for the player to be waiting on the server
    fi
    close_within_limit "$what"
    resume_server
}

# Counting: the first tick of a minute's countdown has shown.
close_case "while counting" 0 1 0 no no $TIME_LEFT_DISPLAY
# The alarm: the only tick of a 1-second countdown; one.wav plays for 1.6 s.
close_case "at the alarm" 0 0 1 yes no $TIME_LEFT_DISPLAY
# Repeating: the first repeat has shown; two.wav is short and may be over.
close_case "after a repeat" 0 0 1 no no $SINCE_ALARM_DISPLAY
# The sound server stalls while one.wav plays.
close_case "with the sound server stopped" 0 0 1 yes yes $TIME_LEFT_DISPLAY

# A one.wav of 1 GiB in the working directory, where the program looks
# first: a short tone, then silence (a hole in the file, costing no disk).
mkdir -p "$WORK/large"
sh "$(dirname "$0")/../sound/make_sparse_wav.sh" "$WORK/large/one.wav" 1000
cd "$WORK/large"
close_case "while a 1 GiB one.wav plays" 0 0 1 yes no $TIME_LEFT_DISPLAY
cd - >/dev/null

finish
