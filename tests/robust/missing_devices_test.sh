#!/bin/sh
# The program under an Xvfb of its own without the things a desktop usually
# has, and it still works and exits 0 when its window is closed:
#  - no audio device: the sound server's socket does not exist, so every
#    sound falls back to the default one, through the alarm and a repeat;
#  - no "Arial": fontconfig sees only a directory without Liberation Sans
#    (or no fonts at all), so the window's text needs a fallback face.
#
#   missing_devices_test.sh WORK_DIR   (PROGRAM and CLOSE_WINDOW set)
set -u
WORK=$1
. "$(dirname "$0")/../launch/x_program.sh"
# No server of its own may be started when the socket is missing.
printf 'autospawn = no\n' > "$WORK/client.conf"
no_audio="PULSE_SERVER=unix:$WORK/no-such-socket PULSE_CLIENTCONFIG=$WORK/client.conf SDL_AUDIODRIVER=pulseaudio"

echo "--- no audio device"
# $no_audio is left unquoted on purpose: it is a list of NAME=VALUE words.
if start_program "$WORK/no-audio.log" $no_audio; then
    type_countdown 0 0 1
    # The alarm after 1 s, the first repeat 5 s later.
    expect_white "no audio device: the countdown display" 3000 $TIME_LEFT_DISPLAY &&
        expect_white "no audio device: the since-alarm display" 8000 $SINCE_ALARM_DISPLAY
    close_and_expect_exit "no audio device"
else
    fail "no audio device: no window appeared"
    kill_program
fi

echo "--- no Arial"
fonts=/usr/share/fonts/truetype/dejavu
if [ ! -d "$fonts" ]; then
    fonts=$WORK/no-fonts
    mkdir -p "$fonts"
fi
cat > "$WORK/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$fonts</dir>
  <cachedir>$WORK/font-cache</cachedir>
</fontconfig>
EOF
if command -v fc-list >/dev/null &&
   FONTCONFIG_FILE=$WORK/fonts.conf fc-list : family | grep -qi -e arial -e liberation; then
    fail "no Arial: the font configuration still offers Arial or Liberation"
fi
if start_program "$WORK/no-arial.log" FONTCONFIG_FILE="$WORK/fonts.conf" $no_audio; then
    type_countdown 0 0 1
    expect_white "no Arial: the countdown display" 3000 $TIME_LEFT_DISPLAY
    if [ "$fonts" != "$WORK/no-fonts" ] && running && [ "$(pixels_not '#E0E0E0' $CANCEL_TEXT)" -eq 0 ]; then
        fail "no Arial: \"Click To Cancel\" was not drawn in any face"
    fi
    close_and_expect_exit "no Arial ($fonts)"
else
    fail "no Arial: no window appeared"
    kill_program
fi

finish
