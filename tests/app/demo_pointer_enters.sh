#!/usr/bin/env bash
# Plays the demo's development-mode copy with real X pointer events: the game
# window holds the keyboard while the pointer rests on another window of the
# game (the script's log window, then the variable watch); the pointer jumps
# from there onto the game's Log button and presses at once, as a quick hand
# does. The press is the button's: Log shows its pressed look while it is
# held and pages the log line back once let go; so does a tap (the press and
# the release sent together). Before, the frame that first read the pointer
# in the view also took the press, which the game then lost.
#
# The server has no window manager: the keyboard is given to the game window
# with xdotool's windowfocus, as a click on it would.
#
# Usage (on an X server of its own, as ctest runs it under xvfb-run):
#   demo_pointer_enters.sh TobinRun demo-debug-folder work-folder
# Needs xdotool, xwininfo and ImageMagick's import, convert and compare.
set -euo pipefail

tobin=$1
game=$2
work=$3

source "$(dirname "$0")/demo_play.sh"
source "$(dirname "$0")/demo_title.sh"
game_title='^TobinRun Demo \[ [0-9.]+ \]$'

# jump_onto_log FROM WHAT: from a rest on window FROM, the pointer onto Log
# and pressed in one go, held until the pressed look shows, then a tap the
# same way; each pages the log line back.
jump_onto_log() {
    local x y
    read -r x y < <(origin "$1")
    xdotool windowfocus --sync "$win"
    xdotool mousemove $((x + 100)) $((y + 100))
    taken
    log_line "$work/log0.png"
    xdotool mousemove $((ox + 380)) $((oy + 410)) mousedown 1
    until_seen "Log's pressed look after the pointer came from $2" 30 pressed 410
    xdotool mouseup 1
    until_seen "the log line paged back after the press from $2" 30 log_paged

    xdotool mousemove $((x + 100)) $((y + 100))
    taken
    log_line "$work/log0.png"
    xdotool mousemove $((ox + 380)) $((oy + 410)) click 1
    until_seen "the log line paged back after a tap from $2" 30 log_paged
}

start_game
# The developer's windows open at the screen's top left: the game window is
# put beside them, as a person would before playing.
xdotool windowmove "$win" 896 0
until_seen "the game window moved beside the developer windows" 30 eval 'locate_view && ((ox == 896))'
crayfish=$(wait_window "TobinRun Demo script log") || fail "no script log window"
until_seen "the title's Log button" 60 normal 410

jump_onto_log "$crayfish" "the script's log window"

plugin 1
watch=$(wait_window "変数デバッガ") || fail "no variable watch window after its menu entry"
xdotool windowmove "$watch" 0 300
until_seen "the variable watch moved" 30 eval 'read -r wx wy < <(origin "$watch") && ((wx == 0 && wy == 300))'
jump_onto_log "$watch" "the variable watch"

kill -0 "$pid" 2>/dev/null || fail "the game ended"
echo "presses right after the pointer came into the view from the game's other windows were clicks"
