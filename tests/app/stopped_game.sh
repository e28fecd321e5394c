# The game of the scripts that show a run stopped by a script error
# (stopped_run.qasm): it fills its view with orange and then meets an
# undefined instruction, which opens the error dialog. Assembled behind the
# PartsEngine declaration into $work.game, then played through demo_play.sh;
# sourced with tobin, partsdecl, qinasm and work set.

game=$work.game
rm -rf "$game"
mkdir -p "$game"
"$partsdecl" "$game/parts.qasm"
cat "$game/parts.qasm" "$(dirname "${BASH_SOURCE[0]}")/stopped_run.qasm" >"$game/game.qasm"
"$qinasm" "$game/game.qasm" "$game/Game.jab"
printf 'GameName = "Stopped Run"\nBootName = "StoppedRun%s"\nCodeName = "Game.jab"\n' $$ >"$game/TobinStart.ini"

source "$(dirname "${BASH_SOURCE[0]}")/demo_play.sh"
game_title='^Stopped Run$'

# orange X Y: the screen's pixel there is the game's view.
orange() { screen_is "$1" "$2" 230 120 40; }
