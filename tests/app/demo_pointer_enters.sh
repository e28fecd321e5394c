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
# On a bare server and under a window manager: the keyboard is given to the
# game window by a click on its menu strip's empty end, as a person gives it,
# and the windows are put apart as a person would (a manager's frames may
# shift them a little from the places asked).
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
    click_for_keyboard "$win" 700 11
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

# left_of_the_game ID: the window lies at the screen's left, clear of the game's view.
left_of_the_game() {
    local x y
    read -r x y < <(origin "$1") && ((x < 300 && y >= $2))
}

start_game
# The game window to the right, the developer windows to the left of it.
xdotool windowmove "$win" 896 0
until_seen "the game window moved to the right" 30 eval 'locate_view && ((ox >= 896))'
crayfish=$(wait_window "TobinRun Demo script log") || fail "no script log window"
xdotool windowmove "$crayfish" 0 0
until_seen "the script log window at the left" 30 left_of_the_game "$crayfish" 0
until_seen "the title's Log button" 60 normal 410

jump_onto_log "$crayfish" "the script's log window"

plugin 1
watch=$(wait_window "変数デバッガ") || fail "no variable watch window after its menu entry"
xdotool windowmove "$watch" 0 300
until_seen "the variable watch at the left" 30 left_of_the_game "$watch" 300
jump_onto_log "$watch" "the variable watch"

kill -0 "$pid" 2>/dev/null || fail "the game ended"
echo "presses right after the pointer came into the view from the game's other windows were clicks"
