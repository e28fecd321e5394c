#!/usr/bin/env bash
# Three visits to the demo's title with real X pointer events, each ended by
# Quit and the confirm dialog's Yes: each saves the title and ends with 0,
# and the next start shows what it saved. On every visit the hearth plays
# (its pixels change from one screenshot to another) and crackles (its sound,
# the card's 330 Hz tone, at the mixer's output). The first visit drags the
# gem into its slot and checks "Hard shake"; the second finds them so,
# hides the status panel; the third finds the panel hidden, and its save
# differs from the second's again.
#
# The development copy ("development" as the fourth argument) is played the
# same way: its title carries the version, and the script's own log window
# opens at the screen's top left and takes the keyboard, so the game window is
# put beside it (the screen must be wide enough, 1920 pixels) and each visit's
# first press on the game (the gem's drag, or a check box) is made while the
# log window has the keyboard: the press that makes the game active is the
# game's.
#
# Usage (on an X server of its own, as ctest runs it under xvfb-run):
#   demo_revisit.sh TobinRun demo-game-folder work-folder [development]
# Needs xdotool, xwininfo, ImageMagick's import, convert and compare, and sox.
set -euo pipefail

tobin=$1
game=$2
work=$3
development=${4:-}

source "$(dirname "$0")/demo_play.sh"
source "$(dirname "$0")/demo_title.sh"
[ -n "$development" ] && game_title='^TobinRun Demo \[ [0-9.]+ \]$'

# The hearth's flat animation, 160 x 96 at the view's bottom.
hearth() { import -window root -crop 160x96+$((ox + 420))+$((oy + 672)) +repage "$1"; }
# hearth_plays VISIT: its picture changes, and the mixer's output carries its
# crackle: a round is two seconds of the game's clock, which a loaded machine
# may run slower, so up to eight seconds of output are listened to (a frozen
# hearth leaves the band near -50 dB, a crackle lifts it near -20).
hearth_plays() {
    local from i crackle=-999
    from=$(audio_at)
    changes hearth hearth 30 || fail "the hearth playing on the $1 visit"
    for i in $(seq 200); do
        if (($(audio_at) - from >= 44100 * 4 * 5 / 2)); then
            crackle=$(level "$from" 300-360)
            ((crackle > -35 || $(audio_at) - from >= 44100 * 4 * 8)) && break
        fi
        sleep 0.1
    done
    ((crackle > -35)) || fail "the hearth's crackle on the $1 visit ($crackle dB)"
    echo "the $1 visit: the hearth plays, its crackle at $crackle dB"
}
# keyboard_elsewhere: the development copy's log window has the keyboard, as
# it has at each start until the first press on the game.
keyboard_elsewhere=
# tick BOX: a click on the menu's check box at that top once it shows the
# pointer over it (a loaded machine may take its time). While another window
# has the keyboard the game reads no pointer and shows no look: the click
# itself makes it active, and the game reads the pointer in a frame before
# the press.
tick() {
    move 400 $(($1 + 8))
    if [ -n "$keyboard_elsewhere" ]; then
        taken
    else
        until_seen "the check box at $1 under the cursor" 30 box_hovered "$1"
    fi
    xdotool click 1
    keyboard_elsewhere=
}
# quit: Quit, pressed after its cursor look and released after its pressed
# look, the confirm dialog, its Yes; the game ends with 0 and the title's
# save is written anew.
save_sum=
quit() {
    press_quit
    answer_yes
    local save sum
    save=$(find "$work/home" -name Title.qsd | head -n 1)
    [ -n "$save" ] || fail "no Title.qsd after Quit"
    sum=$(md5sum <"$save")
    [ "$sum" != "$save_sum" ] || fail "Quit left the title's save as it was"
    save_sum=$sum
}
# visit WHAT CHECK...: the game started, its title shown as the check says.
# The development copy's window is put beside its log window, which holds
# the keyboard.
visit() {
    local what=$1 log
    shift
    start_game SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio"
    if [ -n "$development" ]; then
        log=$(wait_window "TobinRun Demo script log") || fail "no script log window"
        xdotool windowmove "$win" 896 0
        until_seen "the game window beside the script log" 30 eval 'locate_view && ((ox == 896))'
        until_seen "the script log holding the keyboard" 30 has_keyboard "$log"
        keyboard_elsewhere=1
    fi
    until_seen "$what" 120 eval 'xdotool mousemove 0 0 && locate_view && snap && normal 346 && '"$*"
}

visit "the fresh title, the gem at home and the panel shown" 'gem 166 614 && framed_slot && panel_shown'
hearth_plays first
drag_gem_into_slot
keyboard_elsewhere=
tick $hard_box
until_seen "Hard shake checked" 30 eval 'checked $hard_box && ! checked $soft_box'
quit

visit "the second visit's title from the save: the gem in its slot, Hard shake checked" \
    'gem_at 854 614 && checked $hard_box && ! checked $soft_box && panel_shown'
hearth_plays second
tick $panel_box
until_seen "the panel hidden after its check box" 30 eval '! checked $panel_box && panel_hidden'
quit

visit "the third visit's title from the second's save: the panel hidden" \
    'gem_at 854 614 && checked $hard_box && panel_hidden && ! checked $panel_box'
hearth_plays third
tick $soft_box
until_seen "Soft shake checked" 30 eval 'checked $soft_box && ! checked $hard_box'
quit
echo "three visits each loaded the save the one before wrote, and each hearth played"
