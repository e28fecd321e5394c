; The demo game's script: main starts the music (piece 0 of the music
; archive on channel 1) and a sound effect (sound 1 of the effects archive),
; works out fib of the entry count of the CG archive, which the CG manager
; opened as archive 2 at start-up, through recursive calls and returns, then
; brings a frame to the window about sixty times a second until the window
; is closed.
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

; Declared in the library's order up to the last function used.
library SystemService
  function int GetNumofVolumeGroup
  function bool GetVolumeGroupName int ref_string
  function bool GetVolumeGroupVolume int ref_int
  function bool GetVolumeGroupDefaultVolume int ref_int
  function bool GetVolumeGroupMute int ref_int
  function bool SetVolumeGroupName int string
  function bool SetVolumeGroupVolume int int
  function bool SetVolumeGroupMute int bool
  function int GetGameVersion
  function void GetGameNameText ref_string
  function bool IsWindowFullScreen
  function bool ChangeToWindow
  function bool ChangeToFullScreen
  function bool ActivateWindow
  function bool UpdateScreen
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
  POP
frame:
  CALLHLL SystemService UpdateScreen
  POP
  PUSH 16
  CALLSYS 21
  ; The message pump stops the machine once the window is closed.
  CALLSYS 20
  JUMP frame
end
