; The demo game's script: main starts the music (piece 0 of the music
; archive on channel 1) and a sound effect (sound 1 of the effects archive),
; works out fib of the entry count of the CG archive, which the CG manager
; opened as archive 2 at start-up, through recursive calls and returns, which
; the machine reports before it waits for the window to close.
main main
gameversion 100

library QVKFactory
  function bool Exist string
  function bool Open int string
  function int GetNumofFile int
end

; Declared in the library's order up to the last function used.
library KiwiSoundEngine
  function void SetBackgroundPlay bool
  function bool MusicExists int
  function bool MusicLoad int int
  function bool MusicDelete int
  function bool MusicPlay int
  function bool MusicStop int
  function bool MusicIsPlaying int
  function bool MusicSetLoopCount int int
  function int MusicGetLoopCount int
  function bool MusicPause int
  function bool MusicResume int
  function bool MusicIsPaused int
  function bool MusicFade int int int bool
  function bool MusicStopFade int
  function bool MusicIsFading int
  function int MusicGetPos int
  function int MusicGetLength int
  function bool MusicSeek int int
  function int MulDiv1000 int int
  function bool SoundExists int
  function bool SoundLoad int int
  function bool SoundDelete int
  function bool SoundPlay int
end

func fib int
  arg int n
  SH_LOCALREF n
  PUSH 2
  LT
  JUMP_IF_ZERO recurse
  SH_LOCALREF n
  RETURN
recurse:
  SH_LOCALREF n
  PUSH 1
  SUB
  CALLFUNC fib
  SH_LOCALREF n
  PUSH 2
  SUB
  CALLFUNC fib
  ADD
  RETURN
end

func main void
  local int result
  PUSH 1
  PUSH 0
  CALLHLL KiwiSoundEngine MusicLoad
  POP
  PUSH 1
  CALLHLL KiwiSoundEngine MusicPlay
  POP
  PUSH 1
  PUSH 1
  CALLHLL KiwiSoundEngine SoundLoad
  POP
  PUSH 1
  CALLHLL KiwiSoundEngine SoundPlay
  POP
  PUSH_LOCALPAGE
  PUSH 0
  PUSH 2
  CALLHLL QVKFactory GetNumofFile
  CALLFUNC fib
  ASSIGN
  RETURN
end
