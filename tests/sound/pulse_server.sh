#!/bin/sh
# Starts or stops the private PulseAudio server of the sound tests: one null
# sink, reached through a unix socket in DIR, with its runtime, state and
# configuration all kept inside DIR so the tests need no desktop and touch
# nothing of the user's.
#
#   pulse_server.sh start DIR SINK   start it, wait until it answers
#   pulse_server.sh stop DIR         stop it by its process id
#
# Works as a normal user and as root (PulseAudio then warns that it is not
# meant to run as root, and runs anyway).
set -eu

usage() { echo "usage: $0 start DIR SINK | stop DIR" >&2; exit 2; }
[ $# -ge 2 ] || usage
command=$1
dir=$2

# Stops the process whose id is in the file $1, if it still runs and is
# still the program $2 (a stale file's id may belong to another by now).
stop_pid_file() {
    [ -f "$1" ] || return 0
    pid=$(cat "$1")
    rm -f "$1"
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$2" ] || return 0
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    echo "process $pid did not stop; killing it" >&2
    kill -9 "$pid" 2>/dev/null || true
}

# The server first: its keep-awake recording then ends at once by itself.
stop_server() {
    stop_pid_file "$dir/pid" pulseaudio
    stop_pid_file "$dir/keepawake.pid" parec
}

case $command in
start)
    [ $# -eq 3 ] || usage
    sink=$3
    stop_server  # one left over from an interrupted run
    rm -rf "$dir"
    mkdir -p "$dir/runtime" "$dir/state" "$dir/config"
    chmod 700 "$dir/runtime"
    socket=$dir/native
    # A unix socket path must fit in 108 bytes.
    if [ ${#socket} -gt 100 ]; then
        echo "build directory too deep for a PulseAudio socket: $socket" >&2
        exit 1
    fi
    # Clients must never start a server of their own, e.g. when a test points
    # them at a socket that does not exist.
    echo "autospawn = no" > "$dir/client.conf"

    XDG_RUNTIME_DIR=$dir/runtime PULSE_RUNTIME_PATH=$dir/runtime \
    PULSE_STATE_PATH=$dir/state XDG_CONFIG_HOME=$dir/config HOME=$dir \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        --disable-shm=yes --realtime=no --high-priority=no \
        --log-target=file:"$dir/pulse.log" \
        -L "module-null-sink sink_name=$sink rate=44100 channels=2" \
        -L "module-native-protocol-unix socket=$socket auth-anonymous=1" \
        </dev/null >"$dir/pulse.out" 2>&1 &
    echo $! > "$dir/pid"

    for _ in $(seq 100); do
        if PULSE_SERVER=unix:$socket PULSE_CLIENTCONFIG=$dir/client.conf \
           pactl info >/dev/null 2>&1; then
            # Left alone, a null sink renders in blocks of up to two seconds,
            # so a new recording could wait that long for its first samples.
            # One small recording stream, kept open, holds it at 10 ms.
            PULSE_SERVER=unix:$socket PULSE_CLIENTCONFIG=$dir/client.conf \
            parec --device="$sink.monitor" --latency-msec=10 --raw \
                </dev/null >/dev/null 2>"$dir/keepawake.log" &
            echo $! > "$dir/keepawake.pid"
            # Wait until it has taken hold: a first short recording gets its
            # samples.
            PULSE_SERVER=unix:$socket PULSE_CLIENTCONFIG=$dir/client.conf \
            timeout 10 parec --device="$sink.monitor" --latency-msec=10 --raw \
                2>/dev/null | head -c 4410 >/dev/null
            echo "PulseAudio $(cat "$dir/pid") serving unix:$socket"
            exit 0
        fi
        if ! kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
            break
        fi
        sleep 0.1
    done
    echo "PulseAudio did not start:" >&2
    cat "$dir/pulse.out" "$dir/pulse.log" >&2 2>/dev/null || true
    stop_server
    exit 1
    ;;
stop)
    stop_server
    rm -rf "$dir/runtime" "$dir/native"
    ;;
*)
    usage
    ;;
esac
