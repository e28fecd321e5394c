; A game that fills its view with one colour, shows it for a few frames and
; then stops on an undefined instruction. Assembled behind the PartsEngine
; declaration (tools/partsdecl) by stopped_run.sh.

library SystemService
  function int GetNumofVolumeGroup
  function void Unused1
  function bool GetVolumeGroupVolume int ref_int
  function void Unused3
  function void Unused4
  function void Unused5
  function bool SetVolumeGroupVolume int int
  function void Unused7
  function void Unused8
  function void Unused9
  function void Unused10
  function void Unused11
  function void Unused12
  function void Unused13
  function bool UpdateScreen
end

library ChipmunkSpriteEngine
  function bool ChipmunkUpdateWithSkip
  function void Unused1
  function void Unused2
  function void Unused3
  function void Unused4
  function void Unused5
  function void Unused6
  function void Unused7
  function void Unused8
  function void Unused9
  function bool ChipmunkUpdate float
  function void Unused11
  function bool ChipmunkSetDrawMode int
end

main main

func frame void
  PUSH 16
  PUSH 0
  PUSH 0
  CALLHLL PartsEngine PartsUpdate
  F_PUSH 1.0
  CALLHLL ChipmunkSpriteEngine ChipmunkUpdate
  POP
  CALLHLL SystemService UpdateScreen
  POP
  CALLSYS 20
  RETURN
end

func main void
  local int frames
  PUSH 1
  CALLHLL ChipmunkSpriteEngine ChipmunkSetDrawMode
  POP
  ; Part 1: the whole view in orange (230, 120, 40).
  PUSH 1
  PUSH 1024
  PUSH 768
  PUSH 1
  CALLHLL PartsEngine PartsAddConstructionCreate
  POP
  PUSH 1
  PUSH 0
  PUSH 0
  PUSH 1024
  PUSH 768
  PUSH 230
  PUSH 120
  PUSH 40
  PUSH 1
  CALLHLL PartsEngine PartsAddConstructionFill
  POP
  PUSH 1
  PUSH 1
  CALLHLL PartsEngine PartsBuildConstruction
  POP
  PUSH 1
  PUSH 1
  CALLHLL PartsEngine PartsSetShow
shown:
  CALLFUNC frame
  SH_LOCALINC frames
  SH_LOCALREF frames
  PUSH 30
  LT
  JUMP_IF_NOT_ZERO shown
  43
  RETURN
end
