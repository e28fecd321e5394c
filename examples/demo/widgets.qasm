; The demo's script, continued: the title's building blocks (frames, pictures,
; text styles, the library's reference calls), the menu and the settings screen.

; One frame: the parts take input and advance their motions by the
; milliseconds the clock measured since the last frame (or by the scripted
; run's fixed step), the sprite engine builds the frame and the window shows
; it. The wheel's notches count up until they are reset: once the parts have
; read them they are spent, or every later frame would hand them to the
; focused part again.
func frame void
  local int step
  PUSH_LOCALPAGE
  PUSH 0
  CALLFUNC frameTime
  ASSIGN
  POP
  SH_LOCALREF step
  PUSH 0
  CALLHLL PartsEngine PartsSetMotionStep
  SH_LOCALREF step
  PUSH 0
  PUSH 0
  CALLHLL PartsEngine PartsUpdate
  CALLHLL IbisInputEngine ResetWheel
  CALLHLL MarmotModelEngine Update
  POP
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

; The milliseconds since the last frame by the game's clock: 16 for the first
; frame, at most 250 after a stall (a window drag), so nothing jumps far. A
; fixed step, when set, stands in for the clock.
func frameTime int
  local int now
  local int step
  SH_GLOBALREF fixedStep
  JUMP_IF_ZERO measured
  SH_GLOBALREF fixedStep
  RETURN
measured:
  PUSH_LOCALPAGE
  PUSH 0
  CALLSYS 13
  ASSIGN
  POP
  PUSH_LOCALPAGE
  PUSH 1
  SH_LOCALREF now
  SH_GLOBALREF lastTick
  SUB
  ASSIGN
  POP
  SH_GLOBALREF lastTick
  PUSH_GLOBALPAGE
  PUSH 14
  SH_LOCALREF now
  ASSIGN
  POP
  JUMP_IF_NOT_ZERO ticking
  PUSH 16
  RETURN
ticking:
  SH_LOCALREF step
  PUSH 0
  LT
  JUMP_IF_ZERO notBack
  PUSH 0
  RETURN
notBack:
  SH_LOCALREF step
  PUSH 250
  GT
  JUMP_IF_ZERO notStalled
  PUSH 250
  RETURN
notStalled:
  SH_LOCALREF step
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

; A text part's style in the game's font pack: font type 512, no bold, an
; edge of the given width in deep blue; its text goes into state 1.
func textStyle void
  arg int part
  arg int size
  arg int r
  arg int g
  arg int b
  arg float edge
  SH_LOCALREF part
  PUSH 512
  SH_LOCALREF size
  SH_LOCALREF r
  SH_LOCALREF g
  SH_LOCALREF b
  F_PUSH 0.0
  PUSH 20
  PUSH 24
  PUSH 70
  SH_LOCALREF edge
  PUSH 1
  CALLHLL PartsEngine PartsSetTextStyle
  POP
  RETURN
end

; One function of the parts engine's array dispatcher: I[0] and I[1] and
; three zeros in, S[0] and S[1]; the answers stay in refInts and refTexts.
func refCall void
  arg int code
  arg int a
  arg int b
  arg string s0
  arg string s1
  PUSH_GLOBALPAGE
  PUSH 2
  A_FREE
  PUSH_GLOBALPAGE
  PUSH 4
  A_FREE
  PUSH_GLOBALPAGE
  PUSH 2
  SH_LOCALREF a
  A_PUSHBACK
  PUSH_GLOBALPAGE
  PUSH 2
  SH_LOCALREF b
  A_PUSHBACK
  PUSH_GLOBALPAGE
  PUSH 2
  PUSH 0
  A_PUSHBACK
  PUSH_GLOBALPAGE
  PUSH 2
  PUSH 0
  A_PUSHBACK
  PUSH_GLOBALPAGE
  PUSH 2
  PUSH 0
  A_PUSHBACK
  PUSH_GLOBALPAGE
  PUSH 4
  PUSH_LOCALPAGE
  PUSH 3
  S_REF
  A_PUSHBACK
  PUSH_GLOBALPAGE
  PUSH 4
  PUSH_LOCALPAGE
  PUSH 4
  S_REF
  A_PUSHBACK
  SH_LOCALREF code
  SH_GLOBALREF refInts
  SH_GLOBALREF refFloats
  SH_GLOBALREF refTexts
  CALLHLL PartsEngine PartsRefDispatch
  POP
  RETURN
end

; The number of the activity's part of that name; 0 when there is none.
func activityPart int
  arg string activity
  arg string name
  PUSH 19
  PUSH 0
  PUSH 0
  PUSH_LOCALPAGE
  PUSH 0
  S_REF
  PUSH_LOCALPAGE
  PUSH 1
  S_REF
  CALLFUNC refCall
  SH_GLOBALREF refInts
  PUSH 0
  REF
  RETURN
end

; A button's label in the game's font pack, in the captions' colour with a
; deep blue edge; the effect sound when the cursor enters and when pressed.
func buttonLabel void
  arg int part
  arg string text
  arg int size
  SH_LOCALREF part
  PUSH 512
  SH_LOCALREF size
  PUSH 255
  PUSH 244
  PUSH 200
  F_PUSH 0.0
  PUSH 20
  PUSH 24
  PUSH 70
  F_PUSH 2.0
  CALLHLL PartsEngine PartsSetButtonTextStyle
  SH_LOCALREF part
  PUSH_LOCALPAGE
  PUSH 1
  S_REF
  CALLHLL PartsEngine PartsSetButtonText
  SH_LOCALREF part
  PUSH 1
  CALLHLL PartsEngine PartsSetButtonCursorSound
  SH_LOCALREF part
  PUSH 1
  CALLHLL PartsEngine PartsSetButtonClickSound
  RETURN
end

; A menu button with CG looks: "menu／通常", "menu／オン" and "menu／ダウン"
; for the normal, cursor and press states.
func menuButton void
  arg int part
  arg string text
  SH_LOCALREF part
  S_PUSH "menu"
  CALLHLL PartsEngine PartsSetButtonCGName
  SH_LOCALREF part
  PUSH_LOCALPAGE
  PUSH 1
  S_REF
  PUSH 24
  CALLFUNC buttonLabel
  RETURN
end

; A button with the plain look of the given size and colour.
func plainButton void
  arg int part
  arg string text
  arg int width
  arg int height
  arg int r
  arg int g
  arg int b
  SH_LOCALREF part
  SH_LOCALREF width
  SH_LOCALREF height
  CALLHLL PartsEngine PartsSetButtonSize
  SH_LOCALREF part
  SH_LOCALREF r
  SH_LOCALREF g
  SH_LOCALREF b
  CALLHLL PartsEngine PartsSetButtonColor
  SH_LOCALREF part
  PUSH_LOCALPAGE
  PUSH 1
  S_REF
  PUSH 20
  CALLFUNC buttonLabel
  RETURN
end

; A check box with the plain look and its label to the right.
func checkBox void
  arg int part
  arg string text
  SH_LOCALREF part
  PUSH 512
  PUSH 20
  PUSH 255
  PUSH 244
  PUSH 200
  F_PUSH 0.0
  PUSH 20
  PUSH 24
  PUSH 70
  F_PUSH 1.0
  CALLHLL PartsEngine PartsSetCheckBoxTextStyle
  SH_LOCALREF part
  PUSH_LOCALPAGE
  PUSH 1
  S_REF
  CALLHLL PartsEngine PartsSetCheckBoxText
  SH_LOCALREF part
  PUSH 1
  CALLHLL PartsEngine PartsSetCheckBoxCursorSound
  SH_LOCALREF part
  PUSH 19
  CALLHLL PartsEngine PartsSetParent
  SH_LOCALREF part
  PUSH 100
  CALLHLL PartsEngine PartsSetZ
  RETURN
end

func menuChild void
  arg int part
  SH_LOCALREF part
  PUSH 19
  CALLHLL PartsEngine PartsSetParent
  SH_LOCALREF part
  PUSH 100
  CALLHLL PartsEngine PartsSetZ
  RETURN
end

; The menu: a layout box (19) stacks its children in one column from its
; top-left corner: Start (20), Log (21), Quit (22), Reset gem (26), the
; panel's check box (27), the shake's radio buttons (32, 33), which the
; radio-button box 28 groups, and Settings (29).
func makeMenu void
  PUSH 19
  PUSH 1
  CALLHLL PartsEngine PartsSetLayoutBoxMode
  PUSH 19
  F_PUSH 352.0
  F_PUSH 312.0
  CALLHLL PartsEngine PartsSetPos
  PUSH 20
  S_PUSH "Start"
  CALLFUNC menuButton
  PUSH 21
  S_PUSH "Log"
  CALLFUNC menuButton
  PUSH 22
  S_PUSH "Quit"
  CALLFUNC menuButton
  PUSH 26
  S_PUSH "Reset gem"
  PUSH 320
  PUSH 40
  PUSH 90
  PUSH 110
  PUSH 170
  CALLFUNC plainButton
  PUSH 20
  CALLFUNC menuChild
  PUSH 21
  CALLFUNC menuChild
  PUSH 22
  CALLFUNC menuChild
  PUSH 26
  CALLFUNC menuChild
  PUSH 27
  S_PUSH "Status panel"
  CALLFUNC checkBox
  PUSH 27
  PUSH 1
  CALLHLL PartsEngine PartsSetCheckBoxChecked
  PUSH 32
  S_PUSH "Soft shake"
  CALLFUNC checkBox
  PUSH 32
  PUSH 1
  CALLHLL PartsEngine PartsSetCheckBoxChecked
  PUSH 33
  S_PUSH "Hard shake"
  CALLFUNC checkBox
  PUSH 101
  PUSH 28
  PUSH 32
  S_PUSH ""
  S_PUSH ""
  CALLFUNC refCall
  PUSH 101
  PUSH 28
  PUSH 33
  S_PUSH ""
  S_PUSH ""
  CALLFUNC refCall
  PUSH 29
  S_PUSH "Settings"
  PUSH 320
  PUSH 40
  PUSH 90
  PUSH 110
  PUSH 170
  CALLFUNC plainButton
  PUSH 29
  CALLFUNC menuChild
  PUSH_GLOBALPAGE
  PUSH 8
  PUSH 1
  ASSIGN
  POP
  RETURN
end

; A part of the settings screen: a child of its backdrop (500), drawn above it.
func settingsChild void
  arg int part
  arg int x
  arg int y
  SH_LOCALREF part
  PUSH 500
  CALLHLL PartsEngine PartsSetParent
  SH_LOCALREF part
  SH_LOCALREF x
  ITOF
  SH_LOCALREF y
  ITOF
  CALLHLL PartsEngine PartsSetPos
  SH_LOCALREF part
  PUSH 510
  CALLHLL PartsEngine PartsSetZ
  RETURN
end

; A line of text on the settings screen.
func settingsLabel void
  arg int part
  arg string text
  arg int x
  arg int y
  SH_LOCALREF part
  PUSH 20
  PUSH 255
  PUSH 244
  PUSH 200
  F_PUSH 2.0
  CALLFUNC textStyle
  SH_LOCALREF part
  PUSH_LOCALPAGE
  PUSH 1
  S_REF
  PUSH 1
  CALLHLL PartsEngine PartsSetText
  POP
  SH_LOCALREF part
  SH_LOCALREF x
  SH_LOCALREF y
  CALLFUNC settingsChild
  RETURN
end

; A volume's scroll bar (0 to 100, starting at the group's volume) and the
; numeral beside it that shows its position.
func volumeBar void
  arg int bar
  arg int group
  arg int y
  local int volume
  SH_LOCALREF bar
  PUSH 256
  PUSH 24
  CALLHLL PartsEngine PartsSetHScrollbarSize
  SH_LOCALREF bar
  PUSH 101
  CALLHLL PartsEngine PartsSetHScrollbarTotal
  SH_LOCALREF bar
  PUSH 1
  CALLHLL PartsEngine PartsSetHScrollbarVisible
  SH_LOCALREF bar
  PUSH 5
  CALLHLL PartsEngine PartsSetHScrollbarStep
  SH_LOCALREF group
  PUSH_LOCALPAGE
  PUSH 3
  CALLHLL SystemService GetVolumeGroupVolume
  POP
  SH_LOCALREF bar
  SH_LOCALREF volume
  CALLHLL PartsEngine PartsSetHScrollbarPos
  SH_LOCALREF bar
  PUSH 300
  SH_LOCALREF y
  CALLFUNC settingsChild
  SH_LOCALREF bar
  PUSH 1
  ADD
  PUSH 512
  PUSH 20
  PUSH 255
  PUSH 244
  PUSH 200
  F_PUSH 0.0
  PUSH 20
  PUSH 24
  PUSH 70
  F_PUSH 2.0
  PUSH 0
  PUSH 1
  CALLHLL PartsEngine PartsSetNumeralTextStyle
  POP
  SH_LOCALREF bar
  PUSH 1
  ADD
  PUSH 580
  SH_LOCALREF y
  CALLFUNC settingsChild
  RETURN
end

; The settings screen, hidden until Settings is pressed: over a backdrop of
; the title's sky, the music's and the sounds' volumes (503, 506 with their
; numerals 504, 507), a combo box (510) showing the save slot chosen in the
; list (509) that opens under it when the combo box is clicked, a name entry
; (512), a notes box (514) and Back (515).
; The name entry's font size is its height less its margin of 6: 20, a size
; the font pack has; its 30 letters, 10 pixels each, fit its width.
func makeSettings void
  local int i
  PUSH 500
  S_PUSH "settings_bg"
  PUSH 0
  PUSH 0
  PUSH 500
  CALLFUNC picture
  PUSH 501
  S_PUSH "Settings"
  PUSH 160
  PUSH 80
  CALLFUNC settingsLabel
  PUSH 502
  S_PUSH "Music"
  PUSH 160
  PUSH 150
  CALLFUNC settingsLabel
  PUSH 503
  CALLHLL KiwiSoundEngine GetBGMGroup
  PUSH 150
  CALLFUNC volumeBar
  PUSH 505
  S_PUSH "Sounds"
  PUSH 160
  PUSH 200
  CALLFUNC settingsLabel
  PUSH 506
  CALLHLL KiwiSoundEngine GetSEGroup
  PUSH 200
  CALLFUNC volumeBar
  PUSH 508
  S_PUSH "Save slot"
  PUSH 160
  PUSH 236
  CALLFUNC settingsLabel
  PUSH 509
  PUSH 240
  PUSH 96
  CALLHLL PartsEngine PartsSetListBoxSize
  PUSH 509
  PUSH 24
  CALLHLL PartsEngine PartsSetListBoxItemHeight
  PUSH 509
  PUSH 512
  PUSH 20
  PUSH 20
  PUSH 24
  PUSH 70
  F_PUSH 0.0
  PUSH 0
  PUSH 0
  PUSH 0
  F_PUSH 0.0
  CALLHLL PartsEngine PartsSetListBoxTextStyle
  SH_LOCALASSIGN i 1
slots:
  PUSH 509
  S_PUSH "Slot "
  SH_LOCALREF i
  I_STRING
  S_ADD
  CALLHLL PartsEngine PartsAddListBoxItem
  SH_LOCALINC i
  SH_LOCALREF i
  PUSH 8
  LTE
  JUMP_IF_NOT_ZERO slots
  PUSH 509
  PUSH 300
  PUSH 260
  CALLFUNC settingsChild
  PUSH 510
  PUSH 240
  PUSH 28
  CALLHLL PartsEngine PartsSetComboBoxSize
  PUSH 510
  PUSH 512
  PUSH 20
  PUSH 20
  PUSH 24
  PUSH 70
  F_PUSH 0.0
  PUSH 0
  PUSH 0
  PUSH 0
  F_PUSH 0.0
  CALLHLL PartsEngine PartsSetComboBoxTextStyle
  PUSH 510
  PUSH 300
  PUSH 232
  CALLFUNC settingsChild
  PUSH 509
  PUSH 0
  CALLHLL PartsEngine PartsSetListBoxSelection
  CALLFUNC chooseSlot
  PUSH 511
  S_PUSH "Name"
  PUSH 160
  PUSH 390
  CALLFUNC settingsLabel
  PUSH 512
  PUSH 320
  PUSH 26
  CALLHLL PartsEngine PartsSetTextBoxSize
  PUSH 512
  PUSH 512
  PUSH 20
  PUSH 20
  PUSH 24
  PUSH 70
  F_PUSH 0.0
  PUSH 0
  PUSH 0
  PUSH 0
  F_PUSH 0.0
  CALLHLL PartsEngine PartsSetTextBoxTextStyle
  PUSH 512
  PUSH 30
  CALLHLL PartsEngine PartsSetTextBoxMaxLength
  PUSH 512
  PUSH 300
  PUSH 390
  CALLFUNC settingsChild
  PUSH 513
  S_PUSH "Notes"
  PUSH 160
  PUSH 440
  CALLFUNC settingsLabel
  PUSH 514
  PUSH 400
  PUSH 120
  CALLHLL PartsEngine PartsSetMultiTextBoxSize
  PUSH 514
  PUSH 512
  PUSH 20
  PUSH 20
  PUSH 24
  PUSH 70
  F_PUSH 0.0
  PUSH 0
  PUSH 0
  PUSH 0
  F_PUSH 0.0
  CALLHLL PartsEngine PartsSetMultiTextBoxTextStyle
  PUSH 514
  PUSH 300
  PUSH 440
  CALLFUNC settingsChild
  PUSH 515
  S_PUSH "Back"
  PUSH 160
  PUSH 40
  PUSH 90
  PUSH 110
  PUSH 170
  CALLFUNC plainButton
  PUSH 515
  PUSH 300
  PUSH 600
  CALLFUNC settingsChild
  PUSH 500
  PUSH 0
  CALLHLL PartsEngine PartsSetShow
  CALLFUNC applyVolumes
  RETURN
end

; The settings screen shown in place of the title, its slot list closed, or
; the title back. The 3D window goes with the title (it is drawn in the
; root layer, below the settings screen's backdrop, through its own
; viewport), and so does the area that turns its camera.
func showSettings void
  arg int on
  SH_LOCALREF on
  JUMP_IF_ZERO menuNote
  S_PUSH "the settings screen is shown"
  CALLFUNC note
  JUMP settingsNoted
menuNote:
  S_PUSH "the title's menu is back"
  CALLFUNC note
settingsNoted:
  PUSH 500
  SH_LOCALREF on
  CALLHLL PartsEngine PartsSetShow
  PUSH 509
  PUSH 0
  CALLHLL PartsEngine PartsSetShow
  PUSH 19
  SH_LOCALREF on
  NOT
  CALLHLL PartsEngine PartsSetShow
  PUSH 63
  SH_LOCALREF on
  NOT
  CALLHLL PartsEngine PartsSetShow
  PUSH 67
  SH_LOCALREF on
  NOT
  CALLHLL PartsEngine PartsSetShow
  RETURN
end

; The volume bars' positions shown and given to the volume groups of the
; music and of the sound effects (the engine's numbers for them; the master
; group over both stays as it is).
func applyVolumes void
  PUSH 504
  PUSH 503
  CALLHLL PartsEngine PartsGetHScrollbarPos
  PUSH 1
  CALLHLL PartsEngine PartsSetNumeralValue
  POP
  PUSH 507
  PUSH 506
  CALLHLL PartsEngine PartsGetHScrollbarPos
  PUSH 1
  CALLHLL PartsEngine PartsSetNumeralValue
  POP
  CALLHLL KiwiSoundEngine GetBGMGroup
  PUSH 503
  CALLHLL PartsEngine PartsGetHScrollbarPos
  CALLHLL SystemService SetVolumeGroupVolume
  POP
  CALLHLL KiwiSoundEngine GetSEGroup
  PUSH 506
  CALLHLL PartsEngine PartsGetHScrollbarPos
  CALLHLL SystemService SetVolumeGroupVolume
  POP
  RETURN
end

; The combo box shows the save slot chosen in the list.
func chooseSlot void
  local string slot
  PUSH 509
  PUSH 509
  CALLHLL PartsEngine PartsGetListBoxSelection
  SH_LOCALREF slot
  CALLHLL PartsEngine PartsGetListBoxItemText
  PUSH 510
  PUSH_LOCALPAGE
  PUSH 0
  S_REF
  CALLHLL PartsEngine PartsSetComboBoxName2
  RETURN
end

; The settings screen's messages: a moved volume bar, a chosen slot, Back.
func settingsMessage void
  arg int type
  arg int part
  SH_LOCALREF type
  PUSH 20
  EQ
  JUMP_IF_ZERO notVolume
  CALLFUNC applyVolumes
  RETURN
notVolume:
  SH_LOCALREF type
  PUSH 24
  EQ
  JUMP_IF_ZERO notSlot
  SH_LOCALREF part
  PUSH 509
  EQ
  JUMP_IF_ZERO notSlot
  CALLFUNC chooseSlot
  RETURN
notSlot:
  SH_LOCALREF type
  PUSH 5
  EQ
  JUMP_IF_ZERO done
  SH_LOCALREF part
  PUSH 29
  EQ
  JUMP_IF_ZERO notOpen
  PUSH 1
  CALLFUNC showSettings
notOpen:
  ; The combo box opens the slot list, or closes it. The list it opens takes
  ; the focus, so that the wheel scrolls it at once.
  SH_LOCALREF part
  PUSH 510
  EQ
  JUMP_IF_ZERO notCombo
  PUSH 509
  PUSH 509
  CALLHLL PartsEngine PartsIsShow
  NOT
  CALLHLL PartsEngine PartsSetShow
  PUSH 509
  CALLHLL PartsEngine PartsIsShow
  JUMP_IF_ZERO notCombo
  PUSH 509
  CALLHLL PartsEngine PartsSetFocus
notCombo:
  SH_LOCALREF part
  PUSH 515
  EQ
  JUMP_IF_ZERO done
  PUSH 0
  CALLFUNC showSettings
done:
  RETURN
end

; The options as the check boxes stand: the panel shown or hidden, the shake
; soft or hard.
func syncOptions void
  PUSH 60
  PUSH 27
  CALLHLL PartsEngine PartsIsCheckBoxChecked
  CALLHLL PartsEngine PartsSetShow
  PUSH 61
  PUSH 27
  CALLHLL PartsEngine PartsIsCheckBoxChecked
  CALLHLL PartsEngine PartsSetShow
  PUSH 62
  PUSH 27
  CALLHLL PartsEngine PartsIsCheckBoxChecked
  CALLHLL PartsEngine PartsSetShow
  PUSH_GLOBALPAGE
  PUSH 8
  PUSH 33
  CALLHLL PartsEngine PartsIsCheckBoxChecked
  PUSH 1
  ADD
  ASSIGN
  POP
  RETURN
end
