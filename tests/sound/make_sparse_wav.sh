#!/bin/sh
# Writes a 1 GiB 16-bit mono WAV at 44100 Hz: a 0.3 s tone of FREQ Hz at its
# start, then silence. The silence is a hole in the file, so it costs no disk;
# the RIFF and data sizes in the header are set to the full gigabyte.
#
#   make_sparse_wav.sh FILE FREQ
set -eu
file=$1
freq=$2
sox -n -r 44100 -c 1 -b 16 -e signed-integer "$file" synth 0.3 sine "$freq" vol 0.5
truncate -s 1G "$file"
printf 'RIFF\370\377\377\077' | dd of="$file" bs=1 seek=0 conv=notrunc status=none   # 1 GiB - 8
printf '\324\377\377\077' | dd of="$file" bs=1 seek=40 conv=notrunc status=none      # 1 GiB - 44
