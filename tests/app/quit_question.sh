#!/usr/bin/env bash
# The question whether to quit, as a player without a mouse meets it, on a
# bare X server (a kiosk's) and under a window manager: it shows wholly on
# the screen wherever the game window stands (inside the screen, past its
# right and bottom edges, past its left edge, past its top), it has the
# keyboard as it shows, and keys typed to it answer as the system's box
# answers them: Return and Space press the focused button, Tab and Shift+Tab
# go round the buttons, the arrows move among them, Escape and Alt+F4 are its
# way out (No).
#
# Usage (on an X server of its own, as ctest runs it under xvfb-run, alone
# or under under_window_manager.sh):
#   quit_question.sh TobinRun qinasm tobin_settings_files work-folder wm_close
# Needs xdotool and xwininfo, and the test tools wm_find and wm_ping as
# $WM_FIND and $WM_PING (ctest names them).
set -euo pipefail

source "$(dirname "$0")/plain_game.sh"

waits_detail() { echo " ($desktop)"; }
alone() { [ -z "$(window_named "Plain Run")" ]; }
on_screen() {
    local x y w h
    read -r x y w h < <(rect "$1") || return 1
    ((x >= 0 && y >= 0 && x + w <= root_w && y + h <= root_h))
}

above_top() {
    local y
    read -r _ y _ < <(rect "$win") && ((y < 0))
}
# ask: the game's close box pressed; the question shows and has the keyboard.
box=
ask() {
    waits "no question before the close box" 10 alone
    "$wm_close" "$win" || fail "the game window's close message was not sent"
    box=$(wait_window "Plain Run") || fail "no question whether to quit ($desktop)"
    waits "the question shown" 30 viewable "$box"
    waits "the question taking the keyboard as it shows" 10 has_keyboard "$box"
}
# start_at X Y: the game started with its window stored at that place; the
# question it asks lies wholly on the screen.
start_at() {
    "$settings_files" window "$folder/WindowSetting.sav" restore=1 confirmquit=1 confirmtitle=0 left="$1" top="$2"
    start_game
    # A place the game does not start at (past the top: it keeps its title on
    # the screen) the window is moved to, as a player could move it.
    if ! [[ "$(rect "$win")" =~ ^$1\ $2\  ]]; then
        xdotool windowmove "$win" "$1" "$2"
        waits "the game window moved to $1,$2" 10 above_top
    fi
    # The pointer rests away from where the question shows.
    xdotool mousemove 0 $((root_h - 1))
    ask
    waits "the question wholly on the $root_w x $root_h screen with the game window at $(rect "$win") (the question at $(rect "$box"))" \
        10 on_screen "$box"
    echo "the question wholly on the screen with the game window at $(rect "$win"): $(rect "$box") ($desktop)"
}
# answers_no KEYS...: the keys typed to the question answer No: it goes, the game goes on.
answers_no() {
    xdotool key "$@"
    waits "the question gone after $*" 10 alone
    # The game's pump still answers: two pings, one after the other (a game
    # told Yes destroys its window instead).
    "$WM_PING" "$win" 10000 >/dev/null 2>&1 && "$WM_PING" "$win" 10000 >/dev/null 2>&1 &&
        kill -0 "$pid" 2>/dev/null || fail "$* answered Yes, not No ($desktop)"
    echo "$* answers No ($desktop)"
}
# answers_yes KEYS...: the keys typed to the question answer Yes: the game ends.
answers_yes() {
    xdotool key "$@"
    ended_with 0 "$* typed to the question ($desktop)"
    echo "$* answers Yes ($desktop)"
}

start_at 120 90
answers_no Escape
for keys in "Tab Return" "Tab space" "Right space" "shift+Tab Return" "Left Return" "Down Return" alt+F4; do
    ask
    # shellcheck disable=SC2086 # the keys typed one after another
    answers_no $keys
done
ask
answers_yes Return

start_at 1300 700
answers_yes space
start_at -700 300
answers_yes Tab Tab Return
start_at 300 -600
answers_yes Right Left space
