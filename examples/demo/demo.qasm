; The demo game's script. The build puts the PartsEngine declaration in front.
;
; The title screen is made of parts: the background and the 3D layer beneath
; it in the root layer, and in a pushed layer a menu of widgets held in a
; layout box (three buttons with CG looks, a button with the plain look, a
; check box and two check boxes grouped as radio buttons; each button sounds
; when the cursor enters it and when it is pressed), a gem that can be dragged
; onto its slot, a line of the message log, a message window, a card that
; turns about Y when clicked (a sound cue in its motion as it shows its edge),
; a screenshot of the title taken into the save folder and shown from there,
; a postcard shown as its thumbnail, a campfire whose flame loops through its
; frames, a hearth played as a flat animation from "demoFlat.qvk" (its fire's
; frames shown in the flame's pictures, its crackle as the card's sound), a
; status panel built from drawing steps (a gradation, a frame and its labels)
; with an HP gauge and a score with separators that fill along curves of the
; data table, and the caption of a framed window left clear in the
; background, through which the 3D layer shows: a fogged scene of a stone
; block behind a glass pane on a floor with water around it, a skinned
; figure whose arm blends two motions and whose tassel swings freely, and a
; flickering billboard campfire, before a backdrop of sky and hills, with
; shadows, ambient occlusion and depth of field; its camera turns 30 degrees with each click
; on it (its heading goes into the save, the scene rides in the layer's).
; "Start" shakes the whole screen (softly or hard, as the radio buttons say),
; "Log" pages the message log back one entry, "Reset gem" puts the gem back
; home and "Quit" ends the game, each of the last two after a confirm dialog;
; "Status panel" shows or hides the panel. Each run counts its visits in a
; setting of "Demo.csd"; the parts and the log go into a group save and come
; back from it. Text is drawn in the game's font pack (font type 512).
;
; The confirm dialog (a frame, its caption and two buttons) is an activity:
; it is built once and saved as "confirm.pact", which only development mode
; (the debug file beside the script) allows, into the development folder
; "Data\Activity". The build does that in a copy of the game holding a file
; "WriteActivity", which ends right after, and packs the file into
; "demoPact.qvk". Each use loads the dialog anew from that activity, sets its
; caption, and releases its parts when it closes.
;
; When the game folder holds a file "ScriptedRun" (the headless test run's
; copy of the game, where nobody can press anything), the script plays a
; fixed path through the same scene (the panel's fill first, played to its
; end, then the hearth checked to be playing and moving on, the menu's
; widgets and the dialog checked), writes the title as "DemoTitle.qnt" into
; the game folder and ends; a check that fails on the way ends it with a
; script error.
main main
gameversion 100
group Title

global array_int partsImage group=Title
global array_int logImage group=Title
global array_int refInts
global array_float refFloats
global array_string refTexts
global int layer
global int logEntry
global int layerPlugin
global int shakeSize
global int dlgYes
global int dlgNo
global int dlgKind
global int viewTurn group=Title
global int figure

; Declared in the library's order up to the last function used.
library KiwiSoundEngine
  function void SetBackgroundPlay bool
  function bool MusicExists int
  function bool MusicLoad int int
  function bool MusicDelete int
  function bool MusicPlay int
  function bool MusicStop int
  function bool MusicIsPlaying int
  function bool MusicSetLoopCount int int
  function int MusicGetLoopCount int
  function bool MusicPause int
  function bool MusicResume int
  function bool MusicIsPaused int
  function bool MusicFade int int int bool
  function bool MusicStopFade int
  function bool MusicIsFading int
  function int MusicGetPos int
  function int MusicGetLength int
  function bool MusicSeek int int
  function int MulDiv1000 int int
  function bool SoundExists int
  function bool SoundLoad int int
  function bool SoundDelete int
  function bool SoundPlay int
end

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
  function int GetGameViewWidth
  function int GetGameViewHeight
  function int GetWindowWidth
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
  function void Unused13
  function void Unused14
  function void Unused15
  function void Unused16
  function void Unused17
  function bool ChipmunkWaitFrame
end

; The 3D scenes' objects and clocks advance once a frame (the water's
; ripples scroll by the scene's frame time).
library MarmotModelEngine
  function bool Update
end

library CommonSystemData
  function void SetDataFileName string
  function bool LoadData
  function bool SetDataInt string int
  function bool SetDataFloat string float
  function bool SetDataString string string
  function bool SetDataBool string bool
  function bool GetDataInt string ref_int
end

; The 3D layer's scene, declared up to the SSAO settings.
library SealEngine
  function int NewPlugin
  function bool ReleasePlugin int
  function int GetNumofPlugin
  function bool IsExistPlugin int
  function bool BindPlugin int int
  function bool UnbindPlugin int
  function int Reserved6
  function void SetAllPluginSpeed int
  function int NewInstance int
  function bool ReleaseInstance int int
  function bool LoadInstance int int string
  function bool SaveInstanceLightParam int int string
  function bool ExistInstanceResource int int string
  function bool GetInstanceName int int ref_string
  function bool SetInstanceType int int int
  function bool SetInstancePos int int float float float
  function bool GetInstancePos int int ref_float ref_float ref_float
  function bool SetInstanceUserVector int int float float float
  function bool SetInstanceAngleY int int float
  function bool SetInstanceAngleX int int float
  function bool SetInstanceAngleZ int int float
  function bool GetInstanceAngleY int int ref_float
  function bool GetInstanceAngleX int int ref_float
  function bool GetInstanceAngleZ int int ref_float
  function float GetInstanceScaleX int int
  function float GetInstanceScaleY int int
  function float GetInstanceScaleZ int int
  function bool SetInstanceScaleX int int float
  function bool SetInstanceScaleY int int float
  function bool SetInstanceScaleZ int int float
  function int Reserved30
  function float Reserved31
  function bool SetInstanceCorner int int int float float float
  function bool SetInstanceUV int int int float float
  function bool SetInstanceMulColor int int float float float
  function bool GetInstanceMulColor int int ref_float ref_float ref_float
  function bool SetInstanceAddColor int int float float float
  function bool GetInstanceAddColor int int ref_float ref_float ref_float
  function bool SetInstanceUserColor int int float float float
  function bool SetInstanceUserValue int int float
  function bool SetInstanceAlpha int int float
  function bool GetInstanceAlpha int int ref_float
  function bool SetInstanceMeshValue int int float
  function bool GetInstanceMeshValue int int ref_float
  function int Reserved44
  function int Reserved45
  function bool SetInstanceVisible int int bool
  function bool SetInstanceDrawShadow int int bool
  function int Reserved48
  function bool SetInstanceMakeShadow int int bool
  function bool SetInstanceDrawFlag int int bool
  function bool IsInstanceVisible int int
  function bool IsInstanceDrawShadow int int
  function int Reserved53
  function bool IsInstanceMakeShadow int int
  function bool GetInstanceDrawFlag int int
  function bool SetInstanceLineFlag int int int int
  function bool GetInstanceLineFlag int int int ref_int
  function bool LoadInstanceMotion int int string
  function bool ExistInstanceMotion int int string
  function int GetMotionState int int
  function float GetMotionFrame int int
  function bool SetMotionState int int int
  function bool SetMotionFrame int int float
  function bool SetMotionFrameRange int int float float
  function bool SetMotionLoopFrameRange int int float float
  function bool LoadInstanceNextMotion int int string
  function bool SetNextMotionState int int int
  function bool SetNextMotionFrame int int float
  function bool SetNextMotionFrameRange int int float float
  function bool SetNextMotionLoopFrameRange int int float float
  function bool SetMotionBlendRate int int float
  function bool SetMotionBlend int int bool
  function bool IsMotionBlend int int
  function bool GetInstanceUserFlag1 int int
  function bool SetInstanceUserFlag1 int int bool
  function bool SwapMotion int int
  function bool FreeNextMotion int int
  function int GetNumofMaterial int int
  function bool GetPolyDataEntryName int int int ref_string
  function float Reserved80 int int
  function bool Reserved81 int int
  function bool Reserved82 int int
  function int Reserved83
  function int Reserved84
  function int Reserved85
  function float Reserved86
  function float Reserved87
  function float Reserved88
  function float Reserved89
  function float Reserved90
  function int Reserved91
  function int Reserved92
  function int Reserved93
  function int Reserved94
  function int Reserved95
  function int Reserved96
  function int Reserved97
  function int Reserved98
  function bool SetInstanceLink int int int int
  function int GetInstanceLink int int int
  function float GetInstanceFrameRate int int
  function bool SetInstanceFrameRate int int float
  function int GetNumofBone int int
  function bool GetBoneName int int int ref_string
  function bool GetBoneParent int int int ref_int
  function int GetMotionBoneIndex int int string
  function bool TransformByBone int int int float float float ref_float ref_float ref_float
  function bool SaveBoneFile int int
  function bool IsBoneDynamic int int int
  function bool SetBoneDynamic int int int bool
  function bool GetBoneRotation int int int ref_float ref_float ref_float
  function bool GetBoneAngleMin int int int ref_float ref_float ref_float
  function bool GetBoneAngleMax int int int ref_float ref_float ref_float
  function bool SetBoneAngleMin int int int float float float
  function bool SetBoneAngleMax int int int float float float
  function bool SetBoneMass int int int float
  function bool SetBoneDamping int int int float
  function bool SetBoneCollisionFactor int int int float
  function float GetBoneMass int int int
  function float GetBoneDamping int int int
  function float GetBoneCollisionFactor int int int
  function int GetNumofCollisionShape int int
  function int GetCollisionShapeType int int int
  function bool GetCollisionShapePointP int int int ref_float ref_float ref_float
  function bool GetCollisionShapePointQ int int int ref_float ref_float ref_float
  function float GetCollisionShapeRadius int int int
  function int GetCollisionShapeBone int int int
  function bool SetCollisionShapeType int int int int
  function bool SetCollisionShapePointP int int int float float float
  function bool SetCollisionShapePointQ int int int float float float
  function bool SetCollisionShapeRadius int int int float
  function bool SetCollisionShapeBone int int int int
  function bool AddCollisionShape int int
  function bool RemoveCollisionShape int int int
  function int GetNumofFace int int
  function int GetNumofVertex int int
  function int GetNumofNormal int int
  function int GetNumofMesh int int
  function bool GetMeshName int int int ref_string
  function int GetMeshMaterial int int int
  function int GetMeshSubMaterial int int int
  function int GetNumofMeshFace int int int
  function bool IsMeshAlpha int int int
  function int GetTextureMemorySize int int
  function void GetStatisticsText int int ref_string
  function void GetMaterialStatisticsText int int ref_string
  function bool GetPolyDataHeight int int float float ref_float
  function bool ClearDebugLine int int
  function bool AddDebugLine int int float float float int float float float int
  function float Reserved150
  function int Reserved151
  function float GetInstanceBuildParam int int
  function bool SetInstanceBuildParam int int float
  function bool SetInstanceMotionParam int int float
  function float GetInstanceMotionParam int int
  function int Reserved156
  function bool CopyLightParamToInstance int int
  function bool CopyLightParamFromInstance int int
  function bool SetInstanceUseSpeed int int bool
  function bool IsInstanceUseSpeed int int
  function bool GetInstanceUserFlag2 int int
  function bool SetInstanceUserFlag2 int int bool
  function bool MakeBoneDebugLine int int int int int
  function bool MakeCollisionShapeDebugLine int int int int int
  function bool SaveParticleEffect int int
  function bool GetParticleEffectFrameRange int int ref_int ref_int
  function bool SetCameraPos int float float float
  function bool SetCameraAngleY int float
  function bool SetCameraAngleX int float
  function bool IsValidPlugin int
  function bool GetCameraPos int ref_float ref_float ref_float
  function bool GetCameraAngleY int ref_float
  function bool GetCameraAngleX int ref_float
  function bool GetCameraReserved int ref_int
  function bool GetCameraAxisX int ref_float ref_float ref_float
  function bool GetCameraAxisY int ref_float ref_float ref_float
  function bool GetCameraAxisZ int ref_float ref_float ref_float
  function bool SetDepthOfField int bool
  function bool SetDepthOfFieldFocus int float
  function bool SetDepthOfFieldFNumber int float
  function bool SetDepthOfFieldFocalLength int float
  function bool IsDepthOfField int ref_int
  function bool GetDepthOfFieldFocus int ref_float
  function bool GetDepthOfFieldFNumber int ref_float
  function bool GetDepthOfFieldFocalLength int ref_float
  function bool SetShadowLightDir int float float float
  function bool GetShadowLightDir int ref_float ref_float ref_float
  function bool SetSceneFactor int float
  function float GetSceneFactor int
  function float GetShadowSplitValueA int int
  function float GetShadowSplitValueB int int
  function int GetShadowMapSizeLevel int
  function float GetShadowSplitDepth int int
  function bool SetShadowFitting int int
  function bool SetSceneVector1 int float float float
  function bool SetShadowLightDir2 int float float float
  function bool SetSceneVectorPair int float float float float float float
  function bool SetShadowSplitValueA int int float
  function bool SetSceneValue1 int float
  function bool SetShadowBias int float
  function bool SetShadowSplitValueB int int float
  function bool SetShadowMapSizeLevel int int
  function bool SetShadowSplitDepth int int float
  function bool SetFogValue int int
  function bool SetSceneValue2 int float
  function bool SetSceneValue3 int float
  function bool SetSceneColor int float float float
  function int GetFogValue int
  function float GetSceneValue2 int
  function float GetSceneValue3 int
  function void GetSceneColor int ref_float ref_float ref_float
  function bool SetSoftFogEdgeWidth int float
  function float GetSoftFogEdgeWidth int
  function bool SetSceneFloat1 int float
  function float GetSceneFloat1 int
  function bool SetSceneFloat2 int float
  function float GetSceneFloat2 int
  function bool SetSceneFloatPairs int float float float
  function bool GetSceneFloatPairs int ref_float ref_float ref_float
  function int Reserved220
  function int Reserved221
  function bool SetViewport int int int int int
  function bool SetProjection int float float float float float
  function float Reserved224
  function int Reserved225
  function bool SetDrawMode int int
  function int GetDrawMode int
  function bool SetRenderOption int int int
  function int GetRenderOption int int
  function bool SetShadowMode int int
  function bool SetBumpMode int int
  function bool SetSceneSwitch1 int int
  function bool SetFog int int
  function bool SetSpecularValue int int
  function bool SetLightMapValue int int
  function bool SetSoftFogEdgeValue int int
  function bool SetSSAOStrength int int
  function int Reserved238
  function bool SetSceneSwitch4 int int
  function int GetShadowMode int
  function int GetBumpMode int
  function int GetSceneSwitch1 int
  function int GetFog int
  function int GetSpecularValue int
  function int GetLightMapValue int
  function int GetSoftFogEdgeValue int
  function int GetSSAOStrength int
  function int Reserved248
  function int GetSceneSwitch4 int
  function bool SetDebugMode int int int
  function int GetDebugMode int int
  function int GetTextureReduction int
  function int GetSceneCount int
  function bool SetTextureReduction int int
  function bool SetSceneCount int int
  function int Reserved256
  function int Reserved257
  function int Reserved258
  function int Reserved259
  function int GetSceneSwitch2 int
  function bool SetSceneSwitch2 int int
  function int GetSceneSwitch3 int
  function bool SetSceneSwitch3 int int
  function float Reserved264
  function float Reserved265
  function float Reserved266
  function int Reserved267
  function int Reserved268
  function int Reserved269
  function bool GetBackCGName int int ref_string
  function int GetBackCGNum int int
  function float GetBackCGAlpha int int
  function float GetBackCGPosX int int
  function float GetBackCGPosY int int
  function float GetBackCGSize int int
  function float GetBackCGScroll int int
  function bool IsBackCGVisible int int
  function bool SetBackCGName int int string
  function bool SetBackCGNum int int int
  function bool SetBackCGAlpha int int float
  function bool SetBackCGPos int int float float
  function bool SetBackCGSize int int float
  function bool SetBackCGScroll int int float
  function bool SetBackCGVisible int int bool
  function float GetSceneFourValue int int
  function bool SetSceneFourValue int int float
  function float GetSSAOParam int int
  function bool SetSSAOParam int int float
end

library AnteaterADVEngine
  function void ClearLog
  function void AddLogText string int
  function void AddLogLine
  function void AddLogEntry
  function void AddLogValue int
  function void SetLogEnabled bool
  function bool IsLogEnabled
  function int GetNumofLog
  function int GetNumofLogLine int
  function void GetLogLine int int ref_string
  function int GetNumofLogValue int
  function int GetLogValue int int
  function bool SaveLog ref_array_int
  function bool LoadLog array_int
end

; One frame: the parts take input and advance their motions, the sprite
; engine builds the frame and the window shows it.
func frame void
  PUSH 16
  PUSH 0
  CALLHLL PartsEngine PartsSetMotionStep
  PUSH 16
  PUSH 0
  PUSH 0
  CALLHLL PartsEngine PartsUpdate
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
; the title's picture, the music's and the sounds' volumes (503, 506 with
; their numerals 504, 507), a list of save slots (509) whose choice the combo
; box (510) shows, a name entry (512), a notes box (514) and Back (515).
; The name entry's font size is its height less its margin of 6: 20, a size
; the font pack has.
func makeSettings void
  local int i
  PUSH 500
  S_PUSH "title_bg"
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
  PUSH 0
  PUSH 150
  CALLFUNC volumeBar
  PUSH 505
  S_PUSH "Sounds"
  PUSH 160
  PUSH 200
  CALLFUNC settingsLabel
  PUSH 506
  PUSH 1
  PUSH 200
  CALLFUNC volumeBar
  PUSH 508
  S_PUSH "Save slot"
  PUSH 160
  PUSH 260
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
  PUSH 200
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
  PUSH 580
  PUSH 260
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
  PUSH 16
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

; The settings screen shown in place of the menu, or the menu back.
func showSettings void
  arg int on
  PUSH 500
  SH_LOCALREF on
  CALLHLL PartsEngine PartsSetShow
  PUSH 19
  SH_LOCALREF on
  NOT
  CALLHLL PartsEngine PartsSetShow
  RETURN
end

; The volume bars' positions shown and given to the music and sound groups.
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
  PUSH 0
  PUSH 503
  CALLHLL PartsEngine PartsGetHScrollbarPos
  CALLHLL SystemService SetVolumeGroupVolume
  POP
  PUSH 1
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
  ; The combo box opens the slot list, or closes it.
  SH_LOCALREF part
  PUSH 510
  EQ
  JUMP_IF_ZERO notCombo
  PUSH 509
  PUSH 509
  CALLHLL PartsEngine PartsIsShow
  NOT
  CALLHLL PartsEngine PartsSetShow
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
; says what Yes does (1 quit, 2 the gem home).
func openDialog bool
  arg int kind
  arg string text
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
  PUSH 0
  RETURN
dialogLoaded:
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

; Releases the dialog's parts and its activity.
func closeDialog void
  S_PUSH "Confirm"
  SH_GLOBALREF refInts
  CALLHLL PartsEngine PartsReleaseActivity
  POP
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
  CALLFUNC showLog
  RETURN
end

func shake void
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

; Puts the gem into its slot when it was dropped close enough, else back home.
func dropGem void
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
  RETURN
home:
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

; The 3D layer lies below the background, whose framed window is left clear,
; so the scene shows there alone; its caption sits over the window.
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
; glass pane, the water around them (its ripples scroll), a skinned figure
; and a campfire, before a backdrop of sky and far hills (game CG 1 as the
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
  JUMP_IF_ZERO sceneFailed
  ; The scene fills the background's clear window (208 x 84 at 372, 24):
  ; the layer only orders it among the sprites, the viewport places it.
  SH_LOCALREF plugin
  PUSH 372
  PUSH 24
  PUSH 208
  PUSH 84
  CALLHLL SealEngine SetViewport
  POP
  SH_LOCALREF plugin
  F_PUSH 208.0
  F_PUSH 84.0
  F_PUSH 0.1
  F_PUSH 100.0
  F_PUSH 50.0
  CALLHLL SealEngine SetProjection
  POP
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
  ; A 3D layer takes no clicks (and lies in the root layer, under the
  ; menu's): a detection area over the window here does, and a click there
  ; turns the scene's camera.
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
  RETURN
end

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
  CALLFUNC make3DView
  PUSH_GLOBALPAGE
  PUSH 5
  PUSH 0
  CALLHLL PartsEngine PartsPushLayer
  ASSIGN
  POP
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
  SH_GLOBALREF partsImage
  CALLHLL PartsEngine PartsLoadAll
  JUMP_IF_ZERO failed
  SH_GLOBALREF logImage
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

; A check failed: a script error, which ends a headless run with code 1.
func fail void
  arg string why
  PUSH -1
  PUSH 0
  REF
  RETURN
end

; The path a headless run plays through the title.
; A check that a part draws something: it is wider than nothing.
func drawn void
  arg int part
  arg string what
  SH_LOCALREF part
  CALLHLL PartsEngine PartsGetWidth
  PUSH 0
  GT
  JUMP_IF_NOT_ZERO isDrawn
  PUSH_LOCALPAGE
  PUSH 1
  S_REF
  CALLFUNC fail
isDrawn:
  RETURN
end

; An int answer of the array dispatcher's function `code` for state 1 of
; the part: I[0] the part, I[1] the state, the answer into I[2].
func refInt int
  arg int code
  arg int part
  PUSH_GLOBALPAGE
  PUSH 2
  A_FREE
  PUSH_GLOBALPAGE
  PUSH 2
  SH_LOCALREF part
  A_PUSHBACK
  PUSH_GLOBALPAGE
  PUSH 2
  PUSH 1
  A_PUSHBACK
  PUSH_GLOBALPAGE
  PUSH 2
  PUSH 0
  A_PUSHBACK
  SH_LOCALREF code
  SH_GLOBALREF refInts
  SH_GLOBALREF refFloats
  SH_GLOBALREF refTexts
  CALLHLL PartsEngine PartsRefDispatch
  POP
  SH_GLOBALREF refInts
  PUSH 2
  REF
  RETURN
end

; The same for a float answer, which comes in F[0].
func refFloat float
  arg int code
  arg int part
  PUSH_GLOBALPAGE
  PUSH 2
  A_FREE
  PUSH_GLOBALPAGE
  PUSH 3
  A_FREE
  PUSH_GLOBALPAGE
  PUSH 2
  SH_LOCALREF part
  A_PUSHBACK
  PUSH_GLOBALPAGE
  PUSH 2
  PUSH 1
  A_PUSHBACK
  PUSH_GLOBALPAGE
  PUSH 3
  F_PUSH 0.0
  A_PUSHBACK
  SH_LOCALREF code
  SH_GLOBALREF refInts
  SH_GLOBALREF refFloats
  SH_GLOBALREF refTexts
  CALLHLL PartsEngine PartsRefDispatch
  POP
  SH_GLOBALREF refFloats
  PUSH 0
  REF
  RETURN
end

; The status panel after its fill: the gauge at 80 of 100, the score at
; 12,345 and drawn as five digits and a separator, a pixel apart.
func checkHud void
  PUSH 118
  PUSH 61
  CALLFUNC refFloat
  F_PUSH 80.0
  F_EQ
  JUMP_IF_NOT_ZERO hudValue
  S_PUSH "the HP gauge does not stand at 80"
  CALLFUNC fail
hudValue:
  PUSH 119
  PUSH 61
  CALLFUNC refFloat
  F_PUSH 100.0
  F_EQ
  JUMP_IF_NOT_ZERO hudMaximum
  S_PUSH "the HP gauge's maximum is not 100"
  CALLFUNC fail
hudMaximum:
  PUSH 131
  PUSH 62
  CALLFUNC refInt
  PUSH 12345
  EQ
  JUMP_IF_NOT_ZERO hudScore
  S_PUSH "the score does not stand at 12345"
  CALLFUNC fail
hudScore:
  PUSH 62
  CALLHLL PartsEngine PartsGetWidth
  PUSH 83
  EQ
  JUMP_IF_NOT_ZERO hudGlyphs
  S_PUSH "the score is not drawn as 12,345"
  CALLFUNC fail
hudGlyphs:
  RETURN
end

; The new sprite kinds as made: the panel has the size of its first step,
; the flame the size of its frames, the 3D layer a plug-in, and the card's
; sound cue a sound in the archive; then the gauge and score fill.
func checkKinds void
  PUSH 60
  CALLHLL PartsEngine PartsGetWidth
  PUSH 336
  EQ
  PUSH 60
  CALLHLL PartsEngine PartsGetHeight
  PUSH 84
  EQ
  AND
  JUMP_IF_NOT_ZERO panelBuilt
  S_PUSH "the status panel was not built at 336 x 84"
  CALLFUNC fail
panelBuilt:
  PUSH 64
  CALLHLL PartsEngine PartsGetWidth
  PUSH 48
  EQ
  JUMP_IF_NOT_ZERO flameShown
  S_PUSH "the flame shows no frame"
  CALLFUNC fail
flameShown:
  PUSH_GLOBALPAGE
  PUSH 7
  PUSH 63
  PUSH 1
  CALLHLL PartsEngine PartsGet3DLayerPluginNumber
  ASSIGN
  PUSH 0
  GTE
  JUMP_IF_NOT_ZERO layerMade
  S_PUSH "the 3D layer has no plug-in"
  CALLFUNC fail
layerMade:
  PUSH 2
  CALLHLL KiwiSoundEngine SoundExists
  JUMP_IF_NOT_ZERO cueSound
  S_PUSH "the card's turn has no sound"
  CALLFUNC fail
cueSound:
  PUSH 62
  CALLHLL PartsEngine PartsGetWidth
  PUSH 14
  EQ
  JUMP_IF_NOT_ZERO hudEmpty
  S_PUSH "the score does not start at one digit"
  CALLFUNC fail
hudEmpty:
  CALLFUNC fillHud
filling:
  CALLFUNC frame
  CALLHLL PartsEngine PartsIsMotionPlaying
  JUMP_IF_NOT_ZERO filling
  CALLHLL PartsEngine PartsEndMotion
  CALLFUNC checkHud
  RETURN
end

; The hearth: its animation has the part's size of 160 x 96, plays, and
; moves on from its frame within a second.
func checkHearth void
  local int first
  local int waited
  PUSH 66
  CALLHLL PartsEngine PartsGetWidth
  PUSH 160
  EQ
  PUSH 66
  CALLHLL PartsEngine PartsGetHeight
  PUSH 96
  EQ
  AND
  JUMP_IF_NOT_ZERO hearthLoaded
  S_PUSH "the hearth's animation was not loaded at 160 x 96"
  CALLFUNC fail
hearthLoaded:
  PUSH 146
  PUSH 66
  CALLFUNC refInt
  JUMP_IF_NOT_ZERO hearthPlaying
  S_PUSH "the hearth's animation is not playing"
  CALLFUNC fail
hearthPlaying:
  PUSH_LOCALPAGE
  PUSH 0
  PUSH 66
  PUSH 1
  CALLHLL PartsEngine PartsGetFlatCurrentFrame
  ASSIGN
  POP
hearthWait:
  CALLFUNC frame
  SH_LOCALINC waited
  PUSH 66
  PUSH 1
  CALLHLL PartsEngine PartsGetFlatCurrentFrame
  SH_LOCALREF first
  NE
  JUMP_IF_NOT_ZERO hearthMoved
  SH_LOCALREF waited
  PUSH 60
  LT
  JUMP_IF_NOT_ZERO hearthWait
  S_PUSH "the hearth's frame does not move on"
  CALLFUNC fail
hearthMoved:
  RETURN
end

; The menu's widgets as made: Start shows its 320 x 64 CG look, Reset gem
; its 320 x 40 plain look, the check box its label beside the box, and the
; layout box holds them all in one column. Checking the second radio button
; unchecks the first; the panel's check box hides the panel. The dialog is
; re-created from its activity for both of its uses and released again.
func checkMenu void
  local int yes
  PUSH 20
  CALLHLL PartsEngine PartsGetWidth
  PUSH 320
  EQ
  PUSH 20
  CALLHLL PartsEngine PartsGetHeight
  PUSH 64
  EQ
  AND
  JUMP_IF_NOT_ZERO startLook
  S_PUSH "Start does not show its CG look"
  CALLFUNC fail
startLook:
  PUSH 26
  CALLHLL PartsEngine PartsGetHeight
  PUSH 40
  EQ
  JUMP_IF_NOT_ZERO resetLook
  S_PUSH "Reset gem does not show its plain look"
  CALLFUNC fail
resetLook:
  PUSH 27
  CALLHLL PartsEngine PartsGetWidth
  PUSH 26
  GT
  JUMP_IF_NOT_ZERO boxLabel
  S_PUSH "the panel's check box shows no label"
  CALLFUNC fail
boxLabel:
  PUSH 19
  CALLHLL PartsEngine PartsGetHeight
  PUSH 27
  CALLHLL PartsEngine PartsGetHeight
  PUSH 3
  MUL
  PUSH 272
  ADD
  EQ
  JUMP_IF_NOT_ZERO column
  S_PUSH "the layout box does not hold the menu in one column"
  CALLFUNC fail
column:
  PUSH 33
  PUSH 1
  CALLHLL PartsEngine PartsSetCheckBoxChecked
  PUSH 32
  CALLHLL PartsEngine PartsIsCheckBoxChecked
  JUMP_IF_ZERO radio
  S_PUSH "both radio buttons are checked"
  CALLFUNC fail
radio:
  PUSH 32
  PUSH 1
  CALLHLL PartsEngine PartsSetCheckBoxChecked
  PUSH 27
  PUSH 0
  CALLHLL PartsEngine PartsSetCheckBoxChecked
  CALLFUNC syncOptions
  PUSH 60
  CALLHLL PartsEngine PartsIsShow
  JUMP_IF_ZERO hidden
  S_PUSH "the panel is shown with its check box unchecked"
  CALLFUNC fail
hidden:
  PUSH 27
  PUSH 1
  CALLHLL PartsEngine PartsSetCheckBoxChecked
  CALLFUNC syncOptions
  PUSH 2
  S_PUSH "Put the gem back home?"
  CALLFUNC openDialog
  JUMP_IF_NOT_ZERO opened
  S_PUSH "the dialog was not loaded from its activity"
  CALLFUNC fail
opened:
  PUSH 2
  CALLFUNC frames
  SH_GLOBALREF dlgYes
  CALLHLL PartsEngine PartsGetWidth
  PUSH 140
  EQ
  JUMP_IF_NOT_ZERO dialogShown
  S_PUSH "the dialog's Yes button is not shown"
  CALLFUNC fail
dialogShown:
  PUSH_LOCALPAGE
  PUSH 0
  SH_GLOBALREF dlgYes
  ASSIGN
  POP
  CALLFUNC closeDialog
  SH_LOCALREF yes
  CALLHLL PartsEngine PartsExists
  JUMP_IF_ZERO released
  S_PUSH "the dialog's parts outlived it"
  CALLFUNC fail
released:
  PUSH 1
  S_PUSH "Quit the demo?"
  CALLFUNC openDialog
  JUMP_IF_NOT_ZERO reopened
  S_PUSH "the dialog was not loaded again"
  CALLFUNC fail
reopened:
  PUSH 2
  CALLFUNC frames
  CALLFUNC closeDialog
  RETURN
end

; The parts' pending messages handed to the settings screen, as the
; player's loop does.
func settingsMessages void
  local int type
pending:
  PUSH_LOCALPAGE
  PUSH 0
  CALLHLL PartsEngine PartsGetMessageType
  ASSIGN
  JUMP_IF_ZERO drained
  SH_LOCALREF type
  CALLHLL PartsEngine PartsGetMessagePartsNumber
  CALLFUNC settingsMessage
  CALLHLL PartsEngine PartsPopMessage
  JUMP pending
drained:
  RETURN
end

; The settings screen opened in place of the menu; the volumes moved (the
; sounds' past its end, which holds it at 100) and applied to their groups;
; slot 6 chosen, scrolled into view and shown in the combo box; the name
; and the notes set; Back shows the menu again.
func checkSettings void
  local int volume
  local string text
  PUSH 1
  CALLFUNC showSettings
  PUSH 2
  CALLFUNC frames
  PUSH 500
  CALLHLL PartsEngine PartsIsShow
  PUSH 19
  CALLHLL PartsEngine PartsIsShow
  NOT
  AND
  JUMP_IF_NOT_ZERO settingsShown
  S_PUSH "the settings screen did not replace the menu"
  CALLFUNC fail
settingsShown:
  PUSH 503
  PUSH 40
  CALLHLL PartsEngine PartsSetHScrollbarPos
  PUSH 506
  PUSH 150
  CALLHLL PartsEngine PartsSetHScrollbarPos
  PUSH 2
  CALLFUNC frames
  CALLFUNC settingsMessages
  PUSH 0
  PUSH_LOCALPAGE
  PUSH 0
  CALLHLL SystemService GetVolumeGroupVolume
  POP
  SH_LOCALREF volume
  PUSH 40
  EQ
  PUSH 506
  CALLHLL PartsEngine PartsGetHScrollbarPos
  PUSH 100
  EQ
  AND
  JUMP_IF_NOT_ZERO volumesSet
  S_PUSH "the volume bars did not set the volumes"
  CALLFUNC fail
volumesSet:
  PUSH 1
  PUSH_LOCALPAGE
  PUSH 0
  CALLHLL SystemService GetVolumeGroupVolume
  POP
  SH_LOCALREF volume
  PUSH 100
  EQ
  JUMP_IF_NOT_ZERO soundsSet
  S_PUSH "the sounds' volume bar did not set its group"
  CALLFUNC fail
soundsSet:
  PUSH 509
  PUSH 5
  CALLHLL PartsEngine PartsSetListBoxSelection
  PUSH 2
  CALLFUNC frames
  CALLFUNC settingsMessages
  PUSH 510
  SH_LOCALREF text
  CALLHLL PartsEngine PartsGetComboBoxName2
  PUSH_LOCALPAGE
  PUSH 1
  S_REF
  S_PUSH "Slot 6"
  S_EQ
  PUSH 509
  CALLHLL PartsEngine PartsGetListBoxSelection
  PUSH 5
  EQ
  AND
  JUMP_IF_NOT_ZERO slotChosen
  S_PUSH "the combo box does not show the chosen slot"
  CALLFUNC fail
slotChosen:
  PUSH 509
  CALLHLL PartsEngine PartsGetListBoxScrollPos
  PUSH 2
  EQ
  JUMP_IF_NOT_ZERO slotInView
  S_PUSH "the list did not scroll to the chosen slot"
  CALLFUNC fail
slotInView:
  ; A click on the combo box closes the slot list, a second opens it again.
  PUSH 5
  PUSH 510
  CALLFUNC settingsMessage
  PUSH 509
  CALLHLL PartsEngine PartsIsShow
  JUMP_IF_ZERO listClosed
  S_PUSH "the combo box did not close the slot list"
  CALLFUNC fail
listClosed:
  PUSH 5
  PUSH 510
  CALLFUNC settingsMessage
  PUSH 509
  CALLHLL PartsEngine PartsIsShow
  JUMP_IF_NOT_ZERO listOpened
  S_PUSH "the combo box did not open the slot list"
  CALLFUNC fail
listOpened:
  PUSH 512
  S_PUSH "Ayu"
  CALLHLL PartsEngine PartsSetTextBoxText
  PUSH 512
  SH_LOCALREF text
  CALLHLL PartsEngine PartsGetTextBoxText
  PUSH_LOCALPAGE
  PUSH 1
  S_REF
  S_PUSH "Ayu"
  S_EQ
  JUMP_IF_NOT_ZERO nameSet
  S_PUSH "the name entry does not hold its text"
  CALLFUNC fail
nameSet:
  PUSH 514
  S_PUSH "Gem found.\nCard turned."
  CALLHLL PartsEngine PartsSetMultiTextBoxText
  PUSH 2
  CALLFUNC frames
  PUSH 514
  SH_LOCALREF text
  CALLHLL PartsEngine PartsGetMultiTextBoxText
  PUSH_LOCALPAGE
  PUSH 1
  S_REF
  S_PUSH "Gem found.\nCard turned."
  S_EQ
  JUMP_IF_NOT_ZERO notesSet
  S_PUSH "the notes box does not hold its lines"
  CALLFUNC fail
notesSet:
  PUSH 5
  PUSH 515
  CALLFUNC settingsMessage
  PUSH 2
  CALLFUNC frames
  PUSH 500
  CALLHLL PartsEngine PartsIsShow
  NOT
  PUSH 19
  CALLHLL PartsEngine PartsIsShow
  AND
  JUMP_IF_NOT_ZERO backShown
  S_PUSH "Back did not bring the menu back"
  CALLFUNC fail
backShown:
  RETURN
end

func scriptedPath void
  local int i
  CALLFUNC checkKinds
  CALLFUNC checkHearth
  ; The title is captured with the card partway through its turn.
  CALLFUNC turnCard
  PUSH 10
  CALLFUNC frames
  ; Start's sound, as a click plays it.
  PUSH 1
  CALLHLL KiwiSoundEngine SoundPlay
  POP
  PUSH 4
  CALLFUNC frames
  S_PUSH "DemoTitle.qnt"
  PUSH 1
  CALLFUNC capture
  JUMP_IF_NOT_ZERO captured
  S_PUSH "the title was not captured"
  CALLFUNC fail
captured:
  PUSH 40
  CALLHLL PartsEngine PartsGetRotateY
  F_PUSH 10.0
  F_LT
  PUSH 40
  CALLHLL PartsEngine PartsGetRotateY
  F_PUSH 350.0
  F_GT
  OR
  JUMP_IF_ZERO turning
  S_PUSH "the card was not turning"
  CALLFUNC fail
turning:
  CALLFUNC frame
  CALLHLL PartsEngine PartsIsMotionPlaying
  JUMP_IF_NOT_ZERO turning
  CALLHLL PartsEngine PartsEndMotion
  CALLFUNC checkMenu
  CALLFUNC checkSettings
  PUSH 50
  S_PUSH "the message window shows no text"
  CALLFUNC drawn
  ; The postcard shows its 24 x 32 thumbnail four times enlarged.
  PUSH 41
  CALLHLL PartsEngine PartsGetWidth
  PUSH 96
  EQ
  JUMP_IF_NOT_ZERO thumbnailShown
  S_PUSH "the postcard does not show its thumbnail"
  CALLFUNC fail
thumbnailShown:
  CALLFUNC shake
shaking:
  CALLFUNC frame
  CALLHLL PartsEngine PartsIsMotionPlaying
  JUMP_IF_NOT_ZERO shaking
  CALLHLL PartsEngine PartsEndMotion
  ; The gem is dragged over to its slot, 32 pixels a frame, and dropped.
drag:
  PUSH 3
  PUSH 3
  CALLHLL PartsEngine PartsGetPosX
  F_PUSH 32.0
  F_ADD
  F_PUSH 568.0
  CALLHLL PartsEngine PartsSetPos
  CALLFUNC frame
  PUSH 3
  CALLHLL PartsEngine PartsGetPosX
  F_PUSH 780.0
  F_LT
  JUMP_IF_NOT_ZERO drag
  CALLFUNC dropGem
  PUSH 3
  CALLHLL PartsEngine PartsGetPosX
  F_PUSH 808.0
  F_EQ
  JUMP_IF_NOT_ZERO dropped
  S_PUSH "the gem did not rest in its slot"
  CALLFUNC fail
dropped:
  ; Saved with the gem in its slot; moved away; loaded back into the slot.
  CALLFUNC saveTitle
  JUMP_IF_NOT_ZERO saved
  S_PUSH "the title was not saved"
  CALLFUNC fail
saved:
  PUSH 3
  F_PUSH 120.0
  F_PUSH 568.0
  CALLHLL PartsEngine PartsSetPos
  CALLFUNC frame
  CALLFUNC loadTitle
  JUMP_IF_NOT_ZERO loaded
  S_PUSH "the title was not loaded"
  CALLFUNC fail
loaded:
  PUSH 3
  CALLHLL PartsEngine PartsGetPosX
  F_PUSH 808.0
  F_EQ
  JUMP_IF_NOT_ZERO restored
  S_PUSH "the load did not bring the gem back"
  CALLFUNC fail
restored:
  ; The loaded panel stands as saved; the 3D layer was made anew, with a
  ; plug-in of its own (the old one's freed number may be given again).
  CALLFUNC checkHud
  PUSH 63
  PUSH 1
  CALLHLL PartsEngine PartsGet3DLayerPluginNumber
  PUSH 0
  GTE
  JUMP_IF_NOT_ZERO layerLoaded
  S_PUSH "the load did not make the 3D layer anew"
  CALLFUNC fail
layerLoaded:
  ; Its scene came back from the save as it was made: shadows, ambient
  ; occlusion and depth of field on, the backdrop in place and the figure
  ; blending its motions.
  CALLFUNC scene3DKept
  JUMP_IF_NOT_ZERO sceneKept
  S_PUSH "the load did not bring the 3D scene back"
  CALLFUNC fail
sceneKept:
  ; The log line shows its entry as text.
  PUSH 30
  CALLHLL PartsEngine PartsGetWidth
  PUSH 0
  GT
  JUMP_IF_NOT_ZERO logShown
  S_PUSH "the log line shows no text"
  CALLFUNC fail
logShown:
  ; The log is paged back through every entry it holds.
  SH_LOCALASSIGN i 0
  CALLHLL AnteaterADVEngine GetNumofLog
  PUSH 3
  LT
  JUMP_IF_ZERO paging
  S_PUSH "the log holds too few entries"
  CALLFUNC fail
paging:
  CALLFUNC pageBack
  PUSH 2
  CALLFUNC frames
  SH_LOCALINC i
  SH_LOCALREF i
  CALLHLL AnteaterADVEngine GetNumofLog
  LT
  JUMP_IF_NOT_ZERO paging
  RETURN
end

; A player's title: buttons answer clicks, the check boxes their changes,
; the gem its drop. While the confirm dialog is open only its buttons count.
func playerLoop void
  local int type
  local int part
playerFrame:
  CALLFUNC frame
  ; A finished motion is ended, so the next shake or turn can begin.
  CALLHLL PartsEngine PartsIsMotionPlaying
  JUMP_IF_NOT_ZERO messages
  CALLHLL PartsEngine PartsEndMotion
messages:
  PUSH_LOCALPAGE
  PUSH 0
  CALLHLL PartsEngine PartsGetMessageType
  ASSIGN
  JUMP_IF_ZERO playerFrame
  PUSH_LOCALPAGE
  PUSH 1
  CALLHLL PartsEngine PartsGetMessagePartsNumber
  ASSIGN
  POP
  CALLHLL PartsEngine PartsPopMessage
  SH_GLOBALREF dlgYes
  JUMP_IF_ZERO menu
  SH_LOCALREF type
  PUSH 5
  EQ
  JUMP_IF_ZERO messages
  SH_LOCALREF part
  SH_GLOBALREF dlgNo
  EQ
  JUMP_IF_ZERO notNo
  CALLFUNC closeDialog
  JUMP messages
notNo:
  SH_LOCALREF part
  SH_GLOBALREF dlgYes
  EQ
  JUMP_IF_ZERO messages
  CALLFUNC closeDialog
  SH_GLOBALREF dlgKind
  PUSH 1
  EQ
  JUMP_IF_ZERO resetGem
  RETURN
resetGem:
  PUSH 3
  F_PUSH 120.0
  F_PUSH 568.0
  CALLHLL PartsEngine PartsSetPos
  S_PUSH "The gem went back home."
  PUSH 0
  CALLHLL AnteaterADVEngine AddLogText
  CALLHLL AnteaterADVEngine AddLogEntry
  JUMP messages
menu:
  SH_LOCALREF type
  SH_LOCALREF part
  CALLFUNC settingsMessage
  SH_LOCALREF type
  PUSH 22
  EQ
  JUMP_IF_ZERO notChecked
  CALLFUNC syncOptions
  JUMP messages
notChecked:
  SH_LOCALREF type
  PUSH 5
  EQ
  JUMP_IF_ZERO notClick
  SH_LOCALREF part
  PUSH 20
  EQ
  JUMP_IF_ZERO notStart
  CALLFUNC shake
notStart:
  SH_LOCALREF part
  PUSH 21
  EQ
  JUMP_IF_ZERO notLog
  CALLFUNC pageBack
notLog:
  SH_LOCALREF part
  PUSH 40
  EQ
  JUMP_IF_ZERO notCard
  CALLFUNC turnCard
notCard:
  SH_LOCALREF part
  PUSH 67
  EQ
  JUMP_IF_ZERO notView
  CALLFUNC clickView
notView:
  SH_LOCALREF part
  PUSH 26
  EQ
  JUMP_IF_ZERO notReset
  PUSH 2
  S_PUSH "Put the gem back home?"
  CALLFUNC openDialog
  POP
notReset:
  SH_LOCALREF part
  PUSH 22
  EQ
  JUMP_IF_ZERO messages
  ; Without its activity the dialog cannot be shown: Quit ends at once.
  PUSH 1
  S_PUSH "Quit the demo?"
  CALLFUNC openDialog
  JUMP_IF_NOT_ZERO messages
  RETURN
notClick:
  SH_LOCALREF type
  PUSH 9
  EQ
  JUMP_IF_ZERO messages
  SH_LOCALREF part
  PUSH 3
  EQ
  JUMP_IF_ZERO messages
  CALLFUNC dropGem
  JUMP messages
end

func main void
  PUSH 1
  PUSH 0
  CALLHLL KiwiSoundEngine MusicLoad
  POP
  PUSH 1
  CALLHLL KiwiSoundEngine MusicPlay
  POP
  PUSH 1
  PUSH 1
  CALLHLL KiwiSoundEngine SoundLoad
  POP
  PUSH 1
  CALLHLL ChipmunkSpriteEngine ChipmunkSetDrawMode
  POP
  ; The build's run in development mode: the dialog's activity file only.
  S_PUSH "WriteActivity"
  CALLSYS 10
  JUMP_IF_ZERO play
  CALLFUNC dialogFile
  JUMP_IF_NOT_ZERO written
  S_PUSH "the dialog's activity file was not written"
  CALLFUNC fail
written:
  PUSH 0
  CALLSYS 0
  RETURN
play:
  CALLFUNC dialogFile
  POP
  CALLFUNC countVisit
  POP
  CALLFUNC makeTitle
  S_PUSH "ScriptedRun"
  CALLSYS 10
  JUMP_IF_NOT_ZERO headless
  CALLFUNC loadTitle
  POP
  CALLFUNC syncOptions
  CALLFUNC dress
  POP
  CALLFUNC fillHud
  CALLFUNC playerLoop
  CALLFUNC saveTitle
  POP
  PUSH 0
  CALLSYS 0
  RETURN
headless:
  CALLFUNC dress
  JUMP_IF_NOT_ZERO dressed
  S_PUSH "the screenshot was not shown from the save folder"
  CALLFUNC fail
dressed:
  CALLFUNC scriptedPath
  PUSH 0
  CALLSYS 0
  RETURN
end
