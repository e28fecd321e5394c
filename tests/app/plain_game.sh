# Sourced by the scripts that play the plain run (full_screen.sh,
# quit_question.sh) with their arguments: TobinRun qinasm
# tobin_settings_files work-folder wm_close. Sets the game's folder up and
# brings demo_play.sh's helpers; $desktop says whether a manager runs.

tobin=$1
qinasm=$2
settings_files=$3
base=$4
wm_close=$5
here=$(dirname "$0")
if xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; then desktop="under a window manager"; else
    desktop="without a window manager"
fi

game=$base.game
rm -rf "$game"
mkdir -p "$game"
"$qinasm" "$here/plain_run.qasm" "$game/Game.jab" >/dev/null
printf 'GameName = "Plain Run"\nBootName = "PlainRun%s"\nCodeName = "Game.jab"\nSaveFolder = "SaveData"\n' $$ \
    >"$game/TobinStart.ini"
work=$base
source "$here/demo_play.sh"
game_title='^Plain Run$'
folder="$work/home/Documents/Marrowind/Plain Run/SaveData"
mkdir -p "$folder"
