; The demo's script, continued: the scripted path, the player's loop and main.

func scriptedPath void
  local int i
  CALLFUNC checkKinds
  CALLFUNC checkHearth
  ; The title is captured with the card partway through its turn.
  CALLFUNC turnCard
  PUSH 10
  CALLFUNC frames
  ; Start's sound, as a click plays it.
  PUSH 1
  CALLHLL KiwiSoundEngine SoundPlay
  POP
  PUSH 4
  CALLFUNC frames
  S_PUSH "DemoTitle.qnt"
  PUSH 1
  CALLFUNC capture
  JUMP_IF_NOT_ZERO captured
  S_PUSH "the title was not captured"
  CALLFUNC fail
captured:
  PUSH 40
  CALLHLL PartsEngine PartsGetRotateY
  F_PUSH 10.0
  F_LT
  PUSH 40
  CALLHLL PartsEngine PartsGetRotateY
  F_PUSH 350.0
  F_GT
  OR
  JUMP_IF_ZERO turning
  S_PUSH "the card was not turning"
  CALLFUNC fail
turning:
  CALLFUNC frame
  CALLHLL PartsEngine PartsIsMotionPlaying
  JUMP_IF_NOT_ZERO turning
  CALLHLL PartsEngine PartsEndMotion
  CALLFUNC checkMenu
  CALLFUNC checkSettings
  PUSH 50
  S_PUSH "the message window shows no text"
  CALLFUNC drawn
  ; The postcard shows its 24 x 32 thumbnail four times enlarged.
  PUSH 41
  CALLHLL PartsEngine PartsGetWidth
  PUSH 96
  EQ
  JUMP_IF_NOT_ZERO thumbnailShown
  S_PUSH "the postcard does not show its thumbnail"
  CALLFUNC fail
thumbnailShown:
  CALLFUNC checkFlight
  CALLFUNC shake
shaking:
  CALLFUNC frame
  CALLHLL PartsEngine PartsIsMotionPlaying
  JUMP_IF_NOT_ZERO shaking
  CALLHLL PartsEngine PartsEndMotion
  ; The gem is lifted, dragged over to its slot, 32 pixels a frame, and
  ; dropped.
  CALLFUNC liftGem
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
  CALLFUNC checkLog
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
  ; The hearth plays on after the load, and the loaded title saves and loads
  ; again: the arrays the load was handed are still the globals'.
  CALLFUNC checkHearth
  CALLFUNC saveTitle
  JUMP_IF_NOT_ZERO savedAgain
  S_PUSH "the loaded title was not saved again"
  CALLFUNC fail
savedAgain:
  CALLFUNC loadTitle
  JUMP_IF_NOT_ZERO loadedAgain
  S_PUSH "the title saved again was not loaded"
  CALLFUNC fail
loadedAgain:
  CALLFUNC checkHearth
  ; The loaded panel stands as saved; the 3D layer was made anew, with a
  ; plug-in of its own (the old one's freed number may be given again).
  CALLFUNC checkHud
  PUSH 63
  PUSH 1
  CALLHLL PartsEngine PartsGet3DLayerPluginNumber
  PUSH 0
  GTE
  JUMP_IF_NOT_ZERO layerLoaded
  S_PUSH "the load did not make the 3D layer anew"
  CALLFUNC fail
layerLoaded:
  ; Its scene came back from the save as it was made: shadows, ambient
  ; occlusion and depth of field on, the backdrop in place and the figure
  ; blending its motions.
  CALLFUNC scene3DKept
  JUMP_IF_NOT_ZERO sceneKept
  S_PUSH "the load did not bring the 3D scene back"
  CALLFUNC fail
sceneKept:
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
  CALLFUNC checkTiming
  RETURN
end

; A player's title: buttons answer clicks, the check boxes their changes,
; the gem its drop. While the confirm dialog is open only its buttons count.
func playerLoop void
  local int type
  local int part
playerFrame:
  CALLFUNC frame
  PUSH 0
  CALLFUNC endFlight
  ; A finished motion is ended, so the next shake or turn can begin.
  CALLHLL PartsEngine PartsIsMotionPlaying
  JUMP_IF_NOT_ZERO messages
  CALLHLL PartsEngine PartsEndMotion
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
  POP
  CALLHLL PartsEngine PartsPopMessage
  SH_GLOBALREF dlgYes
  JUMP_IF_ZERO menu
  SH_LOCALREF type
  PUSH 5
  EQ
  JUMP_IF_ZERO messages
  SH_LOCALREF part
  SH_GLOBALREF dlgNo
  EQ
  JUMP_IF_ZERO notNo
  S_PUSH "No"
  CALLFUNC event
  CALLFUNC closeDialog
  JUMP messages
notNo:
  SH_LOCALREF part
  SH_GLOBALREF dlgYes
  EQ
  JUMP_IF_ZERO messages
  S_PUSH "Yes"
  CALLFUNC event
  CALLFUNC closeDialog
  SH_GLOBALREF dlgKind
  PUSH 1
  EQ
  JUMP_IF_ZERO resetGem
  RETURN
resetGem:
  PUSH 3
  F_PUSH 120.0
  F_PUSH 568.0
  CALLHLL PartsEngine PartsSetPos
  S_PUSH "The gem went back home."
  PUSH 0
  CALLHLL AnteaterADVEngine AddLogText
  CALLHLL AnteaterADVEngine AddLogEntry
  S_PUSH "the gem went back home"
  CALLFUNC note
  JUMP messages
menu:
  SH_LOCALREF type
  SH_LOCALREF part
  CALLFUNC settingsMessage
  SH_LOCALREF type
  PUSH 22
  EQ
  JUMP_IF_ZERO notChecked
  CALLFUNC syncOptions
  JUMP messages
notChecked:
  SH_LOCALREF type
  PUSH 5
  EQ
  JUMP_IF_ZERO notClick
  SH_LOCALREF part
  CALLFUNC clickEvent
  SH_LOCALREF part
  PUSH 20
  EQ
  JUMP_IF_ZERO notStart
  CALLFUNC shake
notStart:
  SH_LOCALREF part
  PUSH 21
  EQ
  JUMP_IF_ZERO notLog
  CALLFUNC pageBack
notLog:
  SH_LOCALREF part
  PUSH 40
  EQ
  JUMP_IF_ZERO notCard
  CALLFUNC turnCard
notCard:
  SH_LOCALREF part
  PUSH 67
  EQ
  JUMP_IF_ZERO notView
  CALLFUNC clickView
notView:
  SH_LOCALREF part
  PUSH 68
  EQ
  JUMP_IF_ZERO notFull
  PUSH 1
  CALLFUNC showFullView
notFull:
  SH_LOCALREF part
  PUSH 70
  EQ
  JUMP_IF_ZERO notFly
  CALLFUNC startFlight
  POP
notFly:
  SH_LOCALREF part
  PUSH 69
  EQ
  JUMP_IF_ZERO notWindowed
  PUSH 0
  CALLFUNC showFullView
notWindowed:
  SH_LOCALREF part
  PUSH 26
  EQ
  JUMP_IF_ZERO notReset
  PUSH 2
  S_PUSH "Put the gem back home?"
  CALLFUNC openDialog
  POP
notReset:
  SH_LOCALREF part
  PUSH 22
  EQ
  JUMP_IF_ZERO messages
  ; Without its activity the dialog cannot be shown: Quit ends at once.
  PUSH 1
  S_PUSH "Quit the demo?"
  CALLFUNC openDialog
  JUMP_IF_NOT_ZERO messages
  RETURN
notClick:
  SH_LOCALREF type
  PUSH 7
  EQ
  JUMP_IF_ZERO notLifted
  SH_LOCALREF part
  PUSH 3
  EQ
  JUMP_IF_ZERO messages
  CALLFUNC liftGem
  JUMP messages
notLifted:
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
  ; The build's run in development mode: the dialog's activity file only.
  S_PUSH "WriteActivity"
  CALLSYS 10
  JUMP_IF_ZERO play
  CALLFUNC dialogFile
  JUMP_IF_NOT_ZERO written
  S_PUSH "the dialog's activity file was not written"
  CALLFUNC fail
written:
  PUSH 0
  CALLSYS 0
  RETURN
play:
  CALLFUNC dialogFile
  POP
  CALLFUNC countVisit
  CALLFUNC openLogs
  S_PUSH "ScriptedRun"
  CALLSYS 10
  JUMP_IF_ZERO clocked
  ; The scripted path's frames are 16 ms each, whatever time they take, so
  ; its capture shows the same moment on every machine.
  SH_GLOBALASSIGN fixedStep 16
clocked:
  CALLFUNC makeTitle
  S_PUSH "ScriptedRun"
  CALLSYS 10
  JUMP_IF_NOT_ZERO headless
  CALLFUNC loadTitle
  JUMP_IF_ZERO fresh
  S_PUSH "The title came back from its save."
  CALLFUNC scriptLog
  JUMP titled
fresh:
  S_PUSH "No save of the title yet: a fresh title."
  CALLFUNC scriptLog
titled:
  CALLFUNC syncOptions
  CALLFUNC dress
  POP
  CALLFUNC fillHud
  S_PUSH "the title is shown"
  CALLFUNC note
  CALLFUNC frame
  CALLFUNC showScriptLog
  CALLFUNC playerLoop
  PUSH 1
  CALLFUNC endFlight
  CALLFUNC saveTitle
  JUMP_IF_ZERO unsaved
  S_PUSH "The title was saved on quitting."
  CALLFUNC scriptLog
  JUMP quit
unsaved:
  S_PUSH "The title could not be saved on quitting."
  CALLFUNC scriptLog
quit:
  S_PUSH "the demo ends"
  CALLFUNC note
  PUSH 0
  CALLSYS 0
  RETURN
headless:
  CALLFUNC dress
  JUMP_IF_NOT_ZERO dressed
  S_PUSH "the screenshot was not shown from the save folder"
  CALLFUNC fail
dressed:
  CALLFUNC scriptedPath
  PUSH 0
  CALLSYS 0
  RETURN
end
