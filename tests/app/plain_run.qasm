; A game that draws nothing and runs until its window is closed.
; Assembled by full_screen.sh.

main main

func main void
frames:
  PUSH 16
  CALLSYS 21
  CALLSYS 20
  JUMP frames
end
