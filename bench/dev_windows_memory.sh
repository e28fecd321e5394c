#!/usr/bin/env bash
# Resident memory of the demo's development copy with its five developer
# windows open (each from the game window's plug-in menu, then moved off the
# game window), read from /proc once the windows have drawn: "game" with the
# game window alone, "five" with the five windows, the median of a few reads
# a second apart. Each window's UI context holds its own copy of the drawn
# UI's font texture.
#
# Usage (on an X server of its own, as the app tests run):
#   xvfb-run -a -s "-screen 0 1920x1300x24" bash bench/dev_windows_memory.sh \
#       TobinRun demo-debug-folder work-folder [runs]
# Needs xdotool, xwininfo and ImageMagick's import.
set -euo pipefail

tobin=$1
game=$2
base=$3
runs=${4:-3}
here=$(cd "$(dirname "$0")/../tests/app" && pwd)

titles=("ﾃﾞﾊﾞｯｶﾞ - TobinRun" "変数デバッガ" "ログビューワ" "ﾊﾟｰﾂﾃﾞﾊﾞｯｶﾞ" "サウンドデバッガ")

# resident: the median of five reads of the game's resident set, in MB.
resident() {
    local k
    for k in 1 2 3 4 5; do
        awk '/^VmRSS:/ { printf "%.1f\n", $2 / 1024 }' "/proc/$pid/status"
        sleep 1
    done | sort -n | sed -n 3p
}

for ((run = 1; run <= runs; ++run)); do
    work=$base/run$run
    source "$here/demo_play.sh"
    game_title='^TobinRun Demo \[ [0-9.]+ \]$'
    start_game
    # Clear of the script's log window, which opens at the screen's top-left.
    xdotool windowmove "$win" 896 0
    wait_window "TobinRun Demo script log" >/dev/null || fail "no script log window"
    sleep 3
    alone=$(resident)
    for row in "${!titles[@]}"; do
        plugin "$row"
        id=$(wait_window "${titles[row]}") || fail "no window ${titles[row]}"
        xdotool windowmove "$id" $((40 * row)) $((400 + 40 * row))
    done
    sleep 3
    echo "run $run: game ${alone} MB, five ${alone:+$(resident)} MB"
    cleanup
done
