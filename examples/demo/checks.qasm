; The demo's script, continued: the scripted run's checks.

; A check failed: a script error, which ends a headless run with code 1.
func fail void
  arg string why
  PUSH_LOCALPAGE
  PUSH 0
  S_REF
  CALLSYS 15
  POP
  PUSH -1
  PUSH 0
  REF
  RETURN
end

; The path a headless run plays through the title.
; A check that a part draws something: it is wider than nothing.
func drawn void
  arg int part
  arg string what
  SH_LOCALREF part
  CALLHLL PartsEngine PartsGetWidth
  PUSH 0
  GT
  JUMP_IF_NOT_ZERO isDrawn
  PUSH_LOCALPAGE
  PUSH 1
  S_REF
  CALLFUNC fail
isDrawn:
  RETURN
end

; An int answer of the array dispatcher's function `code` for state 1 of
; the part: I[0] the part, I[1] the state, the answer into I[2].
func refInt int
  arg int code
  arg int part
  PUSH_GLOBALPAGE
  PUSH 2
  A_FREE
  PUSH_GLOBALPAGE
  PUSH 2
  SH_LOCALREF part
  A_PUSHBACK
  PUSH_GLOBALPAGE
  PUSH 2
  PUSH 1
  A_PUSHBACK
  PUSH_GLOBALPAGE
  PUSH 2
  PUSH 0
  A_PUSHBACK
  SH_LOCALREF code
  SH_GLOBALREF refInts
  SH_GLOBALREF refFloats
  SH_GLOBALREF refTexts
  CALLHLL PartsEngine PartsRefDispatch
  POP
  SH_GLOBALREF refInts
  PUSH 2
  REF
  RETURN
end

; The same for a float answer, which comes in F[0].
func refFloat float
  arg int code
  arg int part
  PUSH_GLOBALPAGE
  PUSH 2
  A_FREE
  PUSH_GLOBALPAGE
  PUSH 3
  A_FREE
  PUSH_GLOBALPAGE
  PUSH 2
  SH_LOCALREF part
  A_PUSHBACK
  PUSH_GLOBALPAGE
  PUSH 2
  PUSH 1
  A_PUSHBACK
  PUSH_GLOBALPAGE
  PUSH 3
  F_PUSH 0.0
  A_PUSHBACK
  SH_LOCALREF code
  SH_GLOBALREF refInts
  SH_GLOBALREF refFloats
  SH_GLOBALREF refTexts
  CALLHLL PartsEngine PartsRefDispatch
  POP
  SH_GLOBALREF refFloats
  PUSH 0
  REF
  RETURN
end

; The status panel after its fill: the gauge at 80 of 100, the score at
; 12,345 and drawn as five digits and a separator, a pixel apart.
func checkHud void
  PUSH 118
  PUSH 61
  CALLFUNC refFloat
  F_PUSH 80.0
  F_EQ
  JUMP_IF_NOT_ZERO hudValue
  S_PUSH "the HP gauge does not stand at 80"
  CALLFUNC fail
hudValue:
  PUSH 119
  PUSH 61
  CALLFUNC refFloat
  F_PUSH 100.0
  F_EQ
  JUMP_IF_NOT_ZERO hudMaximum
  S_PUSH "the HP gauge's maximum is not 100"
  CALLFUNC fail
hudMaximum:
  PUSH 131
  PUSH 62
  CALLFUNC refInt
  PUSH 12345
  EQ
  JUMP_IF_NOT_ZERO hudScore
  S_PUSH "the score does not stand at 12345"
  CALLFUNC fail
hudScore:
  PUSH 62
  CALLHLL PartsEngine PartsGetWidth
  PUSH 83
  EQ
  JUMP_IF_NOT_ZERO hudGlyphs
  S_PUSH "the score is not drawn as 12,345"
  CALLFUNC fail
hudGlyphs:
  RETURN
end

; The new sprite kinds as made: the panel has the size of its first step,
; the flame the size of its frames, the 3D layer a plug-in, and the card's
; sound cue a sound in the archive (both effects in their groups); then the
; gauge and score fill.
func checkKinds void
  PUSH 60
  CALLHLL PartsEngine PartsGetWidth
  PUSH 336
  EQ
  PUSH 60
  CALLHLL PartsEngine PartsGetHeight
  PUSH 84
  EQ
  AND
  JUMP_IF_NOT_ZERO panelBuilt
  S_PUSH "the status panel was not built at 336 x 84"
  CALLFUNC fail
panelBuilt:
  PUSH 64
  CALLHLL PartsEngine PartsGetWidth
  PUSH 48
  EQ
  JUMP_IF_NOT_ZERO flameShown
  S_PUSH "the flame shows no frame"
  CALLFUNC fail
flameShown:
  PUSH_GLOBALPAGE
  PUSH 7
  PUSH 63
  PUSH 1
  CALLHLL PartsEngine PartsGet3DLayerPluginNumber
  ASSIGN
  PUSH 0
  GTE
  JUMP_IF_NOT_ZERO layerMade
  S_PUSH "the 3D layer has no plug-in"
  CALLFUNC fail
layerMade:
  PUSH 2
  CALLHLL KiwiSoundEngine SoundExists
  JUMP_IF_NOT_ZERO cueSound
  S_PUSH "the card's turn has no sound"
  CALLFUNC fail
cueSound:
  ; The effects' information table gives the game's own sound groups.
  PUSH 1
  CALLHLL KiwiSoundEngine SoundGetGroupOfNumber
  PUSH 6
  EQ
  PUSH 2
  CALLHLL KiwiSoundEngine SoundGetGroupOfNumber
  PUSH 7
  EQ
  AND
  JUMP_IF_NOT_ZERO soundGroups
  S_PUSH "the sound effects are not in the menu's and the card's groups"
  CALLFUNC fail
soundGroups:
  PUSH 62
  CALLHLL PartsEngine PartsGetWidth
  PUSH 14
  EQ
  JUMP_IF_NOT_ZERO hudEmpty
  S_PUSH "the score does not start at one digit"
  CALLFUNC fail
hudEmpty:
  CALLFUNC fillHud
filling:
  CALLFUNC frame
  CALLHLL PartsEngine PartsIsMotionPlaying
  JUMP_IF_NOT_ZERO filling
  CALLHLL PartsEngine PartsEndMotion
  CALLFUNC checkHud
  RETURN
end

; The hearth: its animation has the part's size of 160 x 96, plays, and
; moves on from its frame within a second.
func checkHearth void
  local int first
  local int waited
  PUSH 66
  CALLHLL PartsEngine PartsGetWidth
  PUSH 160
  EQ
  PUSH 66
  CALLHLL PartsEngine PartsGetHeight
  PUSH 96
  EQ
  AND
  JUMP_IF_NOT_ZERO hearthLoaded
  S_PUSH "the hearth's animation was not loaded at 160 x 96"
  CALLFUNC fail
hearthLoaded:
  PUSH 146
  PUSH 66
  CALLFUNC refInt
  JUMP_IF_NOT_ZERO hearthPlaying
  S_PUSH "the hearth's animation is not playing"
  CALLFUNC fail
hearthPlaying:
  PUSH_LOCALPAGE
  PUSH 0
  PUSH 66
  PUSH 1
  CALLHLL PartsEngine PartsGetFlatCurrentFrame
  ASSIGN
  POP
hearthWait:
  CALLFUNC frame
  SH_LOCALINC waited
  PUSH 66
  PUSH 1
  CALLHLL PartsEngine PartsGetFlatCurrentFrame
  SH_LOCALREF first
  NE
  JUMP_IF_NOT_ZERO hearthMoved
  SH_LOCALREF waited
  PUSH 60
  LT
  JUMP_IF_NOT_ZERO hearthWait
  S_PUSH "the hearth's frame does not move on"
  CALLFUNC fail
hearthMoved:
  RETURN
end

; The menu's widgets as made: Start shows its 320 x 64 CG look, Reset gem
; its 320 x 40 plain look, the check box its label beside the box, and the
; layout box holds them all in one column. Checking the second radio button
; unchecks the first; the panel's check box hides the panel. The dialog is
; re-created from its activity for both of its uses and released again.
func checkMenu void
  local int yes
  PUSH 20
  CALLHLL PartsEngine PartsGetWidth
  PUSH 320
  EQ
  PUSH 20
  CALLHLL PartsEngine PartsGetHeight
  PUSH 64
  EQ
  AND
  JUMP_IF_NOT_ZERO startLook
  S_PUSH "Start does not show its CG look"
  CALLFUNC fail
startLook:
  PUSH 26
  CALLHLL PartsEngine PartsGetHeight
  PUSH 40
  EQ
  JUMP_IF_NOT_ZERO resetLook
  S_PUSH "Reset gem does not show its plain look"
  CALLFUNC fail
resetLook:
  PUSH 27
  CALLHLL PartsEngine PartsGetWidth
  PUSH 26
  GT
  JUMP_IF_NOT_ZERO boxLabel
  S_PUSH "the panel's check box shows no label"
  CALLFUNC fail
boxLabel:
  PUSH 19
  CALLHLL PartsEngine PartsGetHeight
  PUSH 27
  CALLHLL PartsEngine PartsGetHeight
  PUSH 3
  MUL
  PUSH 272
  ADD
  EQ
  JUMP_IF_NOT_ZERO column
  S_PUSH "the layout box does not hold the menu in one column"
  CALLFUNC fail
column:
  PUSH 33
  PUSH 1
  CALLHLL PartsEngine PartsSetCheckBoxChecked
  PUSH 32
  CALLHLL PartsEngine PartsIsCheckBoxChecked
  JUMP_IF_ZERO radio
  S_PUSH "both radio buttons are checked"
  CALLFUNC fail
radio:
  PUSH 32
  PUSH 1
  CALLHLL PartsEngine PartsSetCheckBoxChecked
  PUSH 27
  PUSH 0
  CALLHLL PartsEngine PartsSetCheckBoxChecked
  CALLFUNC syncOptions
  PUSH 60
  CALLHLL PartsEngine PartsIsShow
  JUMP_IF_ZERO hidden
  S_PUSH "the panel is shown with its check box unchecked"
  CALLFUNC fail
hidden:
  PUSH 27
  PUSH 1
  CALLHLL PartsEngine PartsSetCheckBoxChecked
  CALLFUNC syncOptions
  PUSH 2
  S_PUSH "Put the gem back home?"
  CALLFUNC openDialog
  JUMP_IF_NOT_ZERO opened
  S_PUSH "the dialog was not loaded from its activity"
  CALLFUNC fail
opened:
  PUSH 2
  CALLFUNC frames
  SH_GLOBALREF dlgYes
  CALLHLL PartsEngine PartsGetWidth
  PUSH 140
  EQ
  JUMP_IF_NOT_ZERO dialogShown
  S_PUSH "the dialog's Yes button is not shown"
  CALLFUNC fail
dialogShown:
  PUSH_LOCALPAGE
  PUSH 0
  SH_GLOBALREF dlgYes
  ASSIGN
  POP
  CALLFUNC closeDialog
  SH_LOCALREF yes
  CALLHLL PartsEngine PartsExists
  JUMP_IF_ZERO released
  S_PUSH "the dialog's parts outlived it"
  CALLFUNC fail
released:
  PUSH 1
  S_PUSH "Quit the demo?"
  CALLFUNC openDialog
  JUMP_IF_NOT_ZERO reopened
  S_PUSH "the dialog was not loaded again"
  CALLFUNC fail
reopened:
  PUSH 2
  CALLFUNC frames
  CALLFUNC closeDialog
  RETURN
end

; The parts' pending messages handed to the settings screen, as the
; player's loop does.
func settingsMessages void
  local int type
pending:
  PUSH_LOCALPAGE
  PUSH 0
  CALLHLL PartsEngine PartsGetMessageType
  ASSIGN
  JUMP_IF_ZERO drained
  SH_LOCALREF type
  CALLHLL PartsEngine PartsGetMessagePartsNumber
  CALLFUNC settingsMessage
  CALLHLL PartsEngine PartsPopMessage
  JUMP pending
drained:
  RETURN
end

; The settings screen opened in place of the menu and the 3D window, its
; slot list closed; the volumes moved (the sounds' past its end, which holds
; it at 100) and applied to the music's and the effects' groups; slot 6
; chosen, scrolled into view and shown in the combo box, whose clicks open
; and close the list; the name and the notes set; Back shows the menu and
; the 3D window again.
func checkSettings void
  local int volume
  local string text
  PUSH 1
  CALLFUNC showSettings
  PUSH 2
  CALLFUNC frames
  PUSH 500
  CALLHLL PartsEngine PartsIsShow
  PUSH 19
  CALLHLL PartsEngine PartsIsShow
  NOT
  AND
  PUSH 509
  CALLHLL PartsEngine PartsIsShow
  NOT
  AND
  PUSH 63
  CALLHLL PartsEngine PartsIsShow
  NOT
  AND
  JUMP_IF_NOT_ZERO settingsShown
  S_PUSH "the settings screen did not replace the title, its slot list closed"
  CALLFUNC fail
settingsShown:
  PUSH 503
  PUSH 40
  CALLHLL PartsEngine PartsSetHScrollbarPos
  PUSH 506
  PUSH 150
  CALLHLL PartsEngine PartsSetHScrollbarPos
  PUSH 2
  CALLFUNC frames
  CALLFUNC settingsMessages
  CALLHLL KiwiSoundEngine GetBGMGroup
  PUSH_LOCALPAGE
  PUSH 0
  CALLHLL SystemService GetVolumeGroupVolume
  POP
  SH_LOCALREF volume
  PUSH 40
  EQ
  PUSH 506
  CALLHLL PartsEngine PartsGetHScrollbarPos
  PUSH 100
  EQ
  AND
  JUMP_IF_NOT_ZERO volumesSet
  S_PUSH "the volume bars did not set the volumes"
  CALLFUNC fail
volumesSet:
  CALLHLL KiwiSoundEngine GetSEGroup
  PUSH_LOCALPAGE
  PUSH 0
  CALLHLL SystemService GetVolumeGroupVolume
  POP
  SH_LOCALREF volume
  PUSH 100
  EQ
  JUMP_IF_NOT_ZERO soundsSet
  S_PUSH "the sounds' volume bar did not set its group"
  CALLFUNC fail
soundsSet:
  ; A click on the combo box opens the slot list under it.
  PUSH 5
  PUSH 510
  CALLFUNC settingsMessage
  PUSH 509
  CALLHLL PartsEngine PartsIsShow
  JUMP_IF_NOT_ZERO listOpened
  S_PUSH "the combo box did not open the slot list"
  CALLFUNC fail
listOpened:
  PUSH 509
  PUSH 5
  CALLHLL PartsEngine PartsSetListBoxSelection
  PUSH 2
  CALLFUNC frames
  CALLFUNC settingsMessages
  PUSH 510
  SH_LOCALREF text
  CALLHLL PartsEngine PartsGetComboBoxName2
  PUSH_LOCALPAGE
  PUSH 1
  S_REF
  S_PUSH "Slot 6"
  S_EQ
  PUSH 509
  CALLHLL PartsEngine PartsGetListBoxSelection
  PUSH 5
  EQ
  AND
  JUMP_IF_NOT_ZERO slotChosen
  S_PUSH "the combo box does not show the chosen slot"
  CALLFUNC fail
slotChosen:
  PUSH 509
  CALLHLL PartsEngine PartsGetListBoxScrollPos
  PUSH 2
  EQ
  JUMP_IF_NOT_ZERO slotInView
  S_PUSH "the list did not scroll to the chosen slot"
  CALLFUNC fail
slotInView:
  ; A second click on the combo box closes the list again.
  PUSH 5
  PUSH 510
  CALLFUNC settingsMessage
  PUSH 509
  CALLHLL PartsEngine PartsIsShow
  JUMP_IF_ZERO listClosed
  S_PUSH "the combo box did not close the slot list"
  CALLFUNC fail
listClosed:
  PUSH 512
  S_PUSH "Ayu"
  CALLHLL PartsEngine PartsSetTextBoxText
  PUSH 512
  SH_LOCALREF text
  CALLHLL PartsEngine PartsGetTextBoxText
  PUSH_LOCALPAGE
  PUSH 1
  S_REF
  S_PUSH "Ayu"
  S_EQ
  JUMP_IF_NOT_ZERO nameSet
  S_PUSH "the name entry does not hold its text"
  CALLFUNC fail
nameSet:
  PUSH 514
  S_PUSH "Gem found.\nCard turned."
  CALLHLL PartsEngine PartsSetMultiTextBoxText
  PUSH 2
  CALLFUNC frames
  PUSH 514
  SH_LOCALREF text
  CALLHLL PartsEngine PartsGetMultiTextBoxText
  PUSH_LOCALPAGE
  PUSH 1
  S_REF
  S_PUSH "Gem found.\nCard turned."
  S_EQ
  JUMP_IF_NOT_ZERO notesSet
  S_PUSH "the notes box does not hold its lines"
  CALLFUNC fail
notesSet:
  PUSH 5
  PUSH 515
  CALLFUNC settingsMessage
  PUSH 2
  CALLFUNC frames
  PUSH 500
  CALLHLL PartsEngine PartsIsShow
  NOT
  PUSH 19
  CALLHLL PartsEngine PartsIsShow
  AND
  PUSH 63
  CALLHLL PartsEngine PartsIsShow
  AND
  JUMP_IF_NOT_ZERO backShown
  S_PUSH "Back did not bring the menu and the 3D window back"
  CALLFUNC fail
backShown:
  RETURN
end

; The card's turn takes its 1.5 s by the clock also when frames come slowly
; (each sleeps 40 ms on top of its drawing): the frames advance the motions
; by the time measured since the last one. The turn ends at the first frame
; past its length, so the frame before that came no later than 1.5 s after
; the click, give or take a fifth.
func checkTiming void
  local int begun
  local int previous
  SH_GLOBALASSIGN fixedStep 0
  PUSH_GLOBALPAGE
  PUSH 14
  CALLSYS 13
  ASSIGN
  POP
  CALLFUNC turnCard
  PUSH_LOCALPAGE
  PUSH 0
  SH_GLOBALREF lastTick
  ASSIGN
  POP
timing:
  PUSH_LOCALPAGE
  PUSH 1
  SH_GLOBALREF lastTick
  ASSIGN
  POP
  PUSH 40
  CALLSYS 21
  CALLFUNC frame
  CALLHLL PartsEngine PartsIsMotionPlaying
  JUMP_IF_NOT_ZERO timing
  CALLHLL PartsEngine PartsEndMotion
  SH_GLOBALREF lastTick
  SH_LOCALREF begun
  SUB
  PUSH 1200
  GTE
  SH_LOCALREF previous
  SH_LOCALREF begun
  SUB
  PUSH 1800
  LTE
  AND
  JUMP_IF_NOT_ZERO timed
  S_PUSH "the card's turn did not take its 1.5 s by the clock"
  CALLFUNC fail
timed:
  RETURN
end

; The log holds each message as an entry of its own: the gem's rest is the
; last, the title's call to press Start the one before.
func checkLog void
  local string line
  CALLHLL AnteaterADVEngine GetNumofLog
  PUSH 1
  SUB
  PUSH 0
  SH_LOCALREF line
  CALLHLL AnteaterADVEngine GetLogLine
  PUSH_LOCALPAGE
  PUSH 0
  S_REF
  S_PUSH "The gem rests in its slot."
  S_EQ
  CALLHLL AnteaterADVEngine GetNumofLog
  PUSH 2
  SUB
  PUSH 0
  SH_LOCALREF line
  CALLHLL AnteaterADVEngine GetLogLine
  PUSH_LOCALPAGE
  PUSH 0
  S_REF
  S_PUSH "Press Start to shake the world."
  S_EQ
  AND
  JUMP_IF_NOT_ZERO logEntries
  S_PUSH "the log runs its messages together"
  CALLFUNC fail
logEntries:
  RETURN
end

; The fly-round: its effect is the 150 frames of its camera's path; the
; frame is captured before it starts (FlyStart.qnt), with the camera out at
; the figure's side (FlyMid.qnt) and after it ended, its object gone
; (FlyEnd.qnt). The test compares the 3D window in the three: moved, then
; back as it was.
func checkFlight void
  local int plugin
  local int waited
  local int first
  local int last
  PUSH_LOCALPAGE
  PUSH 0
  PUSH 63
  PUSH 1
  CALLHLL PartsEngine PartsGet3DLayerPluginNumber
  ASSIGN
  POP
  S_PUSH "FlyStart.qnt"
  PUSH 1
  CALLFUNC capture
  JUMP_IF_NOT_ZERO flyStartTaken
  S_PUSH "the frame before the fly-round was not captured"
  CALLFUNC fail
flyStartTaken:
  CALLFUNC startFlight
  SH_GLOBALREF flight
  PUSH 0
  GT
  AND
  JUMP_IF_NOT_ZERO flyStarted
  S_PUSH "Fly did not start the fly-round"
  CALLFUNC fail
flyStarted:
  CALLFUNC frame
  SH_LOCALINC waited
  SH_LOCALREF plugin
  SH_GLOBALREF flight
  PUSH 1
  SUB
  CALLHLL SealEngine GetMotionFrame
  F_PUSH 60.0
  F_GTE
  JUMP_IF_NOT_ZERO flyOut
  SH_LOCALREF waited
  PUSH 3000
  LT
  JUMP_IF_NOT_ZERO flyStarted
  S_PUSH "the fly-round does not move on"
  CALLFUNC fail
flyOut:
  SH_LOCALREF plugin
  SH_GLOBALREF flight
  PUSH 1
  SUB
  PUSH_LOCALPAGE
  PUSH 2
  PUSH_LOCALPAGE
  PUSH 3
  CALLHLL SealEngine GetParticleEffectFrameRange
  SH_LOCALREF first
  PUSH 0
  EQ
  AND
  SH_LOCALREF last
  PUSH 150
  EQ
  AND
  JUMP_IF_NOT_ZERO flyLoaded
  S_PUSH "the fly-round's effect is not frames 0 to 150"
  CALLFUNC fail
flyLoaded:
  S_PUSH "FlyMid.qnt"
  PUSH 1
  CALLFUNC capture
  JUMP_IF_NOT_ZERO flyBack
  S_PUSH "the fly-round was not captured"
  CALLFUNC fail
flyBack:
  CALLFUNC frame
  SH_LOCALINC waited
  PUSH 0
  CALLFUNC endFlight
  SH_GLOBALREF flight
  JUMP_IF_ZERO flyEnded
  SH_LOCALREF waited
  PUSH 6000
  LT
  JUMP_IF_NOT_ZERO flyBack
  S_PUSH "the fly-round does not end"
  CALLFUNC fail
flyEnded:
  PUSH 2
  CALLFUNC frames
  S_PUSH "FlyEnd.qnt"
  PUSH 1
  CALLFUNC capture
  JUMP_IF_NOT_ZERO flyEndTaken
  S_PUSH "the frame after the fly-round was not captured"
  CALLFUNC fail
flyEndTaken:
  RETURN
end
