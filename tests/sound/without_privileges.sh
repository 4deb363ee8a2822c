#!/bin/sh
# Runs a command without the privileges that let a process read any file:
# as root, with every capability dropped (setpriv, from util-linux); as any
# other user, as it is.
#
#   without_privileges.sh COMMAND [ARG ...]
set -eu
if [ "$(id -u)" -eq 0 ]; then
    exec setpriv --inh-caps=-all --ambient-caps=-all --bounding-set=-all -- "$@"
fi
exec "$@"
