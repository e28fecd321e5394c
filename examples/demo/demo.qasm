; The demo game's script. The build puts the PartsEngine declaration in front.
;
; The title screen is made of parts: the background in the root layer, and in
; a pushed layer a menu of three CG buttons (normal, cursor and press states,
; each state change with a sound), a gem that can be dragged onto its slot,
; and a line of the message log. "Start" shakes the whole screen, "Log" pages
; the message log back one entry, "Quit" ends the game. Each run counts its
; visits in a setting of "Demo.csd"; the parts and the log go into a group
; save and come back from it.
;
; When the game folder holds a file "ScriptedRun" (the headless test run's
; copy of the game, where nobody can press anything), the script plays a
; fixed path through the same scene,
; writes the title as "DemoTitle.qnt" into the game folder and ends; a check
; that fails on the way ends it with a script error.
main main
gameversion 100
group Title

global array_int partsImage group=Title
global array_int logImage group=Title
global array_int refInts
global array_float refFloats
global array_string refTexts
global int layer
global int logEntry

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

library SystemService
  function int GetNumofVolumeGroup
  function void Unused1
  function void Unused2
  function void Unused3
  function void Unused4
  function void Unused5
  function void Unused6
  function void Unused7
  function void Unused8
  function void Unused9
  function void Unused10
  function void Unused11
  function void Unused12
  function void Unused13
  function bool UpdateScreen
  function int GetGameViewWidth
  function int GetGameViewHeight
  function int GetWindowWidth
end

library ChipmunkSpriteEngine
  function bool ChipmunkUpdateWithSkip
  function void Unused1
  function void Unused2
  function void Unused3
  function void Unused4
  function void Unused5
  function void Unused6
  function void Unused7
  function void Unused8
  function void Unused9
  function bool ChipmunkUpdate float
  function void Unused11
  function bool ChipmunkSetDrawMode int
  function void Unused13
  function void Unused14
  function void Unused15
  function void Unused16
  function void Unused17
  function bool ChipmunkWaitFrame
end

library CommonSystemData
  function void SetDataFileName string
  function bool LoadData
  function bool SetDataInt string int
  function bool SetDataFloat string float
  function bool SetDataString string string
  function bool SetDataBool string bool
  function bool GetDataInt string ref_int
end

library AnteaterADVEngine
  function void ClearLog
  function void AddLogText string int
  function void AddLogLine
  function void AddLogEntry
  function void AddLogValue int
  function void SetLogEnabled bool
  function bool IsLogEnabled
  function int GetNumofLog
  function int GetNumofLogLine int
  function void GetLogLine int int ref_string
  function int GetNumofLogValue int
  function int GetLogValue int int
  function bool SaveLog ref_array_int
  function bool LoadLog array_int
end

; One frame: the parts take input and advance their motions, the sprite
; engine builds the frame and the window shows it.
func frame void
  PUSH 16
  PUSH 0
  CALLHLL PartsEngine PartsSetMotionStep
  PUSH 16
  PUSH 0
  PUSH 0
  CALLHLL PartsEngine PartsUpdate
  F_PUSH 1.0
  CALLHLL ChipmunkSpriteEngine ChipmunkUpdate
  POP
  CALLHLL SystemService UpdateScreen
  POP
  CALLHLL ChipmunkSpriteEngine ChipmunkWaitFrame
  POP
  CALLSYS 20
  RETURN
end

func frames void
  arg int count
framesLoop:
  SH_LOCALREF count
  PUSH 0
  LTE
  JUMP_IF_NOT_ZERO framesEnd
  CALLFUNC frame
  SH_LOCALDEC count
  JUMP framesLoop
framesEnd:
  RETURN
end

; A part showing one CG from its top-left corner.
func picture void
  arg int part
  arg string cg
  arg int x
  arg int y
  arg int z
  SH_LOCALREF part
  PUSH_LOCALPAGE
  PUSH 1
  S_REF
  PUSH 0
  PUSH 1
  CALLHLL PartsEngine PartsSetCG
  POP
  SH_LOCALREF part
  SH_LOCALREF x
  ITOF
  SH_LOCALREF y
  ITOF
  CALLHLL PartsEngine PartsSetPos
  SH_LOCALREF part
  SH_LOCALREF z
  CALLHLL PartsEngine PartsSetZ
  RETURN
end

; A menu button: a CG for each of the normal, cursor and press states, and
; the effect sound when the cursor enters it and when it is pressed.
func button void
  arg int part
  arg int y
  SH_LOCALREF part
  S_PUSH "menu_normal"
  PUSH 352
  SH_LOCALREF y
  PUSH 100
  CALLFUNC picture
  SH_LOCALREF part
  S_PUSH "menu_hover"
  PUSH 0
  PUSH 2
  CALLHLL PartsEngine PartsSetCG
  POP
  SH_LOCALREF part
  S_PUSH "menu_press"
  PUSH 0
  PUSH 3
  CALLHLL PartsEngine PartsSetCG
  POP
  SH_LOCALREF part
  PUSH 1
  CALLHLL PartsEngine PartsSetClickable
  SH_LOCALREF part
  PUSH 1
  PUSH 2
  CALLHLL PartsEngine PartsSetStateSound
  SH_LOCALREF part
  PUSH 1
  PUSH 3
  CALLHLL PartsEngine PartsSetStateSound
  RETURN
end

; Shows the log entry logEntry in the log line part.
func showLog void
  local string line
  SH_GLOBALREF logEntry
  PUSH 0
  SH_LOCALREF line
  CALLHLL AnteaterADVEngine GetLogLine
  PUSH 30
  PUSH_LOCALPAGE
  PUSH 0
  S_REF
  PUSH 1
  CALLHLL PartsEngine PartsSetText
  POP
  RETURN
end

; One entry back, wrapping from the oldest to the newest.
func pageBack void
  SH_GLOBALREF logEntry
  PUSH 0
  GT
  JUMP_IF_ZERO wrap
  PUSH_GLOBALPAGE
  PUSH 6
  SH_GLOBALREF logEntry
  PUSH 1
  SUB
  ASSIGN
  POP
  JUMP show
wrap:
  PUSH_GLOBALPAGE
  PUSH 6
  CALLHLL AnteaterADVEngine GetNumofLog
  PUSH 1
  SUB
  ASSIGN
  POP
show:
  CALLFUNC showLog
  RETURN
end

func shake void
  PUSH 16
  PUSH 12
  PUSH 0
  PUSH 1200
  CALLHLL PartsEngine PartsAddScreenShake
  CALLHLL PartsEngine PartsBeginMotion
  RETURN
end

; Puts the gem into its slot when it was dropped close enough, else back home.
func dropGem void
  PUSH 3
  CALLHLL PartsEngine PartsGetPosX
  F_PUSH 808.0
  F_SUB
  FTOI
  DUP
  MUL
  PUSH 3
  CALLHLL PartsEngine PartsGetPosY
  F_PUSH 568.0
  F_SUB
  FTOI
  DUP
  MUL
  ADD
  PUSH 6400
  LT
  JUMP_IF_ZERO home
  PUSH 3
  F_PUSH 808.0
  F_PUSH 568.0
  CALLHLL PartsEngine PartsSetPos
  S_PUSH "The gem rests in its slot."
  PUSH 0
  CALLHLL AnteaterADVEngine AddLogText
  CALLHLL AnteaterADVEngine AddLogEntry
  RETURN
home:
  PUSH 3
  F_PUSH 120.0
  F_PUSH 568.0
  CALLHLL PartsEngine PartsSetPos
  RETURN
end

; Counts this visit in the setting file beside the saves.
func countVisit int
  local int visits
  CALLSYS 12
  S_PUSH "\\Demo.csd"
  S_ADD
  CALLHLL CommonSystemData SetDataFileName
  CALLHLL CommonSystemData LoadData
  POP
  S_PUSH "TitleVisits"
  PUSH_LOCALPAGE
  PUSH 0
  CALLHLL CommonSystemData GetDataInt
  POP
  SH_LOCALINC visits
  S_PUSH "TitleVisits"
  SH_LOCALREF visits
  CALLHLL CommonSystemData SetDataInt
  POP
  SH_LOCALREF visits
  RETURN
end

func makeTitle void
  PUSH 1
  S_PUSH "title_bg"
  PUSH 0
  PUSH 0
  PUSH 0
  CALLFUNC picture
  PUSH_GLOBALPAGE
  PUSH 5
  PUSH 0
  CALLHLL PartsEngine PartsPushLayer
  ASSIGN
  POP
  PUSH 20
  PUSH 330
  CALLFUNC button
  PUSH 21
  PUSH 410
  CALLFUNC button
  PUSH 22
  PUSH 490
  CALLFUNC button
  PUSH 2
  S_PUSH "gem_slot"
  PUSH 800
  PUSH 560
  PUSH 50
  CALLFUNC picture
  PUSH 3
  S_PUSH "gem"
  PUSH 120
  PUSH 568
  PUSH 60
  CALLFUNC picture
  PUSH 3
  PUSH 1
  CALLHLL PartsEngine PartsSetDraggable
  PUSH 30
  PUSH 200
  PUSH 120
  PUSH 110
  CALLFUNC logLine
  S_PUSH "The title screen opened."
  PUSH 0
  CALLHLL AnteaterADVEngine AddLogText
  CALLHLL AnteaterADVEngine AddLogEntry
  S_PUSH "A gem waits to be put in its slot."
  PUSH 0
  CALLHLL AnteaterADVEngine AddLogText
  CALLHLL AnteaterADVEngine AddLogEntry
  S_PUSH "Press Start to shake the world."
  PUSH 0
  CALLHLL AnteaterADVEngine AddLogText
  PUSH_GLOBALPAGE
  PUSH 6
  CALLHLL AnteaterADVEngine GetNumofLog
  PUSH 1
  SUB
  ASSIGN
  POP
  CALLFUNC showLog
  CALLHLL PartsEngine PartsActivateInput
  RETURN
end

func logLine void
  arg int part
  arg int x
  arg int y
  arg int z
  SH_LOCALREF part
  SH_LOCALREF x
  ITOF
  SH_LOCALREF y
  ITOF
  CALLHLL PartsEngine PartsSetPos
  SH_LOCALREF part
  SH_LOCALREF z
  CALLHLL PartsEngine PartsSetZ
  RETURN
end

; The parts and the log into the group save, and back.
func saveTitle bool
  local int count
  SH_GLOBALREF partsImage
  CALLHLL PartsEngine PartsSaveAll
  POP
  SH_GLOBALREF logImage
  CALLHLL AnteaterADVEngine SaveLog
  POP
  S_PUSH "demo"
  S_PUSH "Title.qsd"
  S_PUSH "Title"
  PUSH_LOCALPAGE
  PUSH 0
  CALLSYS 24
  RETURN
end

func loadTitle bool
  local int count
  S_PUSH "demo"
  S_PUSH "Title.qsd"
  S_PUSH "Title"
  PUSH_LOCALPAGE
  PUSH 0
  CALLSYS 25
  JUMP_IF_ZERO failed
  SH_GLOBALREF partsImage
  CALLHLL PartsEngine PartsLoadAll
  JUMP_IF_ZERO failed
  SH_GLOBALREF logImage
  CALLHLL AnteaterADVEngine LoadLog
  RETURN
failed:
  PUSH 0
  RETURN
end

; Writes the frame as a picture through the parts engine's capture.
func capture bool
  PUSH_GLOBALPAGE
  PUSH 2
  PUSH 1
  A_PUSHBACK
  PUSH_GLOBALPAGE
  PUSH 2
  PUSH 0
  A_PUSHBACK
  PUSH_GLOBALPAGE
  PUSH 4
  S_PUSH "DemoTitle.qnt"
  A_PUSHBACK
  PUSH 9
  SH_GLOBALREF refInts
  SH_GLOBALREF refFloats
  SH_GLOBALREF refTexts
  CALLHLL PartsEngine PartsRefDispatch
  POP
  SH_GLOBALREF refInts
  PUSH 1
  REF
  RETURN
end

; A check failed: a script error, which ends a headless run with code 1.
func fail void
  arg string why
  PUSH -1
  PUSH 0
  REF
  RETURN
end

; The path a headless run plays through the title.
func scriptedPath void
  local int i
  PUSH 10
  CALLFUNC frames
  ; The cursor enters "Start", which is pressed and released.
  PUSH 20
  PUSH 2
  CALLHLL PartsEngine PartsSetState
  PUSH 1
  CALLHLL KiwiSoundEngine SoundPlay
  POP
  PUSH 4
  CALLFUNC frames
  CALLFUNC capture
  JUMP_IF_NOT_ZERO captured
  S_PUSH "the title was not captured"
  CALLFUNC fail
captured:
  PUSH 20
  PUSH 3
  CALLHLL PartsEngine PartsSetState
  PUSH 1
  CALLHLL KiwiSoundEngine SoundPlay
  POP
  PUSH 4
  CALLFUNC frames
  PUSH 20
  PUSH 1
  CALLHLL PartsEngine PartsSetState
  CALLFUNC shake
shaking:
  CALLFUNC frame
  CALLHLL PartsEngine PartsIsMotionPlaying
  JUMP_IF_NOT_ZERO shaking
  CALLHLL PartsEngine PartsEndMotion
  ; The gem is dragged over to its slot, 32 pixels a frame, and dropped.
drag:
  PUSH 3
  PUSH 3
  CALLHLL PartsEngine PartsGetPosX
  F_PUSH 32.0
  F_ADD
  F_PUSH 568.0
  CALLHLL PartsEngine PartsSetPos
  CALLFUNC frame
  PUSH 3
  CALLHLL PartsEngine PartsGetPosX
  F_PUSH 780.0
  F_LT
  JUMP_IF_NOT_ZERO drag
  CALLFUNC dropGem
  PUSH 3
  CALLHLL PartsEngine PartsGetPosX
  F_PUSH 808.0
  F_EQ
  JUMP_IF_NOT_ZERO dropped
  S_PUSH "the gem did not rest in its slot"
  CALLFUNC fail
dropped:
  ; Saved with the gem in its slot; moved away; loaded back into the slot.
  CALLFUNC saveTitle
  JUMP_IF_NOT_ZERO saved
  S_PUSH "the title was not saved"
  CALLFUNC fail
saved:
  PUSH 3
  F_PUSH 120.0
  F_PUSH 568.0
  CALLHLL PartsEngine PartsSetPos
  CALLFUNC frame
  CALLFUNC loadTitle
  JUMP_IF_NOT_ZERO loaded
  S_PUSH "the title was not loaded"
  CALLFUNC fail
loaded:
  PUSH 3
  CALLHLL PartsEngine PartsGetPosX
  F_PUSH 808.0
  F_EQ
  JUMP_IF_NOT_ZERO restored
  S_PUSH "the load did not bring the gem back"
  CALLFUNC fail
restored:
  ; The log line shows its entry as text.
  PUSH 30
  CALLHLL PartsEngine PartsGetWidth
  PUSH 0
  GT
  JUMP_IF_NOT_ZERO logShown
  S_PUSH "the log line shows no text"
  CALLFUNC fail
logShown:
  ; The log is paged back through every entry it holds.
  SH_LOCALASSIGN i 0
  CALLHLL AnteaterADVEngine GetNumofLog
  PUSH 3
  LT
  JUMP_IF_ZERO paging
  S_PUSH "the log holds too few entries"
  CALLFUNC fail
paging:
  CALLFUNC pageBack
  PUSH 2
  CALLFUNC frames
  SH_LOCALINC i
  SH_LOCALREF i
  CALLHLL AnteaterADVEngine GetNumofLog
  LT
  JUMP_IF_NOT_ZERO paging
  RETURN
end

; A player's title: buttons answer clicks, the gem answers its drop.
func playerLoop void
  local int type
  local int part
playerFrame:
  CALLFUNC frame
messages:
  PUSH_LOCALPAGE
  PUSH 0
  CALLHLL PartsEngine PartsGetMessageType
  ASSIGN
  JUMP_IF_ZERO playerFrame
  PUSH_LOCALPAGE
  PUSH 1
  CALLHLL PartsEngine PartsGetMessagePartsNumber
  ASSIGN
  CALLHLL PartsEngine PartsPopMessage
  SH_LOCALREF type
  PUSH 5
  EQ
  JUMP_IF_ZERO notClick
  DUP
  PUSH 20
  EQ
  JUMP_IF_ZERO notStart
  CALLFUNC shake
notStart:
  DUP
  PUSH 21
  EQ
  JUMP_IF_ZERO notLog
  CALLFUNC pageBack
notLog:
  DUP
  PUSH 22
  EQ
  JUMP_IF_ZERO notQuit
  POP
  RETURN
notQuit:
notClick:
  POP
  SH_LOCALREF type
  PUSH 9
  EQ
  JUMP_IF_ZERO messages
  SH_LOCALREF part
  PUSH 3
  EQ
  JUMP_IF_ZERO messages
  CALLFUNC dropGem
  JUMP messages
end

func main void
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
  CALLHLL ChipmunkSpriteEngine ChipmunkSetDrawMode
  POP
  CALLFUNC countVisit
  POP
  CALLFUNC makeTitle
  S_PUSH "ScriptedRun"
  CALLSYS 10
  JUMP_IF_NOT_ZERO headless
  CALLFUNC loadTitle
  POP
  CALLFUNC playerLoop
  CALLFUNC saveTitle
  POP
  PUSH 0
  CALLSYS 0
  RETURN
headless:
  CALLFUNC scriptedPath
  PUSH 0
  CALLSYS 0
  RETURN
end
