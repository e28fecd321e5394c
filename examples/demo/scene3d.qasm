; The demo's script, continued: the 3D layer, its scene and its caption.

; The 3D layer lies above the background (in the title's layer, below its
; other parts), its scene drawn in the background's framed window; its
; caption sits over the window.
func make3DView void
  PUSH 63
  PUSH 1
  CALLHLL PartsEngine PartsCreate3DLayer
  POP
  PUSH 63
  F_PUSH 372.0
  F_PUSH 24.0
  CALLHLL PartsEngine PartsSetPos
  PUSH 63
  PUSH -1
  CALLHLL PartsEngine PartsSetZ
  CALLFUNC make3DScene
  POP
  RETURN
end

; One object of the layer's scene, of a kind (1 a model, 2 a skinned model,
; 3 a billboard), loaded by its name in the 3D archive ("Model\NAME\NAME.pol",
; a billboard's "Fx\NAME\NAME.png" and its frames); its number, or -1.
func addModel int
  arg int plugin
  arg string name
  arg int kind
  local int object
  PUSH_LOCALPAGE
  PUSH 3
  SH_LOCALREF plugin
  CALLHLL SealEngine NewInstance
  ASSIGN
  PUSH 0
  LT
  JUMP_IF_NOT_ZERO addModelFailed
  SH_LOCALREF plugin
  SH_LOCALREF object
  SH_LOCALREF kind
  CALLHLL SealEngine SetInstanceType
  POP
  SH_LOCALREF plugin
  SH_LOCALREF object
  PUSH_LOCALPAGE
  PUSH 1
  S_REF
  CALLHLL SealEngine LoadInstance
  JUMP_IF_ZERO addModelFailed
  SH_LOCALREF object
  RETURN
addModelFailed:
  PUSH -1
  RETURN
end

; Plays an object's current motion, or its next one, in a loop over frames
; 0 to last.
func loopMotion bool
  arg int plugin
  arg int object
  arg bool next
  arg float last
  SH_LOCALREF next
  JUMP_IF_NOT_ZERO loopNext
  SH_LOCALREF plugin
  SH_LOCALREF object
  F_PUSH 0.0
  SH_LOCALREF last
  CALLHLL SealEngine SetMotionFrameRange
  POP
  SH_LOCALREF plugin
  SH_LOCALREF object
  F_PUSH 0.0
  SH_LOCALREF last
  CALLHLL SealEngine SetMotionLoopFrameRange
  POP
  SH_LOCALREF plugin
  SH_LOCALREF object
  PUSH 2
  CALLHLL SealEngine SetMotionState
  RETURN
loopNext:
  SH_LOCALREF plugin
  SH_LOCALREF object
  F_PUSH 0.0
  SH_LOCALREF last
  CALLHLL SealEngine SetNextMotionFrameRange
  POP
  SH_LOCALREF plugin
  SH_LOCALREF object
  F_PUSH 0.0
  SH_LOCALREF last
  CALLHLL SealEngine SetNextMotionLoopFrameRange
  POP
  SH_LOCALREF plugin
  SH_LOCALREF object
  PUSH 2
  CALLHLL SealEngine SetNextMotionState
  RETURN
end

; A stone pillar standing in the water at (x, z), casting its shadow.
func addPillar bool
  arg int plugin
  arg float x
  arg float z
  local int object
  PUSH_LOCALPAGE
  PUSH 3
  SH_LOCALREF plugin
  S_PUSH "Model\\Pillar"
  PUSH 1
  CALLFUNC addModel
  ASSIGN
  PUSH 0
  LT
  JUMP_IF_NOT_ZERO pillarFailed
  SH_LOCALREF plugin
  SH_LOCALREF object
  SH_LOCALREF x
  F_PUSH 0.0
  SH_LOCALREF z
  CALLHLL SealEngine SetInstancePos
  POP
  SH_LOCALREF plugin
  SH_LOCALREF object
  PUSH 1
  CALLHLL SealEngine SetInstanceMakeShadow
  RETURN
pillarFailed:
  PUSH 0
  RETURN
end

; Pillars all round the camera (which stands at 0, -5 and turns in place),
; 3.5 to 5 m from it, so that every heading of its turn shows one or two
; beyond the water; the one ahead stands behind the block.
func addPillars bool
  arg int plugin
  SH_LOCALREF plugin
  F_PUSH -2.2
  F_PUSH 4.0
  CALLFUNC addPillar
  SH_LOCALREF plugin
  F_PUSH 3.9
  F_PUSH -2.8
  CALLFUNC addPillar
  AND
  SH_LOCALREF plugin
  F_PUSH 4.2
  F_PUSH -7.0
  CALLFUNC addPillar
  AND
  SH_LOCALREF plugin
  F_PUSH 1.4
  F_PUSH -9.6
  CALLFUNC addPillar
  AND
  SH_LOCALREF plugin
  F_PUSH -2.5
  F_PUSH -9.3
  CALLFUNC addPillar
  AND
  SH_LOCALREF plugin
  F_PUSH -4.6
  F_PUSH -6.2
  CALLFUNC addPillar
  AND
  SH_LOCALREF plugin
  F_PUSH -4.2
  F_PUSH -2.6
  CALLFUNC addPillar
  AND
  RETURN
end

; The figure right of the block: its arm plays Swing and Nod blended half
; and half, the tassel at its top swings freely (Figure.bone), and it casts
; its shadow on the floor.
func addFigure bool
  arg int plugin
  local int object
  PUSH_LOCALPAGE
  PUSH 1
  SH_LOCALREF plugin
  S_PUSH "Model\\Figure"
  PUSH 2
  CALLFUNC addModel
  ASSIGN
  PUSH 0
  LT
  JUMP_IF_NOT_ZERO figureFailed
  PUSH_GLOBALPAGE
  PUSH 13
  SH_LOCALREF object
  ASSIGN
  POP
  SH_LOCALREF plugin
  SH_LOCALREF object
  F_PUSH 1.1
  F_PUSH 0.0
  F_PUSH 0.2
  CALLHLL SealEngine SetInstancePos
  POP
  ; Half size: 1.3 m tall with its tassel.
  SH_LOCALREF plugin
  SH_LOCALREF object
  F_PUSH 0.5
  CALLHLL SealEngine SetInstanceScaleX
  POP
  SH_LOCALREF plugin
  SH_LOCALREF object
  F_PUSH 0.5
  CALLHLL SealEngine SetInstanceScaleY
  POP
  SH_LOCALREF plugin
  SH_LOCALREF object
  F_PUSH 0.5
  CALLHLL SealEngine SetInstanceScaleZ
  POP
  SH_LOCALREF plugin
  SH_LOCALREF object
  S_PUSH "Swing"
  CALLHLL SealEngine LoadInstanceMotion
  SH_LOCALREF plugin
  SH_LOCALREF object
  S_PUSH "Nod"
  CALLHLL SealEngine LoadInstanceNextMotion
  AND
  JUMP_IF_ZERO figureFailed
  ; Both motions loop over their 16 frames at 10 frames a second (a slow
  ; swing); the next one is not swapped in but mixed in at half weight.
  SH_LOCALREF plugin
  SH_LOCALREF object
  F_PUSH 10.0
  CALLHLL SealEngine SetInstanceFrameRate
  POP
  SH_LOCALREF plugin
  SH_LOCALREF object
  PUSH 0
  F_PUSH 15.0
  CALLFUNC loopMotion
  POP
  SH_LOCALREF plugin
  SH_LOCALREF object
  PUSH 1
  F_PUSH 15.0
  CALLFUNC loopMotion
  POP
  SH_LOCALREF plugin
  SH_LOCALREF object
  F_PUSH 0.5
  CALLHLL SealEngine SetMotionBlendRate
  POP
  SH_LOCALREF plugin
  SH_LOCALREF object
  PUSH 1
  CALLHLL SealEngine SetMotionBlend
  POP
  SH_LOCALREF plugin
  SH_LOCALREF object
  PUSH 1
  CALLHLL SealEngine SetInstanceMakeShadow
  RETURN
figureFailed:
  PUSH 0
  RETURN
end

; A campfire left of the block: a billboard facing the camera, 0.8 m square
; standing on the floor, flipping through its four pictures eight a second.
func addFire bool
  arg int plugin
  local int object
  PUSH_LOCALPAGE
  PUSH 1
  SH_LOCALREF plugin
  S_PUSH "Fx\\Fire"
  PUSH 3
  CALLFUNC addModel
  ASSIGN
  PUSH 0
  LT
  JUMP_IF_NOT_ZERO fireFailed
  SH_LOCALREF plugin
  SH_LOCALREF object
  F_PUSH -1.1
  F_PUSH 0.0
  F_PUSH -0.6
  CALLHLL SealEngine SetInstancePos
  POP
  ; Corners in picture order: top left, top right, bottom left, bottom right.
  SH_LOCALREF plugin
  SH_LOCALREF object
  PUSH 0
  F_PUSH -0.4
  F_PUSH 0.8
  F_PUSH 0.0
  CALLHLL SealEngine SetInstanceCorner
  POP
  SH_LOCALREF plugin
  SH_LOCALREF object
  PUSH 1
  F_PUSH 0.4
  F_PUSH 0.8
  F_PUSH 0.0
  CALLHLL SealEngine SetInstanceCorner
  POP
  SH_LOCALREF plugin
  SH_LOCALREF object
  PUSH 2
  F_PUSH -0.4
  F_PUSH 0.0
  F_PUSH 0.0
  CALLHLL SealEngine SetInstanceCorner
  POP
  SH_LOCALREF plugin
  SH_LOCALREF object
  PUSH 3
  F_PUSH 0.4
  F_PUSH 0.0
  F_PUSH 0.0
  CALLHLL SealEngine SetInstanceCorner
  POP
  ; The motion frame picks the picture: kept below 4, the picture count.
  SH_LOCALREF plugin
  SH_LOCALREF object
  F_PUSH 8.0
  CALLHLL SealEngine SetInstanceFrameRate
  POP
  SH_LOCALREF plugin
  SH_LOCALREF object
  PUSH 0
  F_PUSH 3.99
  CALLFUNC loopMotion
  RETURN
fireFailed:
  PUSH 0
  RETURN
end

; The spark fountain (a particle effect, kind 8) right of the fire, looping
; the effect's 60 frames; its crackle keeps in step.
func addSparks bool
  arg int plugin
  local int object
  PUSH_LOCALPAGE
  PUSH 1
  SH_LOCALREF plugin
  S_PUSH "Fx\\Sparks"
  PUSH 8
  CALLFUNC addModel
  ASSIGN
  PUSH 0
  LT
  JUMP_IF_NOT_ZERO sparksFailed
  SH_LOCALREF plugin
  SH_LOCALREF object
  F_PUSH -0.75
  F_PUSH 0.25
  F_PUSH -0.6
  CALLHLL SealEngine SetInstancePos
  POP
  SH_LOCALREF plugin
  SH_LOCALREF object
  PUSH 0
  F_PUSH 60.0
  CALLFUNC loopMotion
  RETURN
sparksFailed:
  PUSH 0
  RETURN
end

; Shadows, ambient occlusion and depth of field. Draw mode 3 asks for
; them; a device without shader model 3 draws at level 2, which keeps the
; shadows and depth of field and leaves the occlusion out.
func scene3DEffects void
  arg int plugin
  SH_LOCALREF plugin
  PUSH 3
  CALLHLL SealEngine SetDrawMode
  POP
  ; One shadow map of 512 x 512 (level 3, cheap on a software driver),
  ; fitted to the casters' bounding sphere, the light high at the left.
  SH_LOCALREF plugin
  PUSH 1
  CALLHLL SealEngine SetShadowMode
  POP
  SH_LOCALREF plugin
  PUSH 3
  CALLHLL SealEngine SetShadowMapSizeLevel
  POP
  SH_LOCALREF plugin
  PUSH 0
  CALLHLL SealEngine SetShadowFitting
  POP
  SH_LOCALREF plugin
  F_PUSH 0.5
  F_PUSH -1.0
  F_PUSH 0.4
  CALLHLL SealEngine SetShadowLightDir
  POP
  ; Occlusion darkens the corners where the models meet the floor: black,
  ; three turns of samples 0.1 to 0.6 m out, from occluders 0.15 to 1 m
  ; nearer (the floor, seen at a slant, does not darken itself).
  SH_LOCALREF plugin
  PUSH 1
  CALLHLL SealEngine SetSSAOStrength
  POP
  SH_LOCALREF plugin
  PUSH 3
  F_PUSH 2.0
  CALLHLL SealEngine SetSSAOParam
  POP
  SH_LOCALREF plugin
  PUSH 4
  F_PUSH 3.0
  CALLHLL SealEngine SetSSAOParam
  POP
  SH_LOCALREF plugin
  PUSH 5
  F_PUSH 0.1
  CALLHLL SealEngine SetSSAOParam
  POP
  SH_LOCALREF plugin
  PUSH 6
  F_PUSH 0.6
  CALLHLL SealEngine SetSSAOParam
  POP
  SH_LOCALREF plugin
  PUSH 7
  F_PUSH 0.15
  CALLHLL SealEngine SetSSAOParam
  POP
  SH_LOCALREF plugin
  PUSH 8
  F_PUSH 1.0
  CALLHLL SealEngine SetSSAOParam
  POP
  ; Depth of field through the off-screen scene: a 100 mm lens at f/2
  ; focused 5 m out, on the block and the figure; the water behind them
  ; and the far shore blur.
  SH_LOCALREF plugin
  PUSH 2
  PUSH 1
  CALLHLL SealEngine SetRenderOption
  POP
  SH_LOCALREF plugin
  F_PUSH 5.0
  CALLHLL SealEngine SetDepthOfFieldFocus
  POP
  SH_LOCALREF plugin
  F_PUSH 2.0
  CALLHLL SealEngine SetDepthOfFieldFNumber
  POP
  SH_LOCALREF plugin
  F_PUSH 100.0
  CALLHLL SealEngine SetDepthOfFieldFocalLength
  POP
  SH_LOCALREF plugin
  PUSH 1
  CALLHLL SealEngine SetDepthOfField
  POP
  RETURN
end

; The scene behind the framed window: the stone block on its floor and its
; glass pane, the water around them out to the fog (its ripples scroll),
; pillars standing in it all round, a skinned figure and a campfire, before a backdrop of sky and far hills (game CG 1 as the
; back CG, which the scene covers where it stands), lit by the scene's light,
; shadowed and fogged towards the horizon. The
; camera stands before the block, a little above it, turned by the player's
; clicks.
func make3DScene bool
  local int plugin
  local int pedestal
  PUSH_LOCALPAGE
  PUSH 0
  PUSH 63
  PUSH 1
  CALLHLL PartsEngine PartsGet3DLayerPluginNumber
  ASSIGN
  PUSH 0
  LT
  JUMP_IF_NOT_ZERO sceneFailed
  SH_LOCALREF plugin
  CALLFUNC scene3DEffects
  SH_LOCALREF plugin
  PUSH 0
  PUSH 1
  CALLHLL SealEngine SetBackCGNum
  POP
  SH_LOCALREF plugin
  S_PUSH "Model\\Water"
  PUSH 1
  CALLFUNC addModel
  PUSH 0
  LT
  JUMP_IF_NOT_ZERO sceneFailed
  PUSH_LOCALPAGE
  PUSH 1
  SH_LOCALREF plugin
  S_PUSH "Model\\Pedestal"
  PUSH 1
  CALLFUNC addModel
  ASSIGN
  PUSH 0
  LT
  JUMP_IF_NOT_ZERO sceneFailed
  ; The block casts its shadow and its floor takes the figure's and its own.
  SH_LOCALREF plugin
  SH_LOCALREF pedestal
  PUSH 1
  CALLHLL SealEngine SetInstanceMakeShadow
  POP
  SH_LOCALREF plugin
  SH_LOCALREF pedestal
  PUSH 1
  CALLHLL SealEngine SetInstanceDrawShadow
  POP
  SH_LOCALREF plugin
  CALLFUNC addFigure
  SH_LOCALREF plugin
  CALLFUNC addFire
  AND
  SH_LOCALREF plugin
  CALLFUNC addSparks
  AND
  SH_LOCALREF plugin
  CALLFUNC addPillars
  AND
  JUMP_IF_ZERO sceneFailed
  PUSH 0
  CALLFUNC placeScene
  ; The scene is in metres (its models' inches scaled by 0.0254): the camera
  ; stands 5 m before the block and 1.4 m up.
  SH_LOCALREF plugin
  F_PUSH 0.0
  F_PUSH 1.4
  F_PUSH -5.0
  CALLHLL SealEngine SetCameraPos
  POP
  SH_LOCALREF plugin
  F_PUSH -8.0
  CALLHLL SealEngine SetCameraAngleX
  POP
  ; Fog towards the horizon in the scene's colour, a hazy sky blue.
  SH_LOCALREF plugin
  F_PUSH 0.55
  F_PUSH 0.62
  F_PUSH 0.75
  CALLHLL SealEngine SetSceneColor
  POP
  SH_LOCALREF plugin
  PUSH 1
  CALLHLL SealEngine SetFogValue
  POP
  SH_LOCALREF plugin
  PUSH 1
  CALLHLL SealEngine SetFog
  POP
  PUSH_GLOBALPAGE
  PUSH 12
  PUSH 0
  ASSIGN
  POP
  CALLFUNC turnView
  RETURN
sceneFailed:
  PUSH 0
  RETURN
end

; The scene fills the background's clear window (208 x 84 at 372, 24), or
; with full on the whole view: the layer only orders it among the sprites,
; the viewport places it. Its backdrop grows with it.
func placeScene void
  arg int full
  local int plugin
  local int width
  local int height
  PUSH_LOCALPAGE
  PUSH 1
  PUSH 63
  PUSH 1
  CALLHLL PartsEngine PartsGet3DLayerPluginNumber
  ASSIGN
  POP
  SH_LOCALASSIGN width 208
  SH_LOCALASSIGN height 84
  SH_LOCALREF full
  JUMP_IF_ZERO windowed
  SH_LOCALASSIGN width 1024
  SH_LOCALASSIGN height 768
  SH_LOCALREF plugin
  PUSH 0
  PUSH 0
  PUSH 1024
  PUSH 768
  CALLHLL SealEngine SetViewport
  POP
  JUMP placed
windowed:
  SH_LOCALREF plugin
  PUSH 372
  PUSH 24
  PUSH 208
  PUSH 84
  CALLHLL SealEngine SetViewport
  POP
placed:
  SH_LOCALREF plugin
  SH_LOCALREF width
  ITOF
  SH_LOCALREF height
  ITOF
  F_PUSH 0.1
  F_PUSH 100.0
  F_PUSH 50.0
  CALLHLL SealEngine SetProjection
  POP
  ; The backdrop is 208 pixels wide.
  SH_LOCALREF plugin
  PUSH 0
  SH_LOCALREF width
  ITOF
  F_PUSH 208.0
  F_DIV
  CALLHLL SealEngine SetBackCGSize
  POP
  RETURN
end

; The fly-round (Fx\Fly, a particle effect whose camera emitter takes over
; the scene's camera while it plays) started: played once over its 150
; frames, five seconds. A press while it flies changes nothing.
func startFlight bool
  local int plugin
  local int object
  SH_GLOBALREF flight
  JUMP_IF_NOT_ZERO flightStarted
  PUSH_LOCALPAGE
  PUSH 0
  PUSH 63
  PUSH 1
  CALLHLL PartsEngine PartsGet3DLayerPluginNumber
  ASSIGN
  POP
  PUSH_LOCALPAGE
  PUSH 1
  SH_LOCALREF plugin
  S_PUSH "Fx\\Fly"
  PUSH 8
  CALLFUNC addModel
  ASSIGN
  PUSH 0
  LT
  JUMP_IF_NOT_ZERO flightFailed
  SH_LOCALREF plugin
  SH_LOCALREF object
  F_PUSH 0.0
  F_PUSH 150.0
  CALLHLL SealEngine SetMotionFrameRange
  POP
  SH_LOCALREF plugin
  SH_LOCALREF object
  PUSH 1
  CALLHLL SealEngine SetMotionState
  POP
  PUSH_GLOBALPAGE
  PUSH 17
  SH_LOCALREF object
  PUSH 1
  ADD
  ASSIGN
  POP
flightStarted:
  PUSH 1
  RETURN
flightFailed:
  PUSH 0
  RETURN
end

; The fly-round's object released once it has played its frames (or at
; once with now), so the scene's own camera shows the scene again. The
; flight never goes into a save.
func endFlight void
  arg bool now
  local int plugin
  SH_GLOBALREF flight
  JUMP_IF_ZERO flightEnded
  PUSH_LOCALPAGE
  PUSH 1
  PUSH 63
  PUSH 1
  CALLHLL PartsEngine PartsGet3DLayerPluginNumber
  ASSIGN
  POP
  SH_LOCALREF now
  JUMP_IF_NOT_ZERO flightRelease
  SH_LOCALREF plugin
  SH_GLOBALREF flight
  PUSH 1
  SUB
  CALLHLL SealEngine GetMotionState
  JUMP_IF_NOT_ZERO flightEnded
flightRelease:
  SH_LOCALREF plugin
  SH_GLOBALREF flight
  PUSH 1
  SUB
  CALLHLL SealEngine ReleaseInstance
  POP
  SH_GLOBALASSIGN flight 0
flightEnded:
  RETURN
end

; The scene shown full size over the whole title (its layer above every
; part, the area that turns its camera over the whole view, a Back button
; above that), or back in its window under the "Full view" button.
func showFullView void
  arg int on
  SH_LOCALREF on
  JUMP_IF_ZERO windowedNote
  S_PUSH "the 3D scene fills the screen"
  CALLFUNC note
  JUMP fullNoted
windowedNote:
  S_PUSH "the 3D scene is back in its window"
  CALLFUNC note
fullNoted:
  SH_GLOBALASSIGN fullView 0
  SH_LOCALREF on
  JUMP_IF_ZERO fullOff
  SH_GLOBALASSIGN fullView 1
  PUSH 63
  PUSH 5000
  CALLHLL PartsEngine PartsSetZ
  PUSH 67
  PUSH 1024
  PUSH 768
  PUSH 1
  CALLHLL PartsEngine PartsSetRectangleDetection
  POP
  PUSH 67
  F_PUSH 0.0
  F_PUSH 0.0
  CALLHLL PartsEngine PartsSetPos
  PUSH 67
  PUSH 5001
  CALLHLL PartsEngine PartsSetZ
  JUMP fullShown
fullOff:
  PUSH 63
  PUSH -1
  CALLHLL PartsEngine PartsSetZ
  PUSH 67
  PUSH 208
  PUSH 84
  PUSH 1
  CALLHLL PartsEngine PartsSetRectangleDetection
  POP
  PUSH 67
  F_PUSH 372.0
  F_PUSH 24.0
  CALLHLL PartsEngine PartsSetPos
  PUSH 67
  PUSH 0
  CALLHLL PartsEngine PartsSetZ
fullShown:
  SH_LOCALREF on
  CALLFUNC placeScene
  PUSH 68
  SH_LOCALREF on
  NOT
  CALLHLL PartsEngine PartsSetShow
  PUSH 70
  SH_LOCALREF on
  NOT
  CALLHLL PartsEngine PartsSetShow
  PUSH 69
  SH_LOCALREF on
  CALLHLL PartsEngine PartsSetShow
  RETURN
end

; Whether the 3D layer's scene holds what make3DScene put in it.
func scene3DKept bool
  local int plugin
  local int dof
  PUSH_LOCALPAGE
  PUSH 0
  PUSH 63
  PUSH 1
  CALLHLL PartsEngine PartsGet3DLayerPluginNumber
  ASSIGN
  POP
  SH_LOCALREF plugin
  CALLHLL SealEngine GetShadowMode
  PUSH 1
  EQ
  SH_LOCALREF plugin
  CALLHLL SealEngine GetSSAOStrength
  PUSH 1
  EQ
  AND
  SH_LOCALREF plugin
  PUSH 0
  CALLHLL SealEngine GetBackCGNum
  PUSH 1
  EQ
  AND
  SH_LOCALREF plugin
  SH_GLOBALREF figure
  CALLHLL SealEngine IsMotionBlend
  AND
  SH_LOCALREF plugin
  PUSH 2
  CALLHLL SealEngine GetRenderOption
  PUSH 1
  EQ
  AND
  SH_LOCALREF plugin
  PUSH_LOCALPAGE
  PUSH 1
  CALLHLL SealEngine IsDepthOfField
  AND
  SH_LOCALREF dof
  AND
  RETURN
end

; Turns the 3D layer's camera to the player's heading (viewTurn degrees).
func turnView bool
  PUSH 63
  PUSH 1
  CALLHLL PartsEngine PartsGet3DLayerPluginNumber
  SH_GLOBALREF viewTurn
  ITOF
  CALLHLL SealEngine SetCameraAngleY
  RETURN
end

; Each click on the scene turns the camera 30 degrees to the right.
func clickView void
  PUSH_GLOBALPAGE
  PUSH 12
  SH_GLOBALREF viewTurn
  PUSH 30
  ADD
  PUSH 360
  MOD
  ASSIGN
  POP
  CALLFUNC turnView
  POP
  S_PUSH "the 3D camera turns to "
  SH_GLOBALREF viewTurn
  I_STRING
  S_ADD
  S_PUSH " degrees"
  S_ADD
  CALLFUNC note
  RETURN
end

func view3DCaption void
  PUSH 65
  PUSH 16
  PUSH 255
  PUSH 244
  PUSH 200
  F_PUSH 1.0
  CALLFUNC textStyle
  PUSH 65
  S_PUSH "3D view"
  PUSH 1
  CALLHLL PartsEngine PartsSetText
  POP
  PUSH 65
  F_PUSH 380.0
  F_PUSH 30.0
  CALLHLL PartsEngine PartsSetPos
  PUSH 65
  PUSH 110
  CALLHLL PartsEngine PartsSetZ
  ; A 3D layer takes no clicks: a detection area over the window does, and
  ; a click there turns the scene's camera.
  PUSH 67
  PUSH 208
  PUSH 84
  PUSH 1
  CALLHLL PartsEngine PartsSetRectangleDetection
  POP
  PUSH 67
  F_PUSH 372.0
  F_PUSH 24.0
  CALLHLL PartsEngine PartsSetPos
  PUSH 67
  PUSH 1
  CALLHLL PartsEngine PartsSetClickable
  ; "Full view" in the window's lower right corner shows the scene full
  ; size, where Back (hidden until then) brings it back.
  PUSH 68
  S_PUSH "Full"
  PUSH 64
  PUSH 24
  PUSH 90
  PUSH 110
  PUSH 170
  CALLFUNC plainButton
  PUSH 68
  F_PUSH 512.0
  F_PUSH 80.0
  CALLHLL PartsEngine PartsSetPos
  PUSH 68
  PUSH 120
  CALLHLL PartsEngine PartsSetZ
  ; "Fly" above it flies the camera round the block and back.
  PUSH 70
  S_PUSH "Fly"
  PUSH 44
  PUSH 24
  PUSH 90
  PUSH 110
  PUSH 170
  CALLFUNC plainButton
  PUSH 70
  F_PUSH 532.0
  F_PUSH 54.0
  CALLHLL PartsEngine PartsSetPos
  PUSH 70
  PUSH 120
  CALLHLL PartsEngine PartsSetZ
  PUSH 69
  S_PUSH "Back"
  PUSH 120
  PUSH 40
  PUSH 90
  PUSH 110
  PUSH 170
  CALLFUNC plainButton
  PUSH 69
  F_PUSH 880.0
  F_PUSH 704.0
  CALLHLL PartsEngine PartsSetPos
  PUSH 69
  PUSH 5002
  CALLHLL PartsEngine PartsSetZ
  PUSH 69
  PUSH 0
  CALLHLL PartsEngine PartsSetShow
  RETURN
end
