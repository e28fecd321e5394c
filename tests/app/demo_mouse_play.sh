#!/usr/bin/env bash
# Plays the demo's title with real X pointer events and checks screenshots:
# the captions, the message window (its highlight and clip), the screenshot
# from the save folder, the postcard's thumbnail and the frame of the status
# panel's built picture are drawn; the 3D window shows its lit scene (blue
# water and sky, a light stone floor), its water scrolls, its "Fly" flies
# the camera off and back and a click turns its camera; the gem follows the cursor while dragged and rests in its slot,
# whose frame stays drawn;
# the menu's buttons Start, Log and Quit show their cursor and press looks,
# Start shakes the screen, Log draws another line of the log, a click turns
# the card; the "Status panel" check box hides the panel, "Hard shake" takes
# the radio buttons' check from "Soft shake"; "Settings" shows the settings
# screen in place of the menu, where the music's bar is dragged to its end, a
# clicked save slot is highlighted and shown in the combo box, the wheel
# scrolls the list as soon as it opens and past it and back, three rows a
# notch, a click on a scrolled row chooses the slot it shows, letters typed
# into the notes box and then, one click later, into the name entry are
# drawn and "Back" brings the menu again; a volume bar's thumb dragged past
# the window's edge reaches its end; "Reset gem" opens the confirm dialog,
# under which the check boxes and the gem do not answer, and whose No
# closes it with the gem left in place; Quit opens it again
# and its Yes saves and ends the game; the next run shows the gem in its
# slot, the panel hidden and "Hard shake" checked again.
#
# The 3D window's "Full" shows its scene over the whole view and Back brings
# the title again; the dragged gem is drawn above the message window and the
# menu; the combo box opens the slot list under it; the settings screen
# hides the 3D window; at the mixer's output (SDL's disk audio driver), the
# music bar changes the music's level alone and the sounds bar the effects'.
#
# Usage (on an X server of its own, as ctest runs it under xvfb-run):
#   demo_mouse_play.sh TobinRun demo-game-folder work-folder
# Needs xdotool, xwininfo, ImageMagick's import, identify, convert and
# compare, sox, and the test tools wm_find and screen_rgb as $WM_FIND and
# $SCREEN_RGB (ctest names them).
set -euo pipefail

tobin=$1
game=$2
work=$3

source "$(dirname "$0")/demo_play.sh"
source "$(dirname "$0")/demo_title.sh"
[ -x "${SCREEN_RGB:-}" ] || fail "no screen reader (SCREEN_RGB)"

# mean X Y W H: the mean red, green and blue of a rectangle of the last screenshot.
mean() {
    convert -size "${root_w}x$root_h" -depth 8 "rgb:$shot" -crop "$3x$4+$((ox + $1))+$((oy + $2))" +repage \
        -format "%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)]" info:
}
# The 3D window (208 x 84 at 372, 24) shows its lit scene: many colours, the
# water at its left and the sky above the horizon blue (not white, not one
# flat colour), the stone floor below light.
view3d() { import -window root -crop 208x40+$((ox + 372))+$((oy + 48)) +repage "$1"; }
view3d_drawn() {
    local r g b colours
    colours=$(convert -size "${root_w}x$root_h" -depth 8 "rgb:$shot" -crop "208x84+$((ox + 372))+$((oy + 24))" +repage \
        -format %k info:)
    ((colours > 100)) || return 1
    read -r r g b < <(mean 378 50 30 15)
    ((b > r + 40 && b > g + 20 && r < 200)) || return 1
    read -r r g b < <(mean 520 28 30 10)
    ((b > r + 20 && r < 230)) || return 1
    read -r r g b < <(mean 400 85 60 12)
    ((r + g + b > 450))
}

# colours X Y W H: how many colours the rectangle of the last screenshot has.
colours() {
    convert -size "${root_w}x$root_h" -depth 8 "rgb:$shot" -crop "$3x$4+$((ox + $1))+$((oy + $2))" +repage \
        -format %k info:
}
# The 3D window's place shows the settings screen's plain sky, no scene.
view3d_hidden() { ! frame 368 20 && (($(colours 372 24 208 84) < 60)); }
# The scene over the whole view: the menu and the window's frame gone under
# its many colours.
full_view() { ! normal 346 && ! frame 368 20 && (($(colours 0 200 1024 400) > 500)); }

# The Start caption; the message window's text, its highlighted word and the
# line below its clip; the screenshot's ground and the thumbnail's sun; the
# status panel's two-line frame (2 x 2 x (336 + 84) pixels, less corners).
texts_drawn() {
    (($(ink 462 329 100 30 255 244 200) >= 40)) && (($(ink 40 304 290 150 225 232 255) >= 300)) &&
        (($(ink 170 302 60 20 150 50 90) >= 100)) && (($(ink 40 458 290 28 225 232 255) == 0)) &&
        is 800 210 40 30 50 && is 648 72 250 200 60 && (($(ink 24 24 336 84 230 210 120) >= 1500))
}
# The settings screen: the name entry's white ground (its caret black at its
# left while it is empty and has the focus), the music bar's thumb (150 grey
# on the 200 grey track), a save slot's row highlighted when selected.
settings_shown() { is 310 403 255 255 255 && ! normal 346; }
music_thumb_at() { is "$1" 162 150 150 150; }
slot_selected() { is 500 "$1" 255 133 133; }
combo() { import -window root -crop 200x28+$((ox + 300))+$((oy + 232)) +repage "$1"; }
combo_changed() { combo "$work/combo.png" && (($(differs "$work/combo0.png" "$work/combo.png") > 20)); }
name_typed() { (($(ink 302 392 200 22 79 82 116) >= 20)); }
# watch_change X Y W H PIXELS: the rectangle of the view watched from now on
# (screen_rgb --change, $SCREEN_RGB), read every 10 ms until more than
# PIXELS of its pixels differ from now, for up to 60 s: a change that lasts
# a second is seen however long a loaded machine takes to start a screenshot
# program. Then the action, then change_seen WHAT.
watch_change() {
    rm -f "$work/watch-ready"
    "$SCREEN_RGB" --change $((ox + $1)) $((oy + $2)) "$3" "$4" "$5" 60 "$work/watch-ready" >"$work/watch.out" &
    watch_pid=$!
    until [ -e "$work/watch-ready" ]; do
        kill -0 "$watch_pid" 2>/dev/null || fail "the screen could not be watched"
        sleep 0.05
    done
}
change_seen() {
    wait "$watch_pid" || fail "$1 (no change in $(cat "$work/watch.out") readings of the screen after it)"
    echo "$1: seen in reading $(cat "$work/watch.out")"
}
card() { import -window root -crop 140x190+$((ox + 802))+$((oy + 285)) +repage "$1"; }
card_still() { card "$work/card.png" && (($(differs "$work/card0.png" "$work/card.png") <= 40)); }
# The sky at the top left, left of the 3D window (whose water never rests).
sky() { import -window root -crop 340x250+$((ox + 20))+$((oy + 20)) +repage "$1"; }
sky_moved() {
    sky "$work/sky.png"
    local differ
    differ=$(compare -metric AE -fuzz 3% "$work/sky0.png" "$work/sky.png" null: 2>&1) || true
    ((${differ%%.*} > 40))
}
sky_still() { ! sky_moved; }
# sky_settled: the sky (with the status panel, whose figures fill along
# curves) taken again until two takes agree, so that what is compared after
# the shake is the still picture.
sky_settled() { sky "$work/sky0.png" && sleep 0.3 && ! sky_moved; }

# The title, the gem at home and its slot empty, with the pointer kept off the
# window (the game may place it when it starts).
start_game SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio"
until_seen "the title with the gem at home and its empty slot" 120 title_drawn
until_seen "the texts, the screenshot and the thumbnail" 30 texts_drawn

# The 3D window: its fogged scene drawn, and its water's ripples scrolling.
until_seen "the 3D window's lit scene (water, sky, floor)" 60 view3d_drawn
changes view3d water 50 || fail "the 3D window's water scrolling"
# The figure right of the block swings its arm: the arm's top against the
# still backdrop (clear of the water) changes between two screenshots.
figure() { import -window root -crop 26x16+$((ox + 512))+$((oy + 38)) +repage "$1"; }
changes figure figure 10 || fail "the 3D window's figure moving"
# The block and its pane in the middle of the window, clear of the water and
# the fire.
middle() { import -window root -crop 40x24+$((ox + 456))+$((oy + 70)) +repage "$1"; }
# "Fly" above "Full" flies the camera round the block and back in five
# seconds: the middle changes, and once the flight is over it shows the
# block as before through the scene's own camera.
middle "$work/middle0.png"
move 554 66
taken
xdotool click 1
flown() { middle "$work/middle.png" && (($(differs "$work/middle0.png" "$work/middle.png") > 300)); }
until_seen "the 3D window's camera flown off by Fly" 20 flown
landed() { middle "$work/middle.png" && (($(differs "$work/middle0.png" "$work/middle.png") <= 60)); }
until_seen "the 3D window's own camera back after the fly-round" 30 landed
# A click on the window turns the camera 30 degrees: the middle moves away.
middle "$work/middle0.png"
move 476 66
taken
xdotool click 1
turned() { middle "$work/middle.png" && (($(differs "$work/middle0.png" "$work/middle.png") > 300)); }
until_seen "the 3D window's camera turned by a click" 20 turned

# "Full" in the window's corner shows the scene over the whole view; its
# Back brings the title again, the scene in its window.
move 544 92
taken
xdotool click 1
until_seen "the 3D scene over the whole view after Full" 30 full_view
move 940 724
taken
xdotool click 1
until_seen "the title again after the full view's Back" 30 eval 'normal 346 && frame 368 20'

# The gem, dragged over the message window and then the Start button, is
# drawn above them; dropped away from its slot it goes home.
move 166 614
taken
xdotool mousedown 1
taken
for point in "180 420" "512 344"; do
    read -r x y <<<"$point"
    move "$x" "$y"
    until_seen "the dragged gem above what lies at $x, $y" 30 gem "$x" "$y"
done
xdotool mouseup 1
move 600 720
until_seen "the gem back home after a drop away from its slot" 30 gem 166 614

# Press on the gem and drag it over in steps: it follows the cursor and the
# slot keeps its frame, also with the gem over it. Dropped close to the slot,
# it rests in it; the frame stays drawn with the cursor still over the slot
# and after it left.
drag_gem_into_slot
move 600 720
until_seen "the gem in its slot after the cursor left" 30 gem_at 854 614

# Start: the cursor look, the pressed look, then the screen shakes after the
# click and comes to rest again.
move 380 346
until_seen "Start's cursor look" 30 cursor 346
until_seen "the sky and the status panel still before the shake" 30 sky_settled
xdotool mousedown 1
until_seen "Start's pressed look" 30 pressed 346
# The shake lasts 1.2 s of the game's clock, which moves at most 250 ms a
# frame: on a loaded machine its few frames come seconds after the release,
# and on a quick one the shake may be over between two screenshots. So the
# sky is watched from just before the release until it shows it shaken.
watch_change 20 20 340 250 40
xdotool mouseup 1
change_seen "the screen shaking after Start"
until_seen "the screen at rest after the shake" 30 sky_still

# Log: its cursor look (Start back to normal) and its pressed look; after the
# click the cursor look again, and the log line shows the entry before.
move 380 410
until_seen "Log's cursor look" 30 eval 'cursor 410 && normal 346'
log_line "$work/log0.png"
xdotool mousedown 1
until_seen "Log's pressed look" 30 pressed 410
xdotool mouseup 1
until_seen "Log's cursor look after the click" 30 cursor 410
until_seen "another log line drawn after Log" 30 log_paged

# The card turns once when clicked (1.5 s, watched as the shake is) and comes
# back to rest as it was.
move 872 380
taken
card "$work/card0.png"
watch_change 802 285 140 190 400
xdotool click 1
change_seen "the card turning after its click"
until_seen "the card at rest after its turn" 30 card_still

# The panel's check box: the cursor over it, a click takes its mark away and
# hides the status panel.
until_seen "the panel's check box checked" 30 eval 'checked $panel_box && panel_shown'
move 400 $((panel_box + 8))
until_seen "the panel's check box under the cursor" 30 box_hovered $panel_box
xdotool click 1
until_seen "the panel hidden after its check box" 30 eval '! checked $panel_box && panel_hidden'

# The radio buttons: "Hard shake" takes the check from "Soft shake".
until_seen "Soft shake checked" 30 eval 'checked $soft_box && ! checked $hard_box'
move 400 $((hard_box + 8))
until_seen "Hard shake under the cursor" 30 box_hovered $hard_box
xdotool click 1
until_seen "Hard shake checked in place of Soft shake" 30 eval 'checked $hard_box && ! checked $soft_box'

# Settings shows the settings screen in place of the menu, its slot list
# closed and the 3D window gone with the title; a click on the combo box
# opens the list under it, slot 1 chosen.
move 380 630
until_seen "Settings' cursor look" 30 is 380 630 120 140 200
xdotool click 1
until_seen "the settings screen in place of the menu and the 3D window" 30 \
    eval 'settings_shown && ! slot_selected 272 && view3d_hidden'
move 400 246
taken
xdotool click 1
until_seen "the slot list opened under the combo box" 30 slot_selected 272
# Each notch is turned over the rows, the highlight read with the pointer off them.
notch() { move 450 284; taken; xdotool click "$1"; taken; move 700 500; }
# slot_row ROW: the chosen slot's highlight on that row (0 to 3), the others
# white; -1: on none.
slot_row() {
    local i
    for i in 0 1 2 3; do
        if ((i == $1)); then
            slot_selected $((272 + 24 * i)) || return 1
        else
            is 500 $((272 + 24 * i)) 255 255 255 || return 1
        fi
    done
}
# The list just opened takes the wheel at once: a notch down scrolls Slot 1
# out of sight, a notch up brings it back.
notch 5
until_seen "the list scrolled by the wheel as soon as it opened" 30 slot_row -1
notch 4
until_seen "Slot 1 back in the first row after a notch up" 30 slot_row 0
# The music's bar, at 80, dragged by its thumb past its end rests at 100.
until_seen "the music bar's thumb at 80" 30 music_thumb_at 485
move 485 162
taken
xdotool mousedown 1
taken
move 510 162
taken
move 560 162
# Held, the thumb shows its pressed look (130 grey); released, its own again.
until_seen "the music bar's thumb dragged to its end" 30 is 526 162 130 130 130
xdotool mouseup 1
move 700 500
until_seen "the music bar's thumb left at its end" 30 eval 'music_thumb_at 526 && ! music_thumb_at 485'
# A click on Slot 3 selects it and the combo box shows it; two wheel notches
# scroll the list past it.
combo "$work/combo0.png"
move 450 320
taken
xdotool click 1
move 700 500
until_seen "Slot 3 selected and shown in the combo box" 30 eval 'slot_selected 320 && combo_changed'
combo "$work/combo3.png"
move 450 296
taken
xdotool click 5
taken
xdotool click 5
until_seen "the list scrolled past Slot 3 by the wheel" 30 eval '! slot_selected 320 && is 500 320 255 255 255'
# The list's four rows show eight slots, so it has four scroll positions and
# a notch moves it three rows, held to them: from the last (Slot 5 to 8) a
# notch up shows Slot 2 to 5, Slot 3 highlighted in the second row.
notch 4
until_seen "Slot 3 in the second row after a notch up" 30 slot_row 1
# A click on the last row chooses the slot drawn there, Slot 5; a notch down
# right after it scrolls to the end, where Slot 5 is the first row.
move 450 344
taken
xdotool click 1
taken
xdotool click 5
move 700 500
until_seen "Slot 5 chosen in the last row, the first after a notch down" 30 eval \
    'slot_row 0 && combo "$work/combo.png" && (($(differs "$work/combo3.png" "$work/combo.png") > 20))'
notch 4
until_seen "Slot 5 in the last row after a notch up" 30 slot_row 3
notch 4
until_seen "Slot 5 out of sight at the top" 30 slot_row -1
notch 5
until_seen "Slot 5 in the second row after a notch down" 30 slot_row 1
# Letters typed into the notes box are drawn there (the caret at its left
# edge, the letters right of it); then one click in the name entry gives it
# the focus (its caret shows), and typed letters are drawn in it.
notes_typed() { ((18 * 16 - $(ink 304 445 18 16 255 255 255) >= 10)); }
move 400 500
taken
xdotool click 1
xdotool type --delay 100 ab
until_seen "the letters typed into the notes box" 30 notes_typed
move 400 403
taken
xdotool click 1
until_seen "the name entry's caret" 30 is 303 404 0 0 0
xdotool type --delay 100 Mio
until_seen "the typed name in the entry" 30 name_typed
# Letters typed while the game waits for its next frame are all drawn with
# that frame, though their key presses still come one a frame: the game is
# stopped while they are typed, and the first screenshot with any of them
# shows them all. The letters are 10 pixels wide from 303, so the 29th ends
# at 593 (the caret's column) and nothing is drawn right of it; ink is
# anything not the entry's white, a letter's looked for right of its first
# column, where the caret stood before it.
ink_in() { echo $(($3 * $4 - $(ink "$1" "$2" "$3" "$4" 255 255 255))); }
letter_drawn() { (($(ink_in $((304 + 10 * ($1 - 1))) 395 9 16) >= 10)); }
kill -STOP "$pid"
xdotool type --delay 10 abcdefghijklmnopqrstuvwxyz
kill -CONT "$pid"
until_seen "the letters typed while the game waited" 30 letter_drawn 4
letter_drawn 29 && (($(ink_in 594 393 20 20) == 0)) ||
    fail "the letters typed before a frame not all drawn with the first of them"
# Back brings the menu again.
move 380 620
until_seen "Back's cursor look" 30 is 380 620 120 140 200
xdotool click 1
until_seen "the menu back after Back" 30 eval 'normal 346 && ! is 310 403 255 255 255'

# The volumes at the mixer's output: the music is a 220 Hz tone, a button's
# cursor sound one of 880 Hz. With both bars at 100 both are heard; the music
# bar at 0 silences the music and leaves the sound as it was, the sounds bar
# at 0 the other way round.
# heard: the music's and Back's cursor sound's levels, the cursor entering Back.
# What is measured is a second and a half of the mixer's output, however long
# a loaded machine takes to write it.
# mixed FROM TENTHS: once the mixer has written TENTHS tenths of a second of
# output since byte FROM (read every 0.1 s for up to 10 s).
mixed() {
    local i
    for i in $(seq 100); do
        (($(audio_at) - $1 >= 44100 * 4 * $2 / 10)) && return 0
        sleep 0.1
    done
    return 1
}
heard() {
    local from
    move 700 500
    # The cursor left the buttons, and a cursor sound of before has played out.
    taken
    mixed "$(audio_at)" 6
    from=$(audio_at)
    move 380 620
    mixed "$from" 15
    echo "$(level "$from" 200-240) $(level "$from" 820-940)"
}
# drag_bar FROM_X Y TO_X REST_X: a bar's thumb dragged along its track past
# its end, each step waited for on the screen (held, the thumb shows its
# pressed look, 130 grey), until it rests at REST_X in its own look.
drag_bar() {
    move "$1" "$2"
    taken
    xdotool mousedown 1
    until_seen "the bar's thumb held at $1, $2" 30 is "$1" "$2" 130 130 130
    move $((($1 + $3) / 2)) "$2"
    taken
    move "$3" "$2"
    until_seen "the bar's thumb dragged to $4, $2" 30 is "$4" "$2" 130 130 130
    xdotool mouseup 1
    until_seen "the bar's thumb left at $4, $2" 30 is "$4" "$2" 150 150 150
    taken
}
# drag_past_edge FROM_X Y: a bar's thumb at its start dragged a little way,
# then past the window's right edge: it follows the pointer out to its end
# (526) and is let go there.
drag_past_edge() {
    local out=$((1024 + 40)) part=$(($1 + 60))
    ((ox + out < root_w)) || fail "no room right of the game's window to drag into"
    move "$1" "$2"
    taken
    xdotool mousedown 1
    until_seen "the bar's thumb held at $1, $2" 30 is "$1" "$2" 130 130 130
    move "$part" "$2"
    until_seen "the bar's thumb dragged to $part, $2" 30 is "$part" "$2" 130 130 130
    move "$out" "$2"
    until_seen "the bar's thumb dragged past the window's edge to its end" 30 is 526 "$2" 130 130 130
    xdotool mouseup 1
    until_seen "the bar's thumb let go past the window's edge, at its end" 30 is 526 "$2" 150 150 150
    move 700 500
    taken
}
move 380 630
until_seen "Settings' cursor look" 30 is 380 630 120 140 200
xdotool click 1
# (the notes box's white ground: the name entry is full of letters by now)
until_seen "the settings screen for the volumes" 30 eval '! normal 346 && is 500 480 255 255 255'
read -r music effect < <(heard)
((music > -30 && effect > -30)) || fail "the music ($music dB) and Back's sound ($effect dB) at the mixer"
drag_bar 526 162 250 332
read -r quiet same < <(heard)
((quiet < music - 30)) || fail "the music bar at 0 left the music at $quiet dB (from $music)"
((same > effect - 4)) || fail "the music bar at 0 took Back's sound from $effect to $same dB"
drag_past_edge 332 162
drag_bar 526 212 250 332
read -r same quiet < <(heard)
((same > music - 4)) || fail "the sounds bar at 0 took the music from $music to $same dB"
((quiet < effect - 30)) || fail "the sounds bar at 0 left Back's sound at $quiet dB (from $effect)"
drag_bar 332 212 560 526
move 380 620
taken
xdotool click 1
until_seen "the menu back after the volumes" 30 eval 'normal 346 && ! is 310 403 255 255 255'

# Reset gem opens the confirm dialog; its No closes it and the gem stays.
move 380 524
until_seen "Reset gem's cursor look" 30 is 380 524 120 140 200
xdotool click 1
until_seen "the confirm dialog after Reset gem" 30 dialog_shown
# While it is up nothing below it answers: a click on the panel's check box
# and on "Soft shake", and a drag of the gem out of its slot, change nothing,
# also after No (the clicks come before No's in the queue).
for box in $panel_box $soft_box; do
    move 400 $((box + 8))
    taken
    xdotool click 1
done
move 854 614
taken
xdotool mousedown 1
taken
move 700 700
taken
move 560 720
taken
xdotool mouseup 1
move 602 422
until_seen "No under the cursor" 30 eval '! is 610 410 176 76 76'
xdotool click 1
until_seen "the dialog closed by No, the check boxes and the gem as they were" 30 eval \
    'dialog_gone && gem_at 854 614 && ! checked $panel_box && panel_hidden && checked $hard_box && ! checked $soft_box'

# Quit: its looks, then the same dialog again, and its Yes saves and ends the
# game with 0.
press_quit
answer_yes

# The next run loads the save: the gem is in its slot from the start.
start_game SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio"
until_seen "the saved title with the gem in its slot, the panel hidden and Hard shake checked" 120 \
    eval 'locate_view && snap && gem_at 854 614 && panel_hidden && checked $hard_box && ! checked $soft_box'
echo "the demo's title answered a real pointer as it should"
