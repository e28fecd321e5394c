; The demo game's script: main works out fib(10) through recursive calls and
; returns, which the machine reports before it waits for the window to close.
main main
gameversion 100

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
  PUSH 10
  CALLFUNC fib
  ASSIGN
  RETURN
end
