; The demo's script, continued: what a developer watches while the title is
; played. In development mode (the debug file beside the script) the debug
; print tells what happens on the screen, on the log viewer's first page; in
; every run the OutputLog library keeps an "Events" page of the clicks with
; their times (read in the log viewer where it opens); in development mode
; the script also opens a log window of its own, which shows how this run
; started and each save.

; The run's log pages: the events page and, in development mode, the first
; lines of the script's own log (its window opens with the title).
func openLogs void
  arg int visits
  PUSH_GLOBALPAGE
  PUSH 19 ; startTick
  CALLSYS 13
  ASSIGN
  POP
  PUSH_GLOBALPAGE
  PUSH 18 ; eventLog
  S_PUSH "Events"
  CALLHLL OutputLog CreateLog
  ASSIGN
  POP
  CALLSYS 17
  JUMP_IF_ZERO logPlain
  S_PUSH "TobinRun Demo script log"
  CALLHLL CrayfishLogViewer SetCaption
  S_PUSH "Visit "
  SH_LOCALREF visits
  I_STRING
  S_ADD
  S_PUSH " of the title\n"
  S_ADD
  CALLHLL CrayfishLogViewer AddText
  POP
  S_PUSH "Debug print: page Vesk of the log viewer\n"
  CALLHLL CrayfishLogViewer AddText
  POP
  S_PUSH "Clicks: page Events of the log viewer\n"
  CALLHLL CrayfishLogViewer AddText
  POP
logPlain:
  RETURN
end

; The script's own log window, in development mode, once the title has been
; drawn.
func showScriptLog void
  CALLSYS 17
  JUMP_IF_ZERO logHidden
  CALLHLL CrayfishLogViewer Open
  POP
logHidden:
  RETURN
end

; A line for the script's own log window (development mode only).
func scriptLog void
  arg string text
  CALLSYS 17
  JUMP_IF_ZERO logQuiet
  PUSH_LOCALPAGE
  PUSH 0
  S_REF
  S_PUSH "\n"
  S_ADD
  CALLHLL CrayfishLogViewer AddText
  POP
logQuiet:
  RETURN
end

; What just happened on the screen, as the game's debug print (shown only in
; development mode).
func note void
  arg string text
  S_PUSH "demo: "
  PUSH_LOCALPAGE
  PUSH 0
  S_REF
  S_ADD
  S_PUSH "\n"
  S_ADD
  CALLSYS 6
  S_POP
  RETURN
end

; A click on the events page: the seconds since the title opened, to the
; tenth, and what was clicked.
func event void
  arg string what
  local int ms
  PUSH_LOCALPAGE
  PUSH 1
  CALLSYS 13
  SH_GLOBALREF startTick
  SUB
  ASSIGN
  POP
  SH_GLOBALREF eventLog
  SH_LOCALREF ms
  PUSH 1000
  DIV
  I_STRING
  S_PUSH "."
  S_ADD
  SH_LOCALREF ms
  PUSH 100
  DIV
  PUSH 10
  MOD
  I_STRING
  S_ADD
  S_PUSH " s  "
  S_ADD
  PUSH_LOCALPAGE
  PUSH 0
  S_REF
  S_ADD
  S_PUSH "\n"
  S_ADD
  CALLHLL OutputLog Output
  RETURN
end

; The events page's name of a clicked part.
func clickEvent void
  arg int part
  SH_LOCALREF part
  PUSH 20
  EQ
  JUMP_IF_ZERO logNotStart
  S_PUSH "Start"
  CALLFUNC event
  RETURN
logNotStart:
  SH_LOCALREF part
  PUSH 21
  EQ
  JUMP_IF_ZERO logNotLog
  S_PUSH "Log"
  CALLFUNC event
  RETURN
logNotLog:
  SH_LOCALREF part
  PUSH 22
  EQ
  JUMP_IF_ZERO logNotQuit
  S_PUSH "Quit"
  CALLFUNC event
  RETURN
logNotQuit:
  SH_LOCALREF part
  PUSH 26
  EQ
  JUMP_IF_ZERO logNotReset
  S_PUSH "Reset gem"
  CALLFUNC event
  RETURN
logNotReset:
  SH_LOCALREF part
  PUSH 29
  EQ
  JUMP_IF_ZERO logNotSettings
  S_PUSH "Settings"
  CALLFUNC event
  RETURN
logNotSettings:
  SH_LOCALREF part
  PUSH 515
  EQ
  JUMP_IF_ZERO logNotBack
  S_PUSH "Back"
  CALLFUNC event
  RETURN
logNotBack:
  SH_LOCALREF part
  PUSH 40
  EQ
  JUMP_IF_ZERO logNotCard
  S_PUSH "the card"
  CALLFUNC event
  RETURN
logNotCard:
  SH_LOCALREF part
  PUSH 67
  EQ
  JUMP_IF_ZERO logNotView
  S_PUSH "the 3D window"
  CALLFUNC event
  RETURN
logNotView:
  SH_LOCALREF part
  PUSH 68
  EQ
  JUMP_IF_ZERO logNotFull
  S_PUSH "Full"
  CALLFUNC event
  RETURN
logNotFull:
  SH_LOCALREF part
  PUSH 69
  EQ
  JUMP_IF_ZERO logNotFullBack
  S_PUSH "Back from the full view"
  CALLFUNC event
  RETURN
logNotFullBack:
  SH_LOCALREF part
  PUSH 70
  EQ
  JUMP_IF_ZERO logNotFly
  S_PUSH "Fly"
  CALLFUNC event
  RETURN
logNotFly:
  S_PUSH "part "
  SH_LOCALREF part
  I_STRING
  S_ADD
  CALLFUNC event
  RETURN
end
