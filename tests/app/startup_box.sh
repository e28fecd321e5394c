#!/usr/bin/env bash
# A start that fails on a screen without a window manager (a kiosk's): the
# error box (its script file missing) shows above the game's own window,
# has the keyboard as it shows, and Return typed to it ends the run with the
# failed start's exit code 1.
#
# Usage (on an X server of its own, as ctest runs it under xvfb-run):
#   startup_box.sh TobinRun work-folder
# Needs xdotool, xwininfo, ImageMagick's import, and the test tools wm_find
# and wm_ping as $WM_FIND and $WM_PING (ctest names them).
set -euo pipefail

tobin=$1
base=$2

game=$base.game
rm -rf "$game"
mkdir -p "$game"
# The script file it names is not there.
printf 'GameName = "Broken Run"\nBootName = "BrokenRun%s"\nCodeName = "Missing.jab"\n' $$ >"$game/TobinStart.ini"
work=$base
source "$(dirname "$0")/demo_play.sh"
game_title='^Broken Run$'

# box_face X Y: the screen there shows the box's light face, not the game's black.
box_face() {
    local r g b
    read -r r g b < <(od -An -tu1 -v -j $((($2 * root_w + $1) * 3)) -N 3 "$shot") || return 1
    ((r > 128 && g > 128 && b > 128))
}

start_game
# The failed load tells of the file, then of the start: each box in turn.
boxes=0
while kill -0 "$pid" 2>/dev/null; do
    box=$(wait_window "Broken Run") || break
    boxes=$((boxes + 1))
    until_seen "error box $boxes shown" 30 viewable "$box"
    read -r bx by < <(origin "$box")
    bw=$(xwininfo -id "$box" | sed -n 's/.*Width: *//p')
    bh=$(xwininfo -id "$box" | sed -n 's/.*Height: *//p')
    # Near its four corners, inside: the box is over the game's window there.
    until_seen "error box $boxes above the game's window" 30 eval \
        'box_face $((bx + 3)) $((by + 3)) && box_face $((bx + bw - 4)) $((by + 3)) &&
         box_face $((bx + 3)) $((by + bh - 4)) && box_face $((bx + bw - 4)) $((by + bh - 4))'
    until_seen "error box $boxes taking the keyboard as it shows" 10 has_keyboard "$box"
    xdotool key Return
    # Answered: it goes (and with the last, the game).
    end=$((SECONDS + 30))
    while xwininfo -id "$box" >/dev/null 2>&1; do
        ((SECONDS < end)) || fail "error box $boxes not answered by Return"
        sleep 0.1
    done
done
((boxes > 0)) || fail "no error box"
ended_with 1 "Return typed to the error boxes"
echo "the start-up error boxes ($boxes): above the game's window, answered by the keyboard"
