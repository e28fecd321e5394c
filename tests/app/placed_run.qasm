; A game that draws nothing and runs until its window is closed, with a log
; window of the script's own that keeps its place in the game's save folder.
; Assembled by window_places.sh.

library CrayfishLogViewer
  function bool Open
  function bool Close
  function bool IsOpen
  function void SetCaption string
  function bool AddText string
  function bool Clear
  function void SetFolder string
end

main main

func main void
  S_PUSH "Placed Run log"
  CALLHLL CrayfishLogViewer SetCaption
  CALLSYS 12
  CALLHLL CrayfishLogViewer SetFolder
  CALLHLL CrayfishLogViewer Open
  POP
frames:
  PUSH 16
  CALLSYS 21
  CALLSYS 20
  JUMP frames
end
