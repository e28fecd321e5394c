; The demo's script, continued: the confirm dialog, the message log, the gem,
; the message window, the card, the status panel, the flame and the hearth.

; Builds the confirm dialog from parts 200-203 (a frame holding its caption
; and a Yes and a No button), keeps it as the activity "Confirm" under the
; names frame, caption, yes and no, writes it as "confirm.pact" and releases
; its parts. The write succeeds only in development mode.
func buildDialog bool
  local int written
  PUSH 200
  PUSH 400
  PUSH 168
  PUSH 1
  CALLHLL PartsEngine PartsAddConstructionCreate
  POP
  PUSH 200
  PUSH 0
  PUSH 0
  PUSH 400
  PUSH 168
  PUSH 24
  PUSH 34
  PUSH 84
  PUSH 64
  PUSH 36
  PUSH 104
  PUSH 1
  CALLHLL PartsEngine PartsAddConstructionGradation
  POP
  PUSH 200
  PUSH 0
  PUSH 0
  PUSH 400
  PUSH 168
  PUSH 230
  PUSH 210
  PUSH 120
  PUSH 1
  CALLHLL PartsEngine PartsAddConstructionRectangle
  POP
  PUSH 200
  PUSH 1
  PUSH 1
  PUSH 398
  PUSH 166
  PUSH 230
  PUSH 210
  PUSH 120
  PUSH 1
  CALLHLL PartsEngine PartsAddConstructionRectangle
  POP
  PUSH 200
  PUSH 1
  CALLHLL PartsEngine PartsBuildConstruction
  POP
  PUSH 200
  F_PUSH 312.0
  F_PUSH 300.0
  CALLHLL PartsEngine PartsSetPos
  PUSH 200
  PUSH 300
  CALLHLL PartsEngine PartsSetZ
  PUSH 201
  PUSH 24
  PUSH 255
  PUSH 244
  PUSH 200
  F_PUSH 2.0
  CALLFUNC textStyle
  PUSH 201
  S_PUSH "?"
  PUSH 1
  CALLHLL PartsEngine PartsSetText
  POP
  PUSH 201
  F_PUSH 24.0
  F_PUSH 32.0
  CALLHLL PartsEngine PartsSetPos
  PUSH 202
  S_PUSH "Yes"
  PUSH 140
  PUSH 44
  PUSH 60
  PUSH 150
  PUSH 80
  CALLFUNC plainButton
  PUSH 202
  F_PUSH 40.0
  F_PUSH 100.0
  CALLHLL PartsEngine PartsSetPos
  PUSH 203
  S_PUSH "No"
  PUSH 140
  PUSH 44
  PUSH 170
  PUSH 70
  PUSH 70
  CALLFUNC plainButton
  PUSH 203
  F_PUSH 220.0
  F_PUSH 100.0
  CALLHLL PartsEngine PartsSetPos
  PUSH 201
  PUSH 310
  CALLHLL PartsEngine PartsSetZ
  PUSH 202
  PUSH 310
  CALLHLL PartsEngine PartsSetZ
  PUSH 203
  PUSH 310
  CALLHLL PartsEngine PartsSetZ
  PUSH 201
  PUSH 200
  CALLHLL PartsEngine PartsSetParent
  PUSH 202
  PUSH 200
  CALLHLL PartsEngine PartsSetParent
  PUSH 203
  PUSH 200
  CALLHLL PartsEngine PartsSetParent
  PUSH 11
  PUSH 0
  PUSH 0
  S_PUSH "Confirm"
  S_PUSH ""
  CALLFUNC refCall
  PUSH 12
  PUSH 200
  PUSH 0
  S_PUSH "Confirm"
  S_PUSH "frame"
  CALLFUNC refCall
  PUSH 12
  PUSH 201
  PUSH 0
  S_PUSH "Confirm"
  S_PUSH "caption"
  CALLFUNC refCall
  PUSH 12
  PUSH 202
  PUSH 0
  S_PUSH "Confirm"
  S_PUSH "yes"
  CALLFUNC refCall
  PUSH 12
  PUSH 203
  PUSH 0
  S_PUSH "Confirm"
  S_PUSH "no"
  CALLFUNC refCall
  PUSH 22
  PUSH 0
  PUSH 0
  S_PUSH "Confirm"
  S_PUSH "confirm.pact"
  CALLFUNC refCall
  PUSH_LOCALPAGE
  PUSH 0
  SH_GLOBALREF refInts
  PUSH 0
  REF
  ASSIGN
  POP
  S_PUSH "Confirm"
  SH_GLOBALREF refInts
  CALLHLL PartsEngine PartsReleaseActivity
  POP
  SH_LOCALREF written
  RETURN
end

; The dialog's activity file is there (in the game's activity archive, or
; in development mode loose in "Data\Activity"), or is written now.
func dialogFile bool
  PUSH 23
  PUSH 0
  PUSH 0
  S_PUSH "confirm.pact"
  S_PUSH ""
  CALLFUNC refCall
  SH_GLOBALREF refInts
  PUSH 0
  REF
  JUMP_IF_ZERO dialogMissing
  PUSH 1
  RETURN
dialogMissing:
  CALLFUNC buildDialog
  RETURN
end

; Re-creates the dialog from its activity file with the caption given; kind
; says what Yes does (1 quit, 2 the gem home). The dialog stands in a layer
; of its own above the title's, which takes the input while it is up: below
; it no button, check box or dragged part answers.
func openDialog bool
  arg int kind
  arg string text
  SH_GLOBALREF layer
  CALLHLL PartsEngine PartsPushLayer
  POP
  CALLHLL PartsEngine PartsActivateInput
  PUSH 21
  PUSH 0
  PUSH 0
  S_PUSH "Confirm"
  S_PUSH "confirm.pact"
  CALLFUNC refCall
  SH_GLOBALREF refInts
  PUSH 0
  REF
  JUMP_IF_NOT_ZERO dialogLoaded
  CALLFUNC dropDialogLayer
  PUSH 0
  RETURN
dialogLoaded:
  S_PUSH "the confirm dialog asks: "
  PUSH_LOCALPAGE
  PUSH 1
  S_REF
  S_ADD
  CALLFUNC note
  S_PUSH "Confirm"
  S_PUSH "caption"
  CALLFUNC activityPart
  PUSH_LOCALPAGE
  PUSH 1
  S_REF
  PUSH 1
  CALLHLL PartsEngine PartsSetText
  POP
  PUSH_GLOBALPAGE
  PUSH 9
  S_PUSH "Confirm"
  S_PUSH "yes"
  CALLFUNC activityPart
  ASSIGN
  POP
  PUSH_GLOBALPAGE
  PUSH 10
  S_PUSH "Confirm"
  S_PUSH "no"
  CALLFUNC activityPart
  ASSIGN
  POP
  PUSH_GLOBALPAGE
  PUSH 11
  SH_LOCALREF kind
  ASSIGN
  POP
  PUSH 1
  RETURN
end

; Removes the dialog's layer, the current one while the dialog is up (no
; layer has the id -1), and gives the layers below it the input again.
func dropDialogLayer void
  SH_GLOBALREF refInts
  PUSH -1
  CALLHLL PartsEngine PartsPopLayer
  CALLHLL PartsEngine PartsDeactivateInput
  RETURN
end

; Releases the dialog's parts, its activity and its layer.
func closeDialog void
  S_PUSH "the confirm dialog closes"
  CALLFUNC note
  S_PUSH "Confirm"
  SH_GLOBALREF refInts
  CALLHLL PartsEngine PartsReleaseActivity
  POP
  CALLFUNC dropDialogLayer
  PUSH_GLOBALPAGE
  PUSH 9
  PUSH 0
  ASSIGN
  POP
  PUSH_GLOBALPAGE
  PUSH 10
  PUSH 0
  ASSIGN
  POP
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
  S_PUSH "the log line pages back to entry "
  SH_GLOBALREF logEntry
  I_STRING
  S_ADD
  CALLFUNC note
  CALLFUNC showLog
  RETURN
end

func shake void
  S_PUSH "the screen shakes, size "
  SH_GLOBALREF shakeSize
  I_STRING
  S_ADD
  CALLFUNC note
  SH_GLOBALREF shakeSize
  PUSH 16
  MUL
  SH_GLOBALREF shakeSize
  PUSH 12
  MUL
  PUSH 0
  PUSH 1200
  CALLHLL PartsEngine PartsAddScreenShake
  CALLHLL PartsEngine PartsBeginMotion
  RETURN
end

; The dragged gem is lifted above everything of the title, the message
; window and the menu among them, until it is dropped.
func liftGem void
  PUSH 3
  PUSH 600
  CALLHLL PartsEngine PartsSetZ
  RETURN
end

; Puts the gem into its slot when it was dropped close enough, else back
; home, at its own depth again (above the slot, below the message window).
func dropGem void
  PUSH 3
  PUSH 60
  CALLHLL PartsEngine PartsSetZ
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
  S_PUSH "the gem was dropped into its slot"
  CALLFUNC note
  RETURN
home:
  S_PUSH "the gem was dropped away from its slot and goes home"
  CALLFUNC note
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

; The message window: lines in their own spacing, a highlight behind a word,
; a run of full-width dashes and a clip window that shows the first seven
; lines of the text.
func messageWindow void
  PUSH 51
  S_PUSH "message_window"
  PUSH 24
  PUSH 288
  PUSH 100
  CALLFUNC picture
  PUSH 50
  PUSH 16
  PUSH 225
  PUSH 232
  PUSH 255
  F_PUSH 0.0
  CALLFUNC textStyle
  PUSH 50
  PUSH 1
  PUSH 1
  CALLHLL PartsEngine PartsSetTextCharSpace
  POP
  PUSH 50
  PUSH 6
  PUSH 1
  CALLHLL PartsEngine PartsSetTextLineSpace
  POP
  PUSH 50
  S_PUSH "Welcome to the demo.\nDrag the gem into its slot,\nclick the card to see it turn\nor press Start to shake it all.\n――――――――\nLog pages back through what\nhappened on the title."
  PUSH 1
  CALLHLL PartsEngine PartsSetText
  POP
  PUSH 50
  S_PUSH "\nQuit keeps it for next time.\nThese last lines lie past\nthe window's clip."
  PUSH 1
  CALLHLL PartsEngine PartsAddText
  POP
  ; "demo" in the first line.
  PUSH 50
  PUSH 15
  PUSH 4
  PUSH 150
  PUSH 50
  PUSH 90
  PUSH 1
  CALLHLL PartsEngine PartsAddTextHighlight
  ; Seven lines of 16 pixels, 6 apart.
  PUSH 50
  PUSH 0
  PUSH 0
  PUSH 296
  PUSH 150
  PUSH 1
  CALLHLL PartsEngine PartsSetTextClipRect
  POP
  PUSH 50
  F_PUSH 40.0
  F_PUSH 304.0
  CALLHLL PartsEngine PartsSetPos
  PUSH 50
  PUSH 110
  CALLHLL PartsEngine PartsSetZ
  RETURN
end

; A card standing on its centre; a click turns it once about Y.
func makeCard void
  PUSH 40
  S_PUSH "card"
  PUSH 872
  PUSH 380
  PUSH 100
  CALLFUNC picture
  PUSH 40
  S_PUSH "card"
  PUSH 0
  PUSH 2
  CALLHLL PartsEngine PartsSetCG
  POP
  PUSH 40
  S_PUSH "card"
  PUSH 0
  PUSH 3
  CALLHLL PartsEngine PartsSetCG
  POP
  PUSH 40
  PUSH 5
  CALLHLL PartsEngine PartsSetOriginMode
  PUSH 40
  PUSH 1
  CALLHLL PartsEngine PartsSetClickable
  RETURN
end

; The turn's sound (effect 2) sounds as the card shows its edge.
func turnCard void
  S_PUSH "the card turns"
  CALLFUNC note
  PUSH 40
  F_PUSH 0.0
  F_PUSH 360.0
  PUSH 0
  PUSH 1500
  S_PUSH ""
  CALLHLL PartsEngine PartsAddMotionRotateY
  PUSH 2
  PUSH 375
  CALLHLL PartsEngine PartsAddMotionSound
  CALLHLL PartsEngine PartsBeginMotion
  RETURN
end

; A text of a construction step in the game's font, 16 pixels, in the
; captions' colour with a thin edge; on state 1.
func panelText void
  arg int part
  arg int x
  arg int y
  arg string text
  SH_LOCALREF part
  SH_LOCALREF x
  SH_LOCALREF y
  PUSH_LOCALPAGE
  PUSH 3
  S_REF
  PUSH 512
  PUSH 16
  PUSH 255
  PUSH 244
  PUSH 200
  F_PUSH 0.0
  PUSH 20
  PUSH 24
  PUSH 70
  F_PUSH 1.0
  PUSH 1
  PUSH 0
  PUSH 1
  CALLHLL PartsEngine PartsAddConstructionBlendText
  POP
  RETURN
end

; The status panel, its picture built from drawing steps: a ground shading
; from blue to violet, a frame of two lines, the labels and a trough for the
; gauge. Over it the HP gauge (empty until it fills) and the score, drawn
; from a strip of digit glyphs with a separator every three digits.
func makeHud void
  PUSH 60
  PUSH 336
  PUSH 84
  PUSH 1
  CALLHLL PartsEngine PartsAddConstructionCreate
  POP
  PUSH 60
  PUSH 0
  PUSH 0
  PUSH 336
  PUSH 84
  PUSH 24
  PUSH 34
  PUSH 84
  PUSH 64
  PUSH 36
  PUSH 104
  PUSH 1
  CALLHLL PartsEngine PartsAddConstructionGradation
  POP
  PUSH 60
  PUSH 0
  PUSH 0
  PUSH 336
  PUSH 84
  PUSH 230
  PUSH 210
  PUSH 120
  PUSH 1
  CALLHLL PartsEngine PartsAddConstructionRectangle
  POP
  PUSH 60
  PUSH 1
  PUSH 1
  PUSH 334
  PUSH 82
  PUSH 230
  PUSH 210
  PUSH 120
  PUSH 1
  CALLHLL PartsEngine PartsAddConstructionRectangle
  POP
  PUSH 60
  PUSH 56
  PUSH 12
  PUSH 248
  PUSH 20
  PUSH 10
  PUSH 16
  PUSH 48
  PUSH 1
  CALLHLL PartsEngine PartsAddConstructionFill
  POP
  PUSH 60
  PUSH 14
  PUSH 14
  S_PUSH "HP"
  CALLFUNC panelText
  PUSH 60
  PUSH 14
  PUSH 52
  S_PUSH "Score"
  CALLFUNC panelText
  PUSH 60
  PUSH 1
  CALLHLL PartsEngine PartsBuildConstruction
  POP
  PUSH 60
  F_PUSH 24.0
  F_PUSH 24.0
  CALLHLL PartsEngine PartsSetPos
  PUSH 60
  PUSH 100
  CALLHLL PartsEngine PartsSetZ
  ; The gauge in the trough.
  PUSH 61
  S_PUSH "hp_gauge"
  PUSH 1
  CALLHLL PartsEngine PartsSetHGaugeCG
  POP
  PUSH 61
  F_PUSH 0.0
  F_PUSH 100.0
  PUSH 1
  CALLHLL PartsEngine PartsSetHGaugeRate
  POP
  PUSH 61
  F_PUSH 84.0
  F_PUSH 40.0
  CALLHLL PartsEngine PartsSetPos
  PUSH 61
  PUSH 105
  CALLHLL PartsEngine PartsSetZ
  ; The score: digits and minus 14 pixels wide, the separator 8.
  PUSH 62
  S_PUSH "score_digits"
  PUSH 14
  PUSH 14
  PUSH 14
  PUSH 14
  PUSH 14
  PUSH 14
  PUSH 14
  PUSH 14
  PUSH 14
  PUSH 14
  PUSH 14
  PUSH 8
  PUSH 1
  CALLHLL PartsEngine PartsSetNumeralCGStrip
  POP
  PUSH 62
  PUSH 1
  PUSH 1
  CALLHLL PartsEngine PartsSetNumeralShowComma
  POP
  PUSH 62
  PUSH 1
  PUSH 1
  CALLHLL PartsEngine PartsSetNumeralSpacing
  POP
  PUSH 62
  PUSH 0
  PUSH 1
  CALLHLL PartsEngine PartsSetNumeralValue
  POP
  PUSH 62
  F_PUSH 108.0
  F_PUSH 72.0
  CALLHLL PartsEngine PartsSetPos
  PUSH 62
  PUSH 105
  CALLHLL PartsEngine PartsSetZ
  RETURN
end

; The gauge fills to 80 of 100 and the score counts up to 12,345, each along
; its curve of the data table.
func fillHud void
  PUSH 61
  F_PUSH 0.0
  F_PUSH 100.0
  F_PUSH 80.0
  F_PUSH 100.0
  PUSH 0
  PUSH 1200
  S_PUSH "HudEaseOut"
  CALLHLL PartsEngine PartsAddMotionHGaugeRate
  PUSH 62
  PUSH 0
  PUSH 12345
  PUSH 0
  PUSH 1500
  S_PUSH "HudEaseInOut"
  CALLHLL PartsEngine PartsAddMotionNumeral
  CALLHLL PartsEngine PartsBeginMotion
  RETURN
end

; A campfire on the ground, four frames of 120 ms each, round and round.
func makeFlame void
  PUSH 64
  S_PUSH "flame%d"
  PUSH 0
  PUSH 4
  PUSH 120
  PUSH 1
  CALLHLL PartsEngine PartsSetLoopCG
  POP
  PUSH 64
  F_PUSH 40.0
  F_PUSH 656.0
  CALLHLL PartsEngine PartsSetPos
  PUSH 64
  PUSH 70
  CALLHLL PartsEngine PartsSetZ
  RETURN
end

; A hearth on the ground, a flat animation looping every two seconds: its
; fire's frames are the game's flame pictures and its crackle the card's sound.
func makeHearth void
  PUSH 66
  S_PUSH "Sparks"
  PUSH 1
  CALLHLL PartsEngine PartsSetFlatAndPlay
  POP
  PUSH 66
  S_PUSH "fire.png"
  S_PUSH "flame0"
  PUSH 1
  CALLHLL PartsEngine PartsSetFlatTextureProxy
  PUSH 66
  S_PUSH "fire_01.png"
  S_PUSH "flame1"
  PUSH 1
  CALLHLL PartsEngine PartsSetFlatTextureProxy
  PUSH 66
  S_PUSH "fire_02.png"
  S_PUSH "flame2"
  PUSH 1
  CALLHLL PartsEngine PartsSetFlatTextureProxy
  PUSH 66
  S_PUSH "fire_03.png"
  S_PUSH "flame3"
  PUSH 1
  CALLHLL PartsEngine PartsSetFlatTextureProxy
  PUSH 66
  S_PUSH "crackle"
  PUSH 2
  PUSH 1
  CALLHLL PartsEngine PartsSetFlatSoundProxy
  PUSH 66
  F_PUSH 420.0
  F_PUSH 672.0
  CALLHLL PartsEngine PartsSetPos
  PUSH 66
  PUSH 55
  CALLHLL PartsEngine PartsSetZ
  RETURN
end
