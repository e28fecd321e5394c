#!/usr/bin/env bash
# Windows come back where they were on a desktop with a window manager: a
# window's outer rectangle (the manager's frame with its title bar included)
# is the same at every opening, however often it is closed and opened again.
#
# One table of windows: the game window (restore placement on) and the log
# window its script keeps, both opened by the start of a small game
# (placed_run.qasm) and closed by the game window's close box, which ends it;
# the five developer windows of the demo's development copy, each opened from
# its game window's plug-in menu and closed by its close box. Each window is
# dragged to its first place, closed and opened three times there, the third
# time dragged to its second place, and closed and opened three times there.
# The small game's windows are then maximised (a double click on the title
# bar) and closed: they open at their places again, not maximised; the
# game window goes to full screen and back (F11 twice) a few times, back at
# its place each time; and three times it is closed in full screen, starts
# in full screen and is brought back by F11, at its place each time.
#
# Usage (on an X server of its own with a window manager, as ctest runs it
# under xvfb-run and under_window_manager.sh):
#   window_places.sh TobinRun qinasm tobin_settings_files demo-debug-folder work-folder wm_close screen_rgb
# Needs xdotool, xwininfo and xprop.
set -euo pipefail

tobin=$1
qinasm=$2
settings_files=$3
demo=$4
base=$5
wm_close=$6
screen_rgb=$7
here=$(dirname "$0")
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "no window manager runs" >&2; exit 1; }

# The small game: its script assembled, its start file.
small=$base.small
rm -rf "$small"
mkdir -p "$small"
"$qinasm" "$here/placed_run.qasm" "$small/Game.jab" >/dev/null
printf 'GameName = "Placed Run"\nBootName = "PlacedRun%s"\nCodeName = "Game.jab"\nSaveFolder = "SaveData"\n' $$ \
    >"$small/TobinStart.ini"

# The table: a window by its title, the group that opens it (the small
# game's start, or the development copy's plug-in menu row), and its two
# places (where its outer rectangle's top-left is dragged). The developer
# windows keep to the left of the development copy's game window, whose menu
# strip opens them.
table=(
    # title                 group     place 1    place 2
    "Placed Run"            small     "700 80"   "300 400"
    "Placed Run log"        small     "20 60"    "1200 700"
    "ﾃﾞﾊﾞｯｶﾞ - TobinRun"  plugin:0  "10 30"    "60 560"
    "変数デバッガ"          plugin:1  "30 50"    "80 580"
    "ログビューワ"          plugin:2  "50 70"    "40 600"
    "ﾊﾟｰﾂﾃﾞﾊﾞｯｶﾞ"        plugin:3  "20 90"    "70 620"
    "サウンドデバッガ"      plugin:4  "40 110"   "20 640"
)

# play GAME WORK TITLE: the game copied into a fresh work folder (demo_play.sh),
# its game window known by that title; the window setting restores the
# placement and asks nothing before quitting or returning to the title.
play() {
    game=$1
    work=$2
    source "$here/demo_play.sh"
    game_title=$3
    # The screen read quicker than import reads it: the plug-in menu is looked for at every opening.
    snap() { "$screen_rgb" "$shot"; }
    local folder
    folder="$work/home/Documents/Marrowind/$(sed -n 's/^GameName = "\(.*\)"/\1/p' "$game/TobinStart.ini")/SaveData"
    mkdir -p "$folder"
    "$settings_files" window "$folder/WindowSetting.sav" restore=1 confirmquit=0 confirmtitle=0
}

# outer ID: the window's outer rectangle, "left top width height": that of
# its top-level ancestor, the frame the manager put it in; false while it has
# none yet.
outer() {
    local id=$1 info framed=0
    while :; do
        info=$(xwininfo -children -stats -id "$id" 2>/dev/null) || return 1
        [[ $info =~ Parent\ window\ id:\ 0x[0-9a-f]+\ \(the\ root\ window\) ]] && break
        [[ $info =~ Parent\ window\ id:\ (0x[0-9a-f]+) ]] || return 1
        id=${BASH_REMATCH[1]}
        framed=1
    done
    ((framed)) || return 1
    [[ $info =~ Absolute\ upper-left\ X:\ +(-?[0-9]+).*Absolute\ upper-left\ Y:\ +(-?[0-9]+).*Width:\ ([0-9]+).*Height:\ ([0-9]+) ]] ||
        return 1
    echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]} ${BASH_REMATCH[4]}"
}
framed() { outer "$1" >/dev/null; }
is_at() { [ "$(outer "$1")" = "$2" ]; }
top_left_at() {
    local x y
    read -r x y _ < <(outer "$1") && ((x == $2 && y == $3))
}
maximised() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ; }
gone() { ! xwininfo -id "$1" >/dev/null 2>&1; }


# The windows of the group being played: rows (indices into the table) and
# their ids, in the same order, and each row's rectangle at its place.
rows=()
ids=()
declare -A rect

open_group() {
    ids=()
    local row title id
    if [ "$1" = small ]; then
        start_game
        ids+=("$win")
    else
        plugin "${1#plugin:}"
    fi
    for row in "${rows[@]}"; do
        title=${table[row * 4]}
        [ "$title" = "Placed Run" ] && continue
        id=$(wait_window "$title") || fail "no window $title"
        ids+=("$id")
    done
}
# quit: the game window's close box ends the game.
quit() {
    "$wm_close" "$win" || fail "the game window's close message was not sent"
    ended_with 0 "the game window's close box"
}
close_group() {
    if [ "$1" = small ]; then
        quit
        return
    fi
    "$wm_close" "${ids[0]}" || fail "the close message was not sent"
    waits "${table[rows[0] * 4]} gone after its close box" 30 gone "${ids[0]}"
}
# drag PLACE: each window moved as a person drags it, to the top-left of its
# place 1 or 2 (xdotool asks the manager, which puts the frame there); its
# rectangle noted.
drag() {
    local i row x y
    for i in "${!rows[@]}"; do
        row=${rows[i]}
        read -r x y <<<"${table[row * 4 + 1 + $1]}"
        waits "${table[row * 4]} framed by the manager" 30 framed "${ids[i]}"
        xdotool windowmove "${ids[i]}" "$x" "$y"
        waits "${table[row * 4]} dragged to $x, $y" 10 top_left_at "${ids[i]}" "$x" "$y"
        rect[$row]=$(outer "${ids[i]}")
    done
}
# expect WHEN: each window at its noted rectangle (once the manager has framed it).
expect() {
    local i row end=$((SECONDS + 10))
    for i in "${!rows[@]}"; do
        row=${rows[i]}
        until is_at "${ids[i]}" "${rect[$row]}"; do
            ((SECONDS < end)) || fail "${table[row * 4]} at $(outer "${ids[i]}"), not at ${rect[$row]}, $1"
            sleep 0.1
        done
    done
}

# places GROUP: the group's windows dragged to their first places, closed;
# three times opened (each at its place) and closed, the third time dragged
# to their second places first; three times opened at those and closed.
places() {
    local group=$1 i time=$SECONDS k
    rows=()
    for ((i = 0; i < ${#table[@]}; i += 4)); do
        [ "${table[i + 1]}" = "$group" ] && rows+=($((i / 4)))
    done
    open_group "$group"
    drag 1
    close_group "$group"
    for k in 1 2 3; do
        open_group "$group"
        expect "at opening $k at place 1"
        ((k < 3)) || drag 2
        close_group "$group"
    done
    for k in 1 2 3; do
        open_group "$group"
        expect "at opening $k at place 2"
        close_group "$group"
    done
    echo "$group: its windows held their places at every opening ($((SECONDS - time)) s)"
}

# closed_maximised GROUP: the group's windows opened, each maximised by a
# double click on its title bar, and closed; opened again, they are at their
# places, not maximised. They are left open.
closed_maximised() {
    local i x y w end
    open_group "$1"
    for i in "${!rows[@]}"; do
        # Raised first (a window maximised before may cover it), and once the
        # manager has acted on that, clicked twice; a loaded machine can hold
        # the two clicks apart past the manager's double-click time, and the
        # click is then tried again.
        local tries=0
        until maximised "${ids[i]}"; do
            ((tries++ < 3)) || fail "${table[rows[i] * 4]} not maximised by a double click on its title bar"
            # (activating is how a user brings a covered window up; no key follows)
            xdotool windowactivate --sync "${ids[i]}"
            "$WM_SYNC" || fail "the window manager did not answer"
            read -r x y w _ < <(outer "${ids[i]}")
            xdotool mousemove $((x + w / 2)) $((y + 8)) click --repeat 2 --delay 80 1
            "$WM_SYNC" || fail "the window manager did not answer"
            end=$((SECONDS + 3))
            until maximised "${ids[i]}" || ((SECONDS >= end)); do sleep 0.1; done
        done
    done
    close_group "$1"
    open_group "$1"
    expect "after it was closed maximised"
    for i in "${!rows[@]}"; do
        ! maximised "${ids[i]}" || fail "${table[rows[i] * 4]} closed maximised opened maximised"
    done
}

# The small game's windows; at the end the game window goes to full screen
# and back, with restore placement on, back at its place each time.
play "$small" "$base" '^Placed Run$'
places small
closed_maximised small
# The pointer away from the top row, where it would bring the full-screen menu down.
xdotool mousemove $((root_w / 2)) $((root_h / 2))
rows=(0)
ids=("$win")
for k in 1 2 3 4 5; do
    waits "the game window holding the keyboard ($k)" 30 has_keyboard "$win"
    xdotool key F11
    waits "the game window in full screen ($k)" 10 is_at "$win" "0 0 $root_w $root_h"
    xdotool key F11
    expect "back from full screen ($k)"
    # Once the manager and the game have acted on everything since, it has not moved on.
    "$WM_SYNC" || fail "the window manager did not answer"
    taken
    expect "a moment after it came back from full screen ($k)"
done
echo "the game window came back from full screen at its place each time"
# Closed in full screen, three times: the game starts in full screen, and F11
# brings the window back to its place (which must not creep by the frame).
for k in 1 2 3; do
    waits "the game window holding the keyboard before its close ($k)" 30 has_keyboard "$win"
    xdotool key F11
    waits "the game window in full screen before its close ($k)" 10 is_at "$win" "0 0 $root_w $root_h"
    quit
    start_game
    ids=("$win")
    xdotool mousemove $((root_w / 2)) $((root_h / 2))
    waits "the game started in full screen ($k)" 30 is_at "$win" "0 0 $root_w $root_h"
    # The full-screen menu, brought down while the pointer was on the top row, goes with the pointer away.
    waits "no full-screen menu ($k)" 10 eval '[ -z "$(window_named "Placed Run")" ]'
    waits "the game window started in full screen holding the keyboard ($k)" 30 has_keyboard "$win"
    xdotool key F11
    expect "back from full screen after a start in full screen ($k)"
done
echo "a game window closed in full screen came back to its place each time"
quit

# The developer windows, the development copy's game window put to their right.
play "$demo" "$base.dev" '^TobinRun Demo \[ [0-9.]+ \]$'
start_game
waits "the game window framed by the manager" 30 framed "$win"
xdotool windowmove "$win" 890 0
wait_window "TobinRun Demo script log" >/dev/null || fail "no script log window: the title was not shown"
for group in plugin:0 plugin:1 plugin:2 plugin:3 plugin:4; do
    places "$group"
done
quit
echo "every window came back where it was"
