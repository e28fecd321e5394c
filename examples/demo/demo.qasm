; The demo game's script. The build puts the PartsEngine declaration in front
; and joins widgets, title, scene3d, screen, checks and play behind.
;
; The title screen is made of parts: the background in the root layer, and
; in a pushed layer a menu of widgets held in a layout box (three buttons
; with CG looks, a button with the plain look, a check box and two check
; boxes grouped as radio buttons; each button sounds when the cursor enters
; it and when it is pressed), a gem that can be dragged onto its slot (lifted
; above everything while dragged), a line of the message log, a message
; window, a card that turns about Y when clicked (a sound cue in its motion
; as it shows its edge), a screenshot of the title taken into the save folder
; and shown from there, a postcard shown as its thumbnail, a campfire whose
; flame loops through its frames, a hearth played as a flat animation from
; "demoFlat.qvk" (its fire's frames shown in the flame's pictures, its
; crackle as the card's sound), a status panel built from drawing steps (a
; gradation, a frame and its labels) with an HP gauge and a score with
; separators that fill along curves of the data table, and a 3D layer drawn
; in a framed window left clear in the background, under its caption: a
; fogged scene of a stone block behind a glass pane on a floor with water
; around it and pillars standing in the water all round, a skinned figure
; whose arm blends two motions and whose tassel swings freely, and a
; flickering billboard campfire, before a backdrop of sky and hills, with
; shadows, ambient occlusion and depth of field; its camera turns 30 degrees
; with each click on it (its heading goes into the save, the scene rides in
; the layer's), "Fly" flies it round the block and back along a particle
; effect's camera path, and "Full" shows the scene over the whole screen
; until its "Back". Motions advance by the time the clock measures between
; frames.
; "Start" shakes the whole screen (softly or hard, as the radio buttons say),
; "Log" pages the message log back one entry, "Reset gem" puts the gem back
; home and "Quit" ends the game, each of the last two after a confirm dialog;
; "Status panel" shows or hides the panel. What happens is logged for the
; developer (see logs.qasm). Each run counts its visits in a
; setting of "Demo.csd"; the parts and the log go into a group save and come
; back from it, the hearth then set playing again (a loaded flat animation
; stands). Text is drawn in the game's font pack (font type 512).
;
; The confirm dialog (a frame, its caption and two buttons) is an activity:
; it is built once and saved as "confirm.pact", which only development mode
; (the debug file beside the script) allows, into the development folder
; "Data\Activity". The build does that in a copy of the game holding a file
; "WriteActivity", which ends right after, and packs the file into
; "demoPact.qvk". Each use loads the dialog anew from that activity into a
; layer of its own above the title's (which alone takes the input while the
; dialog is up), sets its caption, and releases its parts and the layer when
; it closes.
;
; When the game folder holds a file "ScriptedRun" (the headless test run's
; copy of the game, where nobody can press anything), the script plays a
; fixed path through the same scene (the panel's fill first, played to its
; end, then the hearth checked to be playing and moving on, the menu's
; widgets and the dialog checked, the title saved, loaded, saved and loaded
; again with the hearth playing after each load), writes the title as
; "DemoTitle.qnt" into the game folder and ends; a check that fails on the
; way ends it with a script error.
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
global int lastTick
global int fixedStep
global int fullView
; The fly-round's object number plus one; 0 while none flies.
global int flight
; The OutputLog page of the clicks, and the clock when the title opened.
global int eventLog
global int startTick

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
  function bool SoundStop int
  function bool SoundIsPlaying int
  function bool SoundFade int int int bool
  function bool SoundStopFade int
  function bool SoundIsFading int
  function bool SoundSeek int int
  function int SoundGetLength int
  function int SoundGetGroup int
  function int SoundGetGroupOfNumber int
  function int SoundGetLengthOfNumber int
  function int GetMasterGroup
  function int GetBGMGroup
  function int GetSEGroup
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

library IbisInputEngine
  function bool GetMousePos ref_int ref_int
  function bool SetMousePos int int
  function bool SetHideMouseCursorByGame bool
  function bool IsHideMouseCursorByGame
  function void HideMouseCursorByRequest
  function void ResetWheel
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

; The log libraries: OutputLog writes pages of the log viewer (its window is
; a debug plug-in's), CrayfishLogViewer a log window of the script's own.
; Declared whole.
library OutputLog
  function int CreateLog string
  function void Output int string
  function void ClearLog int
  function bool SaveLog int string
  function bool SetSaveOnExit int string
  function bool CancelSaveOnExit int
end

library CrayfishLogViewer
  function bool Open
  function bool Close
  function bool IsOpen
  function void SetCaption string
  function bool AddText string
  function bool Clear
  function void SetFolder string
end
