#!/usr/bin/env bash
# Full screen and the close key on an X server with a window manager or
# none (a kiosk's): F11 and Alt+Enter make the game window cover the whole
# screen and bring it back to its place; a game closed in full screen starts
# in full screen, and F11 then brings it back to its place, three times over
# (the place must not creep); Alt+F4 asks whether to quit, as the close box
# does: No keeps the game, Yes ends it.
#
# Usage (on an X server of its own, as ctest runs it under xvfb-run, alone
# or under under_window_manager.sh):
#   full_screen.sh TobinRun qinasm tobin_settings_files work-folder wm_close
# Needs xdotool, xwininfo and xprop.
set -euo pipefail

source "$(dirname "$0")/plain_game.sh"
# The window setting: restore placement on, its place, the quit question asked.
"$settings_files" window "$folder/WindowSetting.sav" restore=1 confirmquit=1 confirmtitle=0 left=120 top=90

is_at() { [ "$(rect "$1")" = "$2" ]; }
waits_detail() { echo " ($desktop); the game window $win is at $(rect "$win"), the keyboard on $(xdotool getwindowfocus 2>&1)"; }
# Nothing here gives a window the keyboard (has_keyboard reads where the
# player's keys go): the game and its boxes take it as they show, and have
# it back as a box closes.
# game_box: a box of the game (the question whether to quit, or About), a
# dialog named as the game; the full-screen menu's window, named so too, is none.
game_box() {
    local id
    for id in $("$WM_FIND" --title "Plain Run"); do
        ((id != win)) && xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_DIALOG' &&
            echo "$id" && return 0
    done
    return 0
}
has_box() { [ -n "$(game_box)" ]; }
alone() { ! has_box; }
# press KEYS: typed as a person types, once no other window of the game
# shows (the full-screen menu, brought down while the pointer was on the
# top row at a start, goes when the pointer is away) and the game window has
# the keyboard again.
press() {
    waits "no other window of the game before $1" 10 alone
    waits "the game window with the keyboard before $1" 10 has_keyboard "$win"
    xdotool key "$1"
}
# answer KEY: the box of the game (the question whether to quit, or About)
# shows with the keyboard, and is answered with that key.
answer() {
    local box
    waits "a box of the game" 60 has_box
    box=$(game_box)
    waits "the box with the keyboard" 30 has_keyboard "$box"
    xdotool key "$1"
}
full="0 0 $root_w $root_h"
# The place the window opens at: its frame's top-left where it was stored
# (once a manager has framed it).
framed() { [ "$desktop" = "without a window manager" ] || ! xwininfo -children -id "$1" | grep -q 'Parent window id: .*(the root window)'; }
placed() {
    local x y
    framed "$win" && read -r x y _ < <(rect "$win") && ((x == 120 && y == 90))
}
# start: the game started, the pointer then put away from the top row, where
# it would bring the full-screen menu down.
start() {
    start_game
    xdotool mousemove $((root_w / 2)) $((root_h / 2))
}

start
waits "the game window at its stored place" 30 placed
place=$(rect "$win")
for key in F11 alt+Return F11; do
    press "$key"
    waits "the game window covering the screen after $key" 10 is_at "$win" "$full"
    press "$key"
    waits "the game window back at its place after $key again" 10 is_at "$win" "$place"
done
echo "F11 and Alt+Enter cover the screen and come back ($desktop)"

# Closed in full screen, three times: each start is in full screen, and F11 brings the window back to its place.
press F11
waits "the game window covering the screen" 10 is_at "$win" "$full"
for k in 1 2 3; do
    "$wm_close" "$win" || fail "the game window's close message was not sent"
    answer Return
    ended_with 0 "Yes to the question whether to quit"
    start
    waits "the game started in full screen ($k)" 30 is_at "$win" "$full"
    press F11
    waits "the game window back at its place after a start in full screen ($k)" 10 is_at "$win" "$place"
    ((k == 3)) || press F11
    ((k == 3)) || waits "the game window covering the screen ($k)" 10 is_at "$win" "$full"
done
echo "a game closed in full screen comes back to its place ($desktop)"

# The full-screen menu: the pointer resting on the screen's top row brings
# the game's menu strip down over the game, drawn as the window's own strip,
# with the keyboard. A click on its first caption opens that menu and the
# keys work in it: Up highlights Quit and Return chooses it (the question
# whether to quit, answered No), Right goes on to the help menu and Return
# chooses About (answered OK). A command chosen closes the strip, and so
# does the pointer leaving it; F11 does nothing while it is up. After each
# the game has the keyboard again: F11 brings the window back to its place.
# (The game draws nothing: the screen is black where it shows.)
strip_shown() { screen_is 300 11 219 219 219; }
strip_gone() { screen_is 300 11 0 0 0; }
into_full_screen() {
    press F11
    waits "the game window covering the screen" 10 is_at "$win" "$full"
    until_seen "the game's view at the top of the screen ($desktop)" 30 strip_gone
}
back_to_place() {
    press F11
    waits "the game window back at its place after $1 ($desktop)" 10 is_at "$win" "$place"
}
# strip_down: the pointer rests on the top row over the first caption until
# the strip shows, in a window of the game's own, named as the game, that
# takes the keyboard.
menu_window() {
    local id
    for id in $("$WM_FIND" --visible --pid "$pid"); do
        ((id != win)) && has_keyboard "$id" && echo "$id" && return 0
    done
    return 1
}
menu_has_keyboard() { menu_window >/dev/null; }
strip_down() {
    xdotool mousemove 30 0
    until_seen "the full-screen menu's strip at the top of the screen ($desktop)" 30 strip_shown
    waits "the full-screen menu with the keyboard" 10 menu_has_keyboard
    [[ "$(xdotool getwindowname "$(menu_window)")" =~ $game_title ]] ||
        fail "the full-screen menu's window not named as the game ($desktop)"
}
# menu KEYS...: the strip down and its first menu opened by a click, then the keys typed in it.
menu() {
    strip_down
    taken
    xdotool click 1
    until_seen "the first menu open in the full-screen menu ($desktop)" 30 menu_open 0 0 8 225 30
    local key
    for key; do
        xdotool key "$key"
        [ "$key" = Up ] && until_seen "Quit highlighted by Up ($desktop)" 30 screen_is 230 81 103 170 250
    done
    return 0
}
# away: the pointer leaves the strip, which goes.
away() {
    xdotool mousemove $((root_w / 2)) $((root_h / 2))
    until_seen "the full-screen menu gone after $1 ($desktop)" 30 strip_gone
}

into_full_screen
menu Up Return
answer Escape
waits "the question gone after No" 10 alone
away "Quit and No"
back_to_place "Quit chosen in the full-screen menu and No"
into_full_screen
menu Right Return
answer Return
waits "About gone after OK" 10 alone
away "About and OK"
back_to_place "About chosen in the full-screen menu and OK"
into_full_screen
strip_down
xdotool key F11
taken
is_at "$win" "$full" || fail "F11 with the full-screen menu up left full screen ($desktop)"
away "the pointer left it"
back_to_place "the full-screen menu closed by the pointer leaving it"
echo "the full-screen menu opens, works by pointer and keys, and gives the keyboard back ($desktop)"

# Alt+F4: the question whether to quit; No keeps the game, Yes ends it.
press alt+F4
answer Escape
waits "the question gone after No" 10 alone
kill -0 "$pid" 2>/dev/null || fail "No to the question ended the game"
press alt+F4
answer Return
ended_with 0 "Yes to the question after Alt+F4"
echo "Alt+F4 asks whether to quit ($desktop)"
