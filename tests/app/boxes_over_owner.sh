#!/usr/bin/env bash
# Boxes and dialogs under a window manager: the script error dialog and the
# quit question are dialogs of the game window to the manager (transient for
# it, of the dialog type), and the question stays above the game when the
# game is activated. While the question is up the game window still answers:
# where the question was moved from it shows its frame again, it answers the
# manager's ping within a second, and a second close request opens no second
# question. Return then answers Yes. Both offer moving and closing only.
#
# The game (stopped_run.qasm) fills its view with orange and then meets an
# undefined instruction.
#
# Usage (on an X server of its own under openbox, as ctest runs it through
# xvfb-run and under_window_manager.sh):
#   boxes_over_owner.sh TobinRun partsdecl qinasm work-folder wm_close wm_ping
# Needs xdotool, xprop, xwininfo, ImageMagick's import and convert, and the
# test tools wm_find and wm_sync as $WM_FIND and $WM_SYNC (ctest names them).
set -euo pipefail

tobin=$1
partsdecl=$2
qinasm=$3
work=$4
wm_close=$5
wm_ping=$6

source "$(dirname "$0")/stopped_game.sh"

# dialog_of_game ID: the window is the game window's dialog to the manager,
# once it shows (a window is named before its other properties are set).
dialog_of_game() {
    local owner
    until_seen "the window $1 shown" 30 viewable "$1"
    owner=$(xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
    [ -n "$owner" ] && (($(printf '%d' "$owner") == win)) &&
        xprop -id "$1" _NET_WM_WINDOW_TYPE | grep -q '= _NET_WM_WINDOW_TYPE_DIALOG$'
}
# close_only ID: the window asks the manager for moving and closing only
# (Motif hints: functions move and close; decorations border, title and
# menu), and the manager offers neither maximising nor resizing it.
close_only() {
    xprop -id "$1" _MOTIF_WM_HINTS | grep -q '= 0x3, 0x24, 0x1a, ' || return 1
    until_seen "the window $1's allowed actions" 30 eval "xprop -id $1 _NET_WM_ALLOWED_ACTIONS | grep -q CLOSE"
    ! xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | grep -qE 'MAXIMIZE|RESIZE'
}
# above_game ID: the manager stacks the window above the game's.
above_game() {
    local id n=0 at_game=-1 at_box=-1
    for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*window id # //; s/,/ /g'); do
        (($(printf '%d' "$id") == win)) && at_game=$n
        (($(printf '%d' "$id") == $(printf '%d' "$1"))) && at_box=$n
        n=$((n + 1))
    done
    ((at_game >= 0 && at_box > at_game))
}
# questions: how many windows other than the game's bear the game's name.
questions() { echo $(($("$WM_FIND" --title "Stopped Run" | wc -l) - 1)); }

start_game
xdotool windowmove --sync "$win" 0 0

dialog=$(wait_window "Kelp3VMｴﾗｰ") || fail "no error dialog"
dialog_of_game "$dialog" || fail "the error dialog is no dialog of the game window to the manager"
close_only "$dialog" || fail "the error dialog offers more than moving and closing it"
# Escape is its stop, typed where the keyboard is: the dialog takes it as it shows.
waits "the error dialog holding the keyboard" 30 has_keyboard "$dialog"
xdotool key Escape
until_seen "the error dialog closed by Escape" 30 eval '[ -z "$(window_named "Kelp3VMｴﾗｰ")" ]'

"$wm_close" "$win"
box=$(wait_window "Stopped Run") || fail "no question whether to quit"
dialog_of_game "$box" || fail "the quit question is no dialog of the game window to the manager"
close_only "$box" || fail "the quit question offers more than moving and closing it"
# The game window activated as the user would from the desktop: the subject here.
xdotool windowactivate "$win"
"$WM_SYNC" || fail "the window manager did not answer"
above_game "$box" || fail "the quit question went below the game window activated"

# The question moved off the game: the game's frame shows where it was.
read -r bx by < <(origin "$box")
until_seen "the question over the game's view" 30 eval '! orange $((bx + 20)) $((by + 20))'
xdotool windowmove "$box" 1200 900
started=$SECONDS
until_seen "the game's frame where the question was" 5 orange $((bx + 20)) $((by + 20))
echo "the game drew its frame again within $((SECONDS - started)) s of the question's move"

"$wm_ping" "$win" 1000 || fail "the game window did not answer the manager's ping while the question was up"

"$wm_close" "$win"
# Two pings answered: the game's pump read the close with the first and came
# back round after handling it, a second question made by then.
"$wm_ping" "$win" 5000 >/dev/null && "$wm_ping" "$win" 5000 >/dev/null ||
    fail "the game window did not answer the manager's ping after a second close request"
(($(questions) == 1)) || fail "a second close request opened a second question"

# Return typed where the keyboard is: the question, which the game passes it
# to while the question is up, the game window activated or closed meanwhile.
waits "the question holding the keyboard" 30 has_keyboard "$box"
xdotool key Return
ended_with 1 "Yes to the question whether to quit"
echo "boxes over their owner: dialogs of the game, above it, the game painting and answering meanwhile"
