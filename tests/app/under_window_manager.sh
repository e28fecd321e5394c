#!/usr/bin/env bash
# Runs a command on the X server of $DISPLAY under a small window manager
# (openbox), as a player's desktop has one: frames, focus and stacking are
# the manager's. The manager has the screen before the command starts and
# goes with it; the command's exit code is this script's. The server must
# outlive its clients (Xvfb -noreset): the check below may connect and leave
# before the manager has connected, and a server resetting then turns the
# manager away.
#   under_window_manager.sh COMMAND [ARGUMENTS...]
set -uo pipefail
command -v openbox >/dev/null || { echo "openbox is missing" >&2; exit 1; }
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
# A manager has the screen once the root names its check window.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$manager" 2>/dev/null || { echo "openbox did not start" >&2; exit 1; }
    sleep 0.1
done
"$@"
status=$?
kill "$manager" 2>/dev/null
wait "$manager" 2>/dev/null
exit $status
