; The demo game's script: main works out fib of the entry count of the CG
; archive, which the CG manager opened as archive 2 at start-up, through
; recursive calls and returns, which the machine reports before it waits for
; the window to close.
main main
gameversion 100

library QVKFactory
  function bool Exist string
  function bool Open int string
  function int GetNumofFile int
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
  PUSH_LOCALPAGE
  PUSH 0
  PUSH 2
  CALLHLL QVKFactory GetNumofFile
  CALLFUNC fib
  ASSIGN
  RETURN
end
