# Steps shared by the scripts that play the demo on an X server of their own:
# a fresh work folder with a copy of the game, the game started there, the
# whole screen taken as raw bytes, waiting for a check and failing with the
# last screenshot and the game's output. Sourced after setting tobin, game
# and work.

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
game_title='^TobinRun Demo$'
start_game() {
    (cd "$work/game" && exec env -u TOBIN_HEADLESS SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$@" \
        HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
        XDG_RUNTIME_DIR="$work/home" "$tobin") >>"$work/TobinRun.log" 2>&1 &
    pid=$!
    win=$(timeout 60 xdotool search --sync --onlyvisible --name "$game_title" | head -n 1) ||
        fail "no game window within 60 s"
}

snap() { import -window root -depth 8 "rgb:$shot"; }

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
