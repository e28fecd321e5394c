# Steps shared by the scripts that play a game (the demo mostly) on an X
# server of their own: a fresh work folder with a copy of the game, the game
# started there, the whole screen taken as raw bytes, waiting for a check and
# failing with the last screenshot and the game's output, the game's other
# windows and their pixels, and the plug-in menu of a development-mode copy.
# Sourced after setting tobin, game and work; windows are found by the
# finder $WM_FIND (wm_find.c, which ctest names, as it names $WM_PING),
# which passes over windows that vanish while it looks, where xdotool's and
# xwininfo's tree walks end on an X error.

[ -x "${WM_FIND:-}" ] && [ -x "${WM_PING:-}" ] || { echo "FAILED: no wm_find or wm_ping (WM_FIND, WM_PING)" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work/home/data" "$work/home/config"
cp -r "$game" "$work/game"
# The last screenshot of the whole screen as raw RGB bytes: a pixel is read
# with od, far quicker than an ImageMagick process per pixel.
shot=$work/shot.rgb
root_w=$(xwininfo -root | sed -n 's/.*Width: *//p')
root_h=$(xwininfo -root | sed -n 's/.*Height: *//p')
pid=
win=

cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    [ -f "$shot" ] && convert -size "${root_w}x$root_h" -depth 8 "rgb:$shot" "$work/failed.png" &&
        echo "last screenshot: $work/failed.png" >&2
    echo "--- game output" >&2
    tail -n 20 "$work/TobinRun.log" >&2 || true
    exit 1
}

# start_game [VARIABLE=VALUE...]: the game in its folder with its own home,
# the variables added to its environment; win is its window once shown (its
# title matching game_title: development mode adds the version to it).
# The pointer is put away first: outside our windows the game reads it from
# the X server's global query, which SDL caches until device motion, and a
# warp (all xdotool makes) brings none, so a window opened under the pointer
# would keep seeing it there after the warp away.
game_title='^TobinRun Demo$'
start_game() {
    xdotool mousemove 0 0
    (cd "$work/game" && exec env -u TOBIN_HEADLESS SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$@" \
        HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
        XDG_RUNTIME_DIR="$work/home" "$tobin") >>"$work/TobinRun.log" 2>&1 &
    pid=$!
    win=$("$WM_FIND" --visible --name "$game_title" --wait 60 | head -n 1) || fail "no game window within 60 s"
}

snap() { import -window root -depth 8 "rgb:$shot"; }

# taken: the game has taken what the server sent it so far and drawn a frame
# on it: two pings of its window ($WM_PING, as a window manager pings)
# answered one after the other, the first by the pump that took the
# pointer's last move, the second by a pump after that frame. A press after
# it comes in a frame after one that read the pointer where it is now.
taken() {
    "$WM_PING" "$win" 30000 >/dev/null && "$WM_PING" "$win" 30000 >/dev/null ||
        fail "the game did not answer a ping within 30 s"
}

# seen_within WHAT SECONDS CHECK...: takes screenshots until the check holds;
# false once that time has passed (the game ending fails the run).
seen_within() {
    local what=$1 end=$((SECONDS + $2))
    shift 2
    while :; do
        snap
        "$@" && return 0
        ((SECONDS < end)) || return 1
        kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting for: $what"
        sleep 0.1
    done
}
# until_seen WHAT SECONDS CHECK...: the same, failing the run with WHAT.
until_seen() { seen_within "$@" || fail "$1"; }

# ended_with CODE AFTER: the game ends within 60 s of AFTER, with that exit code.
ended_with() {
    local code=0 end=$((SECONDS + 60))
    while kill -0 "$pid" 2>/dev/null; do
        ((SECONDS < end)) || fail "the game still runs 60 s after $2"
        sleep 0.1
    done
    wait "$pid" || code=$?
    pid=
    ((code == $1)) || fail "$2 ended the game with $code, not $1"
}

# window_named TITLE: the id of a window with exactly that title, other than
# the game's once that is known.
window_named() {
    local id
    for id in $("$WM_FIND" --title "$1"); do
        ((id != ${win:-0})) && echo "$id" && return 0
    done
    return 0
}
# wait_window TITLE: its id once it shows, within 60 s (a loaded machine
# starts the game and makes its windows slowly).
wait_window() {
    local id end=$((SECONDS + 60))
    while :; do
        id=$(window_named "$1")
        [ -n "$id" ] && echo "$id" && return 0
        ((SECONDS < end)) || return 1
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.2
    done
}
# origin ID: the window's top-left on the screen.
origin() {
    local info
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    echo $(sed -n 's/.*Absolute upper-left [XY]: *//p' <<<"$info")
}
# viewable ID: the window is mapped and shown.
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
# has_keyboard ID: the X input focus is on that shown window (its id in any base).
has_keyboard() { viewable "$1" && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(printf '%d' "$1")" ]; }
# click_for_keyboard ID X Y: the window given the keyboard as a user gives it:
# a click at (X, Y) of it, a spot that does nothing else (its menu strip's
# empty end, say), unless it holds the keyboard already; done once it does.
click_for_keyboard() {
    local x y
    has_keyboard "$1" && return 0
    read -r x y < <(origin "$1")
    xdotool mousemove $((x + $2)) $((y + $3)) click 1
    waits "the window $1 holding the keyboard after a click on it" 30 has_keyboard "$1"
}
# rect ID: the rectangle the screen shows of the window, "left top width
# height": that of its top-level ancestor (the manager's frame, if any).
rect() {
    local id=$1 info
    while :; do
        info=$(xwininfo -children -stats -id "$id" 2>/dev/null) || return 1
        [[ $info =~ Parent\ window\ id:\ 0x[0-9a-f]+\ \(the\ root\ window\) ]] && break
        [[ $info =~ Parent\ window\ id:\ (0x[0-9a-f]+) ]] || return 1
        id=${BASH_REMATCH[1]}
    done
    [[ $info =~ Absolute\ upper-left\ X:\ +(-?[0-9]+).*Absolute\ upper-left\ Y:\ +(-?[0-9]+).*Width:\ ([0-9]+).*Height:\ ([0-9]+) ]] ||
        return 1
    echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]} ${BASH_REMATCH[4]}"
}
# waits WHAT SECONDS CHECK...: the check holds within that time (no
# screenshots). A script's waits_detail, if it has one, adds to the failure.
waits() {
    local what=$1 end=$((SECONDS + $2))
    shift 2
    until "$@"; do
        ((SECONDS < end)) || fail "$what$(! declare -F waits_detail >/dev/null || waits_detail)"
        kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting for: $what"
        sleep 0.1
    done
}
# screen_is X Y R G B: the screen's pixel in the last screenshot is that
# colour, give or take 12 in each channel.
screen_is() {
    local r g b
    read -r r g b < <(od -An -tu1 -v -j $((($2 * root_w + $1) * 3)) -N 3 "$shot") || return 1
    ((r - $3 <= 12 && $3 - r <= 12 && g - $4 <= 12 && $4 - g <= 12 && b - $5 <= 12 && $5 - b <= 12))
}
# menu_open X Y CX LX LY: a window's menu at (X, Y) is open: its caption
# (at CX of the strip) in the highlight's blue, its drop-down's white at
# (LX, LY) beside its rows.
menu_open() { screen_is $(($1 + $3)) $(($2 + 4)) 97 164 244 && screen_is $(($1 + $4)) $(($2 + $5)) 252 252 252; }
# plugin ROW: the plug-in menu's entry in that row (0 the debugger) chosen
# with the pointer: the menu's caption is the third of the strip, its rows
# 18 pixels apart under it. The row is clicked once the menu shows: a loaded
# machine may take seconds to open it, and a click it took as no more than
# the window's focus leaves it shut, so the caption is clicked again then.
plugin() {
    local x y tries=1
    read -r x y < <(origin "$win")
    xdotool mousemove $((x + 200)) $((y + 11))
    xdotool click 1
    until seen_within "the game window's plug-in menu open" 15 menu_open "$x" "$y" 240 230 100; do
        ((tries++ < 3)) || fail "the game window's plug-in menu open"
        xdotool click 1
    done
    xdotool mousemove $((x + 160)) $((y + 38 + 18 * $1))
    taken
    xdotool click 1
}
