; The demo's script, continued: the title put together, its save and load,
; and the capture of frames.

; The title as it looks now, a quarter of its size, saved into the save
; folder and shown from there.
func showShot bool
  CALLSYS 12
  S_PUSH "\\TitleShot.qnt"
  S_ADD
  PUSH 4
  CALLFUNC capture
  JUMP_IF_ZERO shotFailed
  PUSH 42
  S_PUSH "<save>TitleShot.qnt"
  PUSH 720
  PUSH 24
  PUSH 100
  CALLFUNC picture
  PUSH 42
  CALLHLL PartsEngine PartsGetWidth
  PUSH 0
  GT
  RETURN
shotFailed:
  PUSH 0
  RETURN
end

; The postcard as its thumbnail, the card and the screenshot; made after the
; title is loaded, since a load brings thumbnails back as their CGs.
; Thumbnail mode takes every CG part there is when it is switched on: those
; without a thumbnail keep their CG, placed plainly on the 4-pixel grid the
; title's positions lie on. The card is made afterwards, so it still turns
; through its projection.
func dress bool
  PUSH 40
  CALLHLL PartsEngine PartsRelease
  PUSH 41
  CALLHLL PartsEngine PartsRelease
  PUSH 42
  CALLHLL PartsEngine PartsRelease
  PUSH 41
  S_PUSH "postcard"
  PUSH 600
  PUSH 24
  PUSH 100
  CALLFUNC picture
  PUSH 4
  CALLHLL PartsEngine PartsSetThumbnailSize
  POP
  PUSH 1
  CALLHLL PartsEngine PartsSetThumbnailMode
  POP
  CALLFUNC makeCard
  PUSH 3
  CALLFUNC frames
  CALLFUNC showShot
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
  CALLFUNC make3DView
  CALLFUNC makeMenu
  CALLFUNC makeSettings
  CALLFUNC messageWindow
  CALLFUNC makeHud
  CALLFUNC makeFlame
  CALLFUNC makeHearth
  CALLFUNC view3DCaption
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
  CALLHLL AnteaterADVEngine AddLogEntry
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
  PUSH 20
  PUSH 250
  PUSH 250
  PUSH 250
  F_PUSH 1.0
  CALLFUNC textStyle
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
  ; The loads take their arrays by value, and a call releases what it is
  ; given by value: each is handed a copy, the globals keep theirs.
  SH_GLOBALREF partsImage
  A_REF
  CALLHLL PartsEngine PartsLoadAll
  JUMP_IF_ZERO failed
  ; A loaded flat part stands on its last frame: the hearth is set going again.
  PUSH 66
  PUSH 1
  CALLHLL PartsEngine PartsPlayFlat
  POP
  SH_GLOBALREF logImage
  A_REF
  CALLHLL AnteaterADVEngine LoadLog
  RETURN
failed:
  PUSH 0
  RETURN
end

; Writes the frame as a picture file, reduced by the divisor, through the
; parts engine's capture.
func capture bool
  arg string file
  arg int divisor
  PUSH_GLOBALPAGE
  PUSH 2
  A_FREE
  PUSH_GLOBALPAGE
  PUSH 4
  A_FREE
  PUSH_GLOBALPAGE
  PUSH 2
  SH_LOCALREF divisor
  A_PUSHBACK
  PUSH_GLOBALPAGE
  PUSH 2
  PUSH 0
  A_PUSHBACK
  PUSH_GLOBALPAGE
  PUSH 4
  PUSH_LOCALPAGE
  PUSH 0
  S_REF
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
