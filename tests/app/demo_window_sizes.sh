#!/usr/bin/env bash
# Plays the demo's title in windows of other sizes than its 1024 x 768 view,
# resized by the X server as a window manager would: wider but lower (the view
# fitted inside, centred across, between black bars), smaller both ways (the view at
# 1 : 1 from the client area's corner) and larger (scaled up with its aspect
# kept, between black bars). At each size the 3D window's scene fills its frame
# where the view is drawn, and the real pointer, moved and pressed over the Log
# button where it is drawn, shows the button's cursor and pressed looks there.
#
# Usage (on an X server of its own, large enough for a 1600 x 1200 window):
#   demo_window_sizes.sh TobinRun demo-game-folder work-folder
# Needs xdotool, xwininfo and ImageMagick's import and convert.
set -euo pipefail

tobin=$1
game=$2
work=$3

source "$(dirname "$0")/demo_play.sh"

# The window's corner on the screen and its size.
wx=0
wy=0
ww=0
wh=0
locate_window() {
    local info
    info=$(xwininfo -id "$win" 2>/dev/null) || return 1
    wx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    wy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    ww=$(sed -n 's/.*Width: *//p' <<<"$info")
    wh=$(sed -n 's/.*Height: *//p' <<<"$info")
}

# Where the view lies in a window of the current size: the client area below
# the menu strip; the view fitted inside with its aspect kept when the client
# area is larger either way, else at 1 : 1; centred, never left of or above its
# corner.
strip=22
fw=1024
fh=768
ox=0
oy=0
place() {
    local cw=$ww ch=$((wh - strip)) h w larger=0
    fw=1024
    fh=768
    ((cw > 1024 || ch > 768)) && larger=1
    h=$((cw * 768 / 1024))
    if ((h > ch)); then
        w=$((1024 * ch / 768))
        if ((w >= 1024 || larger)); then
            fw=$w
            fh=$ch
        fi
    elif ((h >= 768 || larger)); then
        fw=$cw
        fh=$h
    fi
    ox=$(((cw - fw) / 2))
    oy=$(((ch - fh) / 2))
    ((ox >= 0)) || ox=0
    ((oy >= 0)) || oy=0
}

# screen VX VY: the screen point where the view point is drawn.
sx=0
sy=0
screen() {
    sx=$((wx + ox + $1 * fw / 1024))
    sy=$((wy + strip + oy + $2 * fh / 768))
}

# is VX VY R G B: the view point shows that colour, give or take 12 in each channel.
is() {
    local r g b
    screen "$1" "$2"
    read -r r g b < <(od -An -tu1 -v -j $(((sy * root_w + sx) * 3)) -N 3 "$shot") || return 1
    ((r - $3 <= 12 && $3 - r <= 12 && g - $4 <= 12 && $4 - g <= 12 && b - $5 <= 12 && $5 - b <= 12))
}
# sky VX VY: the view point shows the 3D scene's blue sky.
sky() {
    local r g b
    screen "$1" "$2"
    read -r r g b < <(od -An -tu1 -v -j $(((sy * root_w + sx) * 3)) -N 3 "$shot") || return 1
    ((b > 150 && b > r + 60))
}
# black CX CY: the client point (not a view point) is black.
black() {
    local r g b
    read -r r g b < <(od -An -tu1 -v -j $((((wy + strip + $2) * root_w + wx + $1) * 3)) -N 3 "$shot") || return 1
    ((r + g + b < 10))
}

frame() { is "$1" "$2" 230 210 120; }
normal() { is 380 "$1" 35 51 121; }
cursor() { is 380 "$1" 53 97 176; }
pressed() { is 380 "$1" 27 34 86; }

# The 3D window (its scene 208 x 84 at 372, 24 in a frame 4 pixels wide): the
# frame drawn on all four sides and the scene's sky reaching both top corners
# inside it.
drawn_here() {
    locate_window && place || return 1
    frame 370 66 && frame 582 66 && frame 476 22 && frame 476 110 && sky 376 28 && sky 575 28
}

start_game
xdotool mousemove 0 0
locate_window
strip=$((wh - 768))
((strip > 0)) || fail "the window has no menu strip above its view ($ww x $wh)"
until_seen "the title in the window of the view's size" 120 drawn_here

for size in "1200 700" "900 600" "1600 1200"; do
    read -r w h <<<"$size"
    xdotool windowsize "$win" "$w" "$h"
    until_seen "the window at $w x $h" 30 eval 'locate_window && ((ww == w && wh == h))'
    until_seen "the view and the 3D window's scene in its frame at $w x $h" 30 drawn_here
    # Black bars beside a view narrower than the client area; a view higher
    # than it reaches its bottom row.
    if ((ox > 0)); then
        black $((ox - 1)) 100 || fail "the bar left of the view at $w x $h"
        black $((ox + fw)) 100 || fail "the bar right of the view at $w x $h"
    fi
    if ((fh > wh - strip)) && black $((ox + 500)) $((wh - strip - 1)); then
        fail "the view down to the client area's bottom row at $w x $h"
    fi

    # The pointer over the sky beside the buttons leaves Log in its normal look;
    # over the Log button where it is drawn, its cursor look; pressed, its pressed look.
    screen 200 200
    xdotool mousemove "$sx" "$sy"
    until_seen "Log's normal look with the pointer beside it at $w x $h" 30 eval 'normal 410'
    screen 380 410
    xdotool mousemove "$sx" "$sy"
    until_seen "Log's cursor look under the pointer at $w x $h" 30 eval 'cursor 410 && normal 346'
    xdotool mousedown 1
    until_seen "Log's pressed look at $w x $h" 30 eval 'pressed 410'
    xdotool mouseup 1
    until_seen "Log's cursor look after the click at $w x $h" 30 eval 'cursor 410'
done
echo "the demo's title is drawn and answers the pointer where it should at every window size"
