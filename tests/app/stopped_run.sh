#!/usr/bin/env bash
# A game stopped by a script error, on a screen: the error dialog shows over
# the game's last frame; after its stop button the window keeps that frame
# where the dialog was and when it is made larger (its device is made again),
# its menu still opens and closes with Escape (the keyboard is the game's
# again), and closing it ends the run with exit code 1, not the
# 0 of a game that ran and quit.
#
# The game (stopped_run.qasm) fills its view with orange and then meets an
# undefined instruction. The server has no window manager: the close box is
# pressed as one would press it (wm_close's WM_DELETE_WINDOW message).
#
# Usage (on an X server of its own, as ctest runs it under xvfb-run):
#   stopped_run.sh TobinRun partsdecl qinasm work-folder wm_close
# Needs xdotool, xwininfo, ImageMagick's import and convert, and the test
# tools wm_find and wm_ping as $WM_FIND and $WM_PING (ctest names them).
set -euo pipefail

tobin=$1
partsdecl=$2
qinasm=$3
work=$4
wm_close=$5

source "$(dirname "$0")/stopped_game.sh"

gone() { ! xwininfo -id "$1" >/dev/null 2>&1; }

start_game
xdotool windowmove --sync "$win" 0 0
dialog=$(wait_window "Kelp3VMｴﾗｰ") || fail "no error dialog"
until_seen "the game's view behind the error dialog" 30 orange 20 60

# Its stop button (217, 144, 40 x 14 dialog units: 326, 234, 60 x 23 pixels).
read -r dx dy < <(origin "$dialog")
xdotool mousemove $((dx + 356)) $((dy + 245))
taken
xdotool click 1
until_seen "the error dialog closed by its stop button" 30 gone "$dialog"
until_seen "the last frame where the dialog was" 30 orange $((dx + 200)) $((dy + 130))

# Made larger than its view: drawn anew, scaled, where the window was not before.
xdotool windowsize --sync "$win" 1300 1000
until_seen "the last frame in the larger window" 30 orange 1200 900

# The menu strip's first menu opens: its caption in the highlight's blue, its drop-down white.
xdotool mousemove 30 11
taken
xdotool click 1
until_seen "the game window's menu open" 30 menu_open 0 0 8 225 30
# Closed by Escape, typed where the keyboard is: the game window has had it
# since the error dialog closed, and the strip's open menu takes its keys.
xdotool key Escape
until_seen "the game window's menu closed by Escape" 30 eval '! menu_open 0 0 8 225 30'

# The close box, then the question whether to quit answered Yes.
"$wm_close" "$win" || fail "the game window's close message was not sent"
box=$(wait_window "Stopped Run") || fail "no question whether to quit"
# Its Return typed as a person types it, once the box shows with the
# keyboard: one sent to the box itself (key --window) ended xdotool on an X
# error when the box, answered by the press, was gone before the release was sent.
until_seen "the question shown with the keyboard" 30 has_keyboard "$box"
xdotool key Return
ended_with 1 "closing the window of a run stopped by a script error"
echo "stopped run: exit code 1 after the window closed"
