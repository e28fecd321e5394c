# The demo's title as the scripts that play it read it: the view in the
# game's window, the pointer moved in the view's pixels, pixels and areas of
# the last screenshot, the colours and places of the title's pictures, and
# the level of what the mixer played. Sourced after demo_play.sh.

# What the game's mixer plays, as the disk audio driver writes it: 16-bit
# stereo at 44100 Hz.
audio=$work/audio.raw
ox=0
oy=0

# The game's 1024 x 768 view lies at the bottom of the window, below the menu strip.
locate_view() {
    local info
    info=$(xwininfo -id "$win" 2>/dev/null) || return 1
    ox=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    oy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    local height
    height=$(sed -n 's/.*Height: *//p' <<<"$info")
    oy=$((oy + height - 768))
}

# Points are in the game's view.
move() { xdotool mousemove $((ox + $1)) $((oy + $2)); }

# is X Y R G B: the view's pixel is that colour, give or take 12 in each channel.
is() { screen_is $((ox + $1)) $((oy + $2)) "$3" "$4" "$5"; }

# ink X Y W H R G B: how many pixels of the rectangle of the last screenshot
# have that colour, give or take 6%.
ink() {
    convert -size "${root_w}x$root_h" -depth 8 "rgb:$shot" -crop "$3x$4+$((ox + $1))+$((oy + $2))" +repage \
        -fuzz 6% -fill black +opaque "rgb($5,$6,$7)" -fill white -opaque "rgb($5,$6,$7)" -format "%[fx:int(mean*w*h+0.5)]" info:
}

# Colours of the demo's pictures and texts.
gem() { is "$1" "$2" 241 101 131; }
frame() { is "$1" "$2" 230 210 120; }
normal() { is 380 "$1" 35 51 121; }
cursor() { is 380 "$1" 53 97 176; }
pressed() { is 380 "$1" 27 34 86; }
framed_slot() { frame 801 640 && frame 830 561 && frame 910 640; }
# The menu's check boxes, their boxes 16 pixels wide at the column's left, by
# their tops: checked shows the mark's black, hovered the lighter box.
panel_box=547
soft_box=569
hard_box=591
checked() { is 360 $(($1 + 8)) 0 0 0; }
box_hovered() { is 355 $(($1 + 3)) 237 237 237; }
panel_shown() { frame 24 24 && frame 359 107; }
panel_hidden() { ! frame 24 24 && ! frame 359 107; }
# The confirm dialog's frame corners, its Yes and No buttons; a button under
# the cursor shows its lighter look.
dialog_shown() { frame 312 300 && frame 711 467 && is 430 410 66 156 86 && is 610 410 176 76 76; }
dialog_gone() { ! frame 312 300 && ! frame 711 467; }
home_empty() { ! gem 166 614; }

# differs BEFORE AFTER: the number of pixels the two pictures differ in.
differs() {
    local differ
    differ=$(compare -metric AE -fuzz 3% "$1" "$2" null: 2>&1) || true
    echo "${differ%%.*}"
}
# changes CROP NAME PIXELS: CROP's picture differs in more than PIXELS from
# its first within 4 s.
changes() {
    local i
    "$1" "$work/${2}0.png"
    for i in $(seq 20); do
        sleep 0.2
        "$1" "$work/$2.png"
        (($(differs "$work/${2}0.png" "$work/$2.png") > $3)) && return 0
    done
    return 1
}

# The line of the message log: its white text; log_paged: drawn anew, other
# than log_line took it into log0.png (after Log pages it back).
log_ink() { ink 190 115 440 30 250 250 250; }
log_line() { import -window root -crop 440x30+$((ox + 190))+$((oy + 115)) +repage "$1"; }
log_paged() { snap && (($(log_ink) >= 100)) && log_line "$work/log.png" && (($(differs "$work/log0.png" "$work/log.png") > 100)); }

# audio_at: how many bytes of whole frames the mixer has written so far.
audio_at() {
    local n
    n=$(stat -c %s "$audio")
    echo $((n / 4 * 4))
}
# level FROM LOW-HIGH: the RMS level in dB (-999 for silence) of the left
# channel of what the mixer wrote since byte FROM, in that band of hertz.
level() {
    local to
    to=$(audio_at)
    tail -c +$(($1 + 1)) "$audio" | head -c $((to - $1)) >"$work/heard.raw"
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/heard.raw" -n remix 1 sinc -t 30 "$2" stats 2>&1 |
        awk '/^RMS lev dB/ { if ($4 == "-inf") print -999; else printf "%d\n", $4 }'
}

# The fresh title, the gem at home, with the pointer kept off the window (the
# game may place it when it starts); the gem dragged or resting at X Y.
title_drawn() { xdotool mousemove 0 0 && locate_view && snap && gem 166 614 && framed_slot && normal 346; }
gem_at() { gem "$1" "$2" && home_empty && framed_slot; }
# drag_gem_into_slot: the gem pressed at home and dragged over in steps below
# the menu's column, each step seen on the screen, then dropped close to its
# slot, where it rests.
drag_gem_into_slot() {
    local point x y
    move 166 614
    taken
    xdotool mousedown 1
    taken
    for point in "366 700" "566 700" "766 700" "850 614"; do
        read -r x y <<<"$point"
        move "$x" "$y"
        until_seen "the gem following the cursor to $x, $y" 30 gem_at "$x" "$y"
    done
    xdotool mouseup 1
    until_seen "the gem resting in its slot" 30 gem_at 854 614
}

# press_quit: Quit pressed once it shows its cursor look (Settings above it
# its plain one) and released once it shows its pressed look, so that the
# press and the release fall into frames of their own however slow they come;
# then the confirm dialog shows.
press_quit() {
    move 380 474
    until_seen "Quit's cursor look" 30 eval 'cursor 474 && normal 410'
    xdotool mousedown 1
    until_seen "Quit's pressed look" 30 pressed 474
    xdotool mouseup 1
    until_seen "the confirm dialog after Quit" 30 dialog_shown
}
# answer_yes: the confirm dialog's Yes clicked once it shows its lighter look
# under the cursor; the game ends with 0.
answer_yes() {
    move 422 422
    until_seen "Yes under the cursor" 30 eval '! is 430 410 66 156 86'
    xdotool click 1
    ended_with 0 "Quit"
}
