#!/usr/bin/env bash
# Plays the demo's development-mode copy with real X pointer events and checks
# its developer windows on screenshots: the script's own log window opens with
# the title and shows its lines; the game window's plug-in menu opens the log
# viewer, whose page "Vesk" shows the game's debug print and takes a new line
# when the game's Log button is clicked, and whose page "Events" lists that
# click; the same menu opens the sound inspector, which lists the demo's
# channels; the parts inspector lists the demo's parts, shows the chosen
# "Start" button's detail, its picture (zoomed, with the read-out, and at its
# screen place), its sprites in red on the sprite page, and the count table;
# the variable watch opens with the root list, and with it holding the
# keyboard a click on the game's Log is still the game's; with the debugger
# open and after it closed, so is a click sent as one press and release.
# Each window is closed by its close box and the game runs on (it
# answers a click, its picture moves); the game's Quit and the dialog's Yes
# then end it with 0.
#
# The server has no window manager: a person's window arranging and close
# boxes are done as one would do them (xdotool's windowmove, and wm_close's
# WM_DELETE_WINDOW message); a click on a window that does not hold the
# keyboard gives it the keyboard, as the game does without one.
#
# Usage (on an X server of its own, as ctest runs it under xvfb-run):
#   demo_dev_windows.sh TobinRun demo-debug-folder work-folder wm_close
# Needs xdotool, xwininfo and ImageMagick's import and convert.
set -euo pipefail

tobin=$1
game=$2
work=$3
wm_close=$4

source "$(dirname "$0")/demo_play.sh"
source "$(dirname "$0")/demo_title.sh"
game_title='^TobinRun Demo \[ [0-9.]+ \]$'

# text_lines ID X Y W H: how many lines of dark text the rectangle of the
# window shows on the screen (rows with ink, counted in runs), 0 while the
# window is not there. text_ink (default dark) names what is text: "dark" below
# half grey, "black" below a quarter (text on a mid-grey strip).
text_ink=dark
text_lines() {
    local x y
    if ! read -r x y < <(origin "$1") || [ -z "$y" ] ||
        ! import -window root -crop "$4x$5+$((x + $2))+$((y + $3))" +repage "$work/text.png" 2>/dev/null; then
        echo 0
        return
    fi
    local look=(-threshold 50% -negate)
    [ "$text_ink" = black ] && look=(-threshold 25% -negate)
    convert "$work/text.png" -colorspace gray "${look[@]}" -scale "1x$5!" -depth 8 txt:- |
        awk 'NR > 1 { ink = ($2 != "(0)" && $2 !~ /^\(0,/) } ink && !was { n++ } { was = ink } END { print n + 0 }'
}
# at_least N ID X Y W H: the rectangle shows N lines of text or more.
at_least() { local n=$1; shift; (($(text_lines "$@") >= n)); }

# click_button Y: a click on the menu button whose left part is at (380, Y)
# of the game's view, the game window given the keyboard first by a click on
# its strip (the game shows the cursor look only while active): pressed once
# the button shows its cursor look and released once it shows its pressed
# look, so that the press and the release fall into frames of their own
# however slow they come.
click_button() {
    click_for_keyboard "$win" 700 11
    xdotool mousemove $((ox + 380)) $((oy + $1))
    until_seen "the cursor look of the button at $1" 30 cursor "$1"
    xdotool mousedown 1
    until_seen "the pressed look of the button at $1" 30 pressed "$1"
    xdotool mouseup 1
}
said() { grep -qF "$1" "$work/TobinRun.log"; }
# The parts inspector's window, its origin and pixels of it in the last screenshot.
parts=
px=0
py=0
# pixel X Y: the red, green and blue of the inspector's pixel.
pixel() { od -An -tu1 -v -j $((((py + $2) * root_w + px + $1) * 3)) -N 3 "$shot"; }
# parts_is X Y R G B: that colour, give or take 12 in each channel.
parts_is() { screen_is $((px + $1)) $((py + $2)) "$3" "$4" "$5"; }
# bluish X Y: the menu button's dark blue (its shades vary along its face).
bluish() {
    local r g b
    read -r r g b < <(pixel "$1" "$2") || return 1
    ((b > 90 && b > r + 50 && b > g + 50))
}
# hold X Y WHAT SECONDS CHECK...: a press on the inspector held until the
# check holds: what its panes read on their tick is seen however late the
# tick comes on a loaded machine.
hold() {
    read -r px py < <(origin "$parts")
    xdotool mousemove $((px + $1)) $((py + $2))
    taken
    xdotool mousedown 1
    shift 2
    until_seen "$@"
    xdotool mouseup 1
}
# press X Y: a click on the inspector held over a few of its 33 ms ticks, as
# a person's click lasts: its panes read the button's state on their tick.
# The window is made centred and then put at its stored place: its origin is
# read anew each time.
press() {
    read -r px py < <(origin "$parts")
    xdotool mousemove $((px + $1)) $((py + $2))
    taken
    xdotool mousedown 1
    sleep 0.1
    taken
    xdotool mouseup 1
}

start_game
# The developer's windows open at the screen's top left: the game window is
# put beside them, as a person would before playing.
xdotool windowmove "$win" 896 0
until_seen "the game window moved beside the developer windows" 30 eval 'locate_view && ((ox == 896))'

# The script's own log window opens with the title and shows how the visit began.
crayfish=$(wait_window "TobinRun Demo script log") || fail "no script log window"
until_seen "the script log's lines" 30 at_least 4 "$crayfish" 0 20 600 100
until_seen "the title's first debug print" 60 said "demo: the title is shown"

# The log viewer from the plug-in menu: "Vesk" shows the debug print.
plugin 2
viewer=$(wait_window "ログビューワ") || fail "no log viewer window after its menu entry"
# Its page (below the menu and the tab strip) as rows of text.
vesk_lines() { text_lines "$viewer" 2 46 780 200; }
until_seen "the debug print on the page Vesk" 30 at_least 1 "$viewer" 2 46 780 200
before=$(vesk_lines)
# The game's Log button: the debug print tells of it on the open page.
click_button 410
until_seen "the Log button's debug print on the page Vesk" 30 at_least $((before + 1)) "$viewer" 2 46 780 200
shown=$(vesk_lines)
said "demo: the log line pages back" || fail "the Log button's debug print is not in the game's output"
# The tab "Events" shows the click the script wrote there through OutputLog.
read -r vx vy < <(origin "$viewer")
xdotool mousemove $((vx + 64)) $((vy + 35))
taken
xdotool click 1
until_seen "the Log click on the page Events" 30 at_least 1 "$viewer" 2 46 780 200
xdotool mousemove $((vx + 14)) $((vy + 35))
taken
xdotool click 1

# The sound inspector from the same menu lists the demo's channels: the music
# and the buttons' and the card's sounds, one row each.
plugin 4
sound=$(wait_window "サウンドデバッガ") || fail "no sound inspector window after its menu entry"
until_seen "the sound inspector's channel rows" 30 at_least 5 "$sound" 8 40 560 140

# Its close box closes it; the game runs on and still answers: a click on Log
# reaches the log viewer's page.
"$wm_close" "$sound" || fail "the sound inspector's close message was not sent"
until_seen "the sound inspector gone after its close box" 30 eval '[ -z "$(window_named "サウンドデバッガ")" ]'
# The inspector lay over the page: what it left there is counted only once
# the viewer has drawn its page anew, as it was before the inspector opened.
until_seen "the page Vesk drawn again after the sound inspector closed" 30 eval '(($(vesk_lines) == shown))'
click_button 410
until_seen "the game answering a click after the sound inspector closed" 30 \
    at_least $((shown + 1)) "$viewer" 2 46 780 200

# The parts inspector from the same menu lists the demo's parts in number
# order: the background's CG 1 first, the menu's layout box 19, then its
# button "Start" (20) in the fifth row, 12 pixels a row below the header.
plugin 3
parts=$(wait_window "ﾊﾟｰﾂﾃﾞﾊﾞｯｶﾞ") || fail "no parts inspector window after its menu entry"
until_seen "the parts list's rows" 30 at_least 20 "$parts" 2 70 380 256
# Chosen, the button shows its detail (its kind) and its picture in the view
# window, below the tool bar and the read-out strip, on the view's grey.
hold 60 124 "the button's kind in the detail pane" 30 at_least 1 "$parts" 2 370 380 100
until_seen "the button's picture in the view window" 30 eval 'bluish 470 120 && parts_is 470 170 200 200 200'
# Screen mode: the game screen's area in the view's background colour, the
# button at its screen place (352, 312), cut at the view's right edge.
press 540 36
until_seen "the button at its screen place in screen mode" 30 \
    eval 'parts_is 500 300 255 0 255 && bluish 770 424 && parts_is 740 424 255 0 255'
press 540 36
until_seen "the picture mode again" 30 eval 'bluish 470 120 && parts_is 470 170 200 200 200'
# Its "+" zooms the picture in and makes the view take the wheel: a notch up
# zooms on (the picture's bottom edge moves down past y 170); the pointer over
# the picture gives the read-out (the pixel's colour, then its place and the
# zoom) in the strip above it.
# (held until the view's tick has drawn it pressed, which is when it zooms)
hold 480 36 "the view's zoom-in button pressed" 30 parts_is 470 30 160 160 160
xdotool click 4
xdotool mousemove $((px + 470)) $((py + 120))
until_seen "the button's picture zoomed" 30 eval 'bluish 470 170'
text_ink=black
until_seen "the read-out's two lines" 30 at_least 2 "$parts" 402 50 380 34
text_ink=dark
# The sprite page marks the chosen button's sprites (3 to 5) in red.
press 65 33
until_seen "the button's sprites in red on the sprite page" 30 eval 'parts_is 200 400 255 100 100'
# The menu "パーツ(P)" and its "パーツ数の詳細(S)": a box with the count of
# each kind of part, a line each, above its OK button.
press 245 12
until_seen "the inspector's menu パーツ(P) open" 30 menu_open "$px" "$py" 208 400 30
press 270 73
counts=$(wait_window "パーツ数の詳細") || fail "no count box after its menu entry"
until_seen "the count table's lines" 30 at_least 20 "$counts" 0 0 340 280
"$wm_close" "$counts" || fail "the count box's close message was not sent"
until_seen "the count box gone after its close box" 30 eval '[ -z "$(window_named "パーツ数の詳細")" ]'
"$wm_close" "$parts" || fail "the parts inspector's close message was not sent"
until_seen "the parts inspector gone after its close box" 30 eval '[ -z "$(window_named "ﾊﾟｰﾂﾃﾞﾊﾞｯｶﾞ")" ]'
# The inspector lay over the log viewer's page, which may not be drawn anew
# yet: the game's own output tells of the click.
pages() { grep -c "demo: the log line pages back" "$work/TobinRun.log" || true; }
before=$(pages)
click_button 410
until_seen "the game answering a click after the parts inspector closed" 30 eval '(($(pages) > before))'

# The variable watch from the same menu opens on the demo (its group file
# lies beside the script) with the root list's pages, one a line; its close
# box closes it.
plugin 1
watch=$(wait_window "変数デバッガ") || fail "no variable watch window after its menu entry"
until_seen "the variable watch's root rows" 30 at_least 8 "$watch" 2 95 590 280
# With the watch holding the keyboard (it takes it as it opens), a click on
# the game's Log is the game's: the click itself makes the game window active
# (no window manager runs here to do it), so its press and release both
# count. The watch is put clear of the button first.
xdotool windowmove "$watch" 0 300
waits "the variable watch holding the keyboard" 30 has_keyboard "$watch"
before=$(pages)
xdotool mousemove $((ox + 380)) $((oy + 410))
taken
xdotool mousedown 1
until_seen "Log pressed by a click while the watch had the keyboard" 30 pressed 410
xdotool mouseup 1
until_seen "the game answering a click while the watch had the keyboard" 30 eval '(($(pages) > before))'
"$wm_close" "$watch" || fail "the variable watch's close message was not sent"
until_seen "the variable watch gone after its close box" 30 eval '[ -z "$(window_named "変数デバッガ")" ]'

# The debugger from the same menu: from its opening on, the machine runs its
# debug loop, which pumps the developer windows' messages every 32
# instructions. A click on the game's Log sent as one press and release (as a
# touch pad's tap comes) is still the game's, with the debugger open and
# after its close box. The debugger is put clear of the button first.
quick_click() {
    local before
    before=$(pages)
    click_for_keyboard "$win" 700 11
    xdotool mousemove $((ox + 380)) $((oy + 410))
    until_seen "the cursor look of Log ($1)" 30 cursor 410
    xdotool click 1
    until_seen "the game answering a click sent at once $1" 30 eval '(($(pages) > before))'
}
plugin 0
debugger=$(wait_window "ﾃﾞﾊﾞｯｶﾞ - TobinRun") || fail "no debugger window after its menu entry"
xdotool windowmove "$debugger" 0 300
quick_click "with the debugger open"
"$wm_close" "$debugger" || fail "the debugger's close message was not sent"
until_seen "the debugger gone after its close box" 30 eval '[ -z "$(window_named "ﾃﾞﾊﾞｯｶﾞ - TobinRun")" ]'
quick_click "after the debugger closed"

# The log viewer's and the script log's close boxes close them; the game's
# picture still moves (its fires and sparks never rest).
"$wm_close" "$viewer" || fail "the log viewer's close message was not sent"
until_seen "the log viewer gone after its close box" 30 eval '[ -z "$(window_named "ログビューワ")" ]'
"$wm_close" "$crayfish" || fail "the script log's close message was not sent"
until_seen "the script log gone after its close box" 30 eval '[ -z "$(window_named "TobinRun Demo script log")" ]'
view() { import -window root -crop "1024x768+$ox+$oy" +repage "$1"; }
moved() { view "$work/view.png" && (($(differs "$work/view0.png" "$work/view.png") > 40)); }
view "$work/view0.png"
until_seen "the game's picture moving after the windows closed" 30 moved
kill -0 "$pid" 2>/dev/null || fail "the game ended with its developer windows"

# Quit asks first; Yes ends the game with 0.
click_button 474
until_seen "the confirm dialog after Quit" 30 said "demo: the confirm dialog asks: Quit the demo?"
until_seen "the confirm dialog drawn" 30 dialog_shown
answer_yes
said "demo: the demo ends" || fail "the game's output does not tell of its end"
echo "the development copy's windows opened, showed their contents and closed with the game running on"
