library PartsEngine
  function int PartsRefDispatch int ref_array_int ref_array_float ref_array_string
  function void PartsRelease int
  function void PartsReleaseAll ref_array_int
  function void PartsReleaseScriptParts ref_array_int
  function int PartsGetFreeNumber
  function bool PartsExists int
  function int PartsPushLayer int
  function void PartsPopLayer ref_array_int int
  function void PartsUpdate int bool bool
  function void PartsActivateInput
  function void PartsDeactivateInput
  function void PartsBeginMotion
  function void PartsEndMotion
  function bool PartsIsMotionPlaying
  function void PartsSeekMotionEnd
  function void PartsSetMotionStep int bool
  function bool PartsSetThumbnailSize int
  function bool PartsSetThumbnailMode bool
  function void PartsSetBackgroundPressSound int
  function int PartsGetBackgroundPressSound
  function int PartsGetClickedPartsNumber
  function void PartsStopAllSounds
  function void PartsAddScreenShake int int int int
  function void PartsAddMotionSound int int
  function bool PartsReleaseActivity string ref_array_int
  function bool PartsExportActivity string ref_array_int
  function bool PartsImportActivity string array_int
  function void PartsClearMessages
  function void PartsPopMessage
  function int PartsGetMessagePartsNumber
  function int PartsGetMessageTag
  function int PartsGetTag int
  function int PartsGetMessageType
  function int PartsGetMessageVariableCount
  function int PartsGetMessageVariableType int
  function int PartsGetMessageVariableInt int
  function float PartsGetMessageVariableFloat int
  function bool PartsGetMessageVariableBool int
  function void PartsGetMessageVariableString int ref_string
  function void PartsSetTag int int
  function void PartsSetFocus int
  function bool PartsIsFocused int
  function void PartsSetType int int int
  function int PartsGetType int int
  function void PartsSetPos int float float
  function void PartsSetZ int int
  function float PartsGetPosX int
  function float PartsGetPosY int
  function int PartsGetZ int
  function float PartsGetLeft int int
  function float PartsGetTop int int
  function void PartsSetOriginMode int int
  function int PartsGetOriginMode int
  function int PartsGetWidth int
  function int PartsGetHeight int
  function int PartsGetStateWidth int int
  function int PartsGetStateHeight int int
  function void PartsSetShow int bool
  function bool PartsIsShow int
  function void PartsSetMessageWindowLink int bool
  function bool PartsIsMessageWindowLink int
  function void PartsSetAlpha int int
  function int PartsGetAlpha int
  function void PartsSetAddColor int int int int
  function int PartsGetAddColorR int
  function int PartsGetAddColorG int
  function int PartsGetAddColorB int
  function void PartsSetMultiplyColor int int int int
  function int PartsGetMultiplyColorR int
  function int PartsGetMultiplyColorG int
  function int PartsGetMultiplyColorB int
  function void PartsSetBlendMode int int
  function int PartsGetBlendMode int
  function void PartsSetScaleX int float
  function void PartsSetScaleY int float
  function float PartsGetScaleX int
  function float PartsGetScaleY int
  function void PartsSetRotateX int float
  function void PartsSetRotateY int float
  function void PartsSetRotateZ int float
  function float PartsGetRotateX int
  function float PartsGetRotateY int
  function float PartsGetRotateZ int
  function void PartsSetScriptValues int int int int int
  function int PartsGetScriptValueA int
  function int PartsGetScriptValueB int
  function int PartsGetScriptValueC int
  function int PartsGetScriptValueD int
  function void PartsSetAlphaClipper int int
  function int PartsGetAlphaClipper int
  function void PartsSetTextureOption int int
  function int PartsGetTextureOption int
  function void PartsSetTextureFlag int bool
  function bool PartsGetTextureFlag int
  function void PartsSetFastPlayMultiplier int int
  function int PartsGetFastPlayMultiplier int
  function void PartsAddMotionPos int float float float float int int string
  function void PartsAddMotionAlpha int int int int int string
  function bool PartsAddMotionCG int string int int int int string
  function bool PartsAddMotionCGClear int int
  function void PartsAddMotionHGaugeRate int float float float float int int string
  function void PartsAddMotionVGaugeRate int float float float float int int string
  function void PartsAddMotionNumeral int int int int int string
  function void PartsAddMotionScaleX int float float int int string
  function void PartsAddMotionScaleY int float float int int string
  function void PartsAddMotionRotateX int float float int int string
  function void PartsAddMotionRotateY int float float int int string
  function void PartsAddMotionRotateZ int float float int int string
  function void PartsAddMotionShake int int int int int
  function void PartsLockWidgetUpdate int
  function void PartsSetTypeAndLockUpdate int int
  function void PartsUnlockWidgetUpdate int
  function void PartsSetButtonSize int int int
  function void PartsSetButtonDraggable int bool
  function bool PartsIsButtonDraggable int
  function void PartsSetButtonSpareFlag int bool
  function bool PartsGetButtonSpareFlag int
  function void PartsSetButtonPixelDetection int bool
  function bool PartsIsButtonPixelDetection int
  function void PartsSetButtonColor int int int int
  function int PartsGetButtonColorR int
  function int PartsGetButtonColorG int
  function int PartsGetButtonColorB int
  function void PartsSetButtonTextStyle int int int int int int float int int int float
  function void PartsGetButtonTextStyle int ref_int ref_int ref_int ref_int ref_int ref_float ref_int ref_int ref_int ref_float
  function void PartsSetButtonCursorSound int int
  function void PartsSetButtonClickSound int int
  function int PartsGetButtonCursorSound int
  function int PartsGetButtonClickSound int
  function void PartsSetButtonCGName int string
  function void PartsGetButtonCGName int ref_string
  function void PartsSetButtonText int string
  function void PartsGetButtonText int ref_string
  function void PartsSetCheckBoxSize int int int
  function void PartsSetCheckBoxDraggable int bool
  function bool PartsIsCheckBoxDraggable int
  function void PartsSetCheckBoxChecked int bool
  function bool PartsIsCheckBoxChecked int
  function void PartsSetCheckBoxColor int int int int
  function int PartsGetCheckBoxColorR int
  function int PartsGetCheckBoxColorG int
  function int PartsGetCheckBoxColorB int
  function void PartsSetCheckBoxTextStyle int int int int int int float int int int float
  function void PartsGetCheckBoxTextStyle int ref_int ref_int ref_int ref_int ref_int ref_float ref_int ref_int ref_int ref_float
  function void PartsSetCheckBoxCursorSound int int
  function void PartsSetCheckBoxClickSound int int
  function int PartsGetCheckBoxCursorSound int
  function int PartsGetCheckBoxClickSound int
  function void PartsSetCheckBoxCGName int string
  function void PartsGetCheckBoxCGName int ref_string
  function void PartsSetCheckBoxText int string
  function void PartsGetCheckBoxText int ref_string
  function void PartsSetVScrollbarX int int
  function void PartsSetVScrollbarY int int
  function int PartsGetVScrollbarX int
  function int PartsGetVScrollbarY int
  function void PartsSetVScrollbarSize int int int
  function void PartsSetVScrollbarButtonLength1 int int
  function void PartsSetVScrollbarButtonLength2 int int
  function int PartsGetVScrollbarButtonLength1 int
  function int PartsGetVScrollbarButtonLength2 int
  function void PartsSetVScrollbarTotal int int
  function void PartsSetVScrollbarVisible int int
  function void PartsSetVScrollbarPos int int
  function void PartsSetVScrollbarRatio int float
  function void PartsSetVScrollbarStep int int
  function int PartsGetVScrollbarTotal int
  function int PartsGetVScrollbarVisible int
  function int PartsGetVScrollbarPos int
  function float PartsGetVScrollbarRatio int
  function int PartsGetVScrollbarStep int
  function void PartsSetVScrollbarCGName int string
  function void PartsGetVScrollbarCGName int ref_string
  function void PartsSetHScrollbarX int int
  function void PartsSetHScrollbarY int int
  function int PartsGetHScrollbarX int
  function int PartsGetHScrollbarY int
  function void PartsSetHScrollbarSize int int int
  function void PartsSetHScrollbarButtonLength1 int int
  function void PartsSetHScrollbarButtonLength2 int int
  function int PartsGetHScrollbarButtonLength1 int
  function int PartsGetHScrollbarButtonLength2 int
  function void PartsSetHScrollbarTotal int int
  function void PartsSetHScrollbarVisible int int
  function void PartsSetHScrollbarPos int int
  function void PartsSetHScrollbarRatio int float
  function void PartsSetHScrollbarStep int int
  function int PartsGetHScrollbarTotal int
  function int PartsGetHScrollbarVisible int
  function int PartsGetHScrollbarPos int
  function float PartsGetHScrollbarRatio int
  function int PartsGetHScrollbarStep int
  function void PartsSetHScrollbarCGName int string
  function void PartsGetHScrollbarCGName int ref_string
  function void PartsSetTextBoxSize int int int
  function void PartsSetTextBoxTextStyle int int int int int int float int int int float
  function void PartsGetTextBoxTextStyle int ref_int ref_int ref_int ref_int ref_int ref_float ref_int ref_int ref_int ref_float
  function void PartsSetTextBoxText int string
  function void PartsGetTextBoxText int ref_string
  function void PartsSetTextBoxMaxLength int int
  function int PartsGetTextBoxMaxLength int
  function void PartsSetTextBoxColor int int int int
  function int PartsGetTextBoxColorR int
  function int PartsGetTextBoxColorG int
  function int PartsGetTextBoxColorB int
  function void PartsSetTextBoxCGName int string
  function void PartsGetTextBoxCGName int ref_string
  function void PartsOpenTextBoxIME int
  function void PartsCloseTextBoxIME int
  function void PartsSetListBoxSize int int int
  function void PartsSetListBoxItemHeight int int
  function int PartsGetListBoxItemHeight int
  function void PartsSetListBoxListValues int int int
  function int PartsGetListBoxListValueA int
  function int PartsGetListBoxListValueB int
  function void PartsSetListBoxCGName int string
  function void PartsGetListBoxCGName int ref_string
  function void PartsSetListBoxScrollPos int int
  function int PartsGetListBoxScrollPos int
  function void PartsAddListBoxItem int string
  function void PartsInsertListBoxItem int int string
  function void PartsSetListBoxItemText int int string
  function int PartsGetListBoxItemCount int
  function void PartsGetListBoxItemText int int ref_string
  function void PartsRemoveListBoxItem int int
  function void PartsClearListBoxItems int
  function int PartsGetListBoxCursorIndex int
  function void PartsGetListBoxCursorItemText int ref_string
  function void PartsSetListBoxTextStyle int int int int int int float int int int float
  function void PartsGetListBoxTextStyle int ref_int ref_int ref_int ref_int ref_int ref_float ref_int ref_int ref_int ref_float
  function void PartsSetListBoxSelection int int
  function int PartsGetListBoxSelection int
  function void PartsSetComboBoxSize int int int
  function void PartsSetComboBoxListValues int int int
  function int PartsGetComboBoxListValueA int
  function int PartsGetComboBoxListValueB int
  function void PartsSetComboBoxName1 int string
  function void PartsGetComboBoxName1 int ref_string
  function void PartsSetComboBoxName2 int string
  function void PartsGetComboBoxName2 int ref_string
  function void PartsSetComboBoxTextStyle int int int int int int float int int int float
  function void PartsGetComboBoxTextStyle int ref_int ref_int ref_int ref_int ref_int ref_float ref_int ref_int ref_int ref_float
  function void PartsSetMultiTextBoxSize int int int
  function void PartsSetMultiTextBoxTextStyle int int int int int int float int int int float
  function void PartsGetMultiTextBoxTextStyle int ref_int ref_int ref_int ref_int ref_int ref_float ref_int ref_int ref_int ref_float
  function void PartsSetMultiTextBoxText int string
  function void PartsGetMultiTextBoxText int ref_string
  function void PartsSetMultiTextBoxMaxLength int int
  function int PartsGetMultiTextBoxMaxLength int
  function void PartsSetMultiTextBoxColor int int int int
  function int PartsGetMultiTextBoxColorR int
  function int PartsGetMultiTextBoxColorG int
  function int PartsGetMultiTextBoxColorB int
  function void PartsSetMultiTextBoxCGName int string
  function void PartsGetMultiTextBoxCGName int ref_string
  function void PartsSetLayoutBoxMode int int
  function int PartsGetLayoutBoxMode int
  function void PartsSetLayoutBoxWrap int bool int
  function bool PartsIsLayoutBoxWrap int
  function int PartsGetLayoutBoxLengthLimit int
  function void PartsSetLayoutBoxOriginMode int int
  function int PartsGetLayoutBoxOriginMode int
  function bool PartsSetCG int string int int
  function void PartsGetCGName int ref_string int
  function bool PartsSetCGClipRect int int int int int int
  function bool PartsSetLoopCG int string int int int int
  function bool PartsSetLoopCGClipRect int int int int int int
  function bool PartsSetText int string int
  function bool PartsAddText int string int
  function bool PartsDeleteTextFirstLine int int
  function bool PartsSetTextClipRect int int int int int int
  function void PartsSetTextHighlight int int int int int int int
  function void PartsAddTextHighlight int int int int int int int
  function void PartsClearTextHighlight int int
  function void PartsSetTextSpaceAtLineBreak int bool int
  function bool PartsIsTextSpaceAtLineBreak int int
  function bool PartsSetTextStyle int int int int int int float int int int float int
  function bool PartsSetTextFont int int int
  function bool PartsSetTextFontSize int int int
  function bool PartsSetTextColor int int int int int
  function bool PartsSetTextCharWidth int float int
  function bool PartsSetTextEdgeColor int int int int int
  function bool PartsSetTextEdgeWidth int float int
  function bool PartsSetTextCharSpace int int int
  function bool PartsSetTextLineSpace int int int
  function bool PartsSetHGaugeCG int string int
  function bool PartsSetHGaugeRate int float float int
  function bool PartsSetVGaugeCG int string int
  function bool PartsSetVGaugeRate int float float int
  function bool PartsSetHGaugeClipRect int int int int int int
  function bool PartsSetVGaugeClipRect int int int int int int
  function bool PartsSetNumeralCG int string int
  function bool PartsSetNumeralCGStrip int string int int int int int int int int int int int int int
  function bool PartsSetNumeralTextStyle int int int int int int float int int int float bool int
  function bool PartsSetNumeralValue int int int
  function bool PartsSetNumeralShowComma int bool int
  function bool PartsSetNumeralSpacing int int int
  function bool PartsSetNumeralMinDigits int int int
  function bool PartsSetNumeralClipRect int int int int int int
  function bool PartsSetRectangleDetection int int int int
  function bool PartsSetRectangleDetectionClipRect int int int int int int
  function bool PartsSetCGDetectionCG int string int
  function bool PartsSetCGDetectionClipRect int int int int int int
  function bool PartsSetFlat int string int
  function bool PartsIsFlatEnd int int
  function int PartsGetFlatCurrentFrame int int
  function bool PartsRestartFlat int int
  function bool PartsSeekFlatEnd int int
  function bool PartsSetFlatClipRect int int int int int int
  function bool PartsSetFlatAndPlay int string int
  function bool PartsPlayFlat int int
  function bool PartsStopFlat int int
  function bool PartsSetFlatFrame int int int
  function int PartsGetFlatEndFrame int int
  function bool PartsExistsFlat string
  function void PartsGetFlatInfoText int ref_string int
  function void PartsSetFlatTextureProxy int string string int
  function void PartsSetFlatSoundProxy int string int int
  function bool PartsClearConstructionProcess int int
  function bool PartsAddConstructionCreate int int int int
  function bool PartsAddConstructionCreatePixelOnly int int int int
  function bool PartsAddConstructionCreateFromCG int string int
  function bool PartsAddConstructionFill int int int int int int int int int
  function bool PartsAddConstructionBlendFill int int int int int int int int int int
  function bool PartsAddConstructionFillAlphaOnly int int int int int int int
  function bool PartsAddConstructionFillWithAlpha int int int int int int int int int int
  function bool PartsAddConstructionGradation int int int int int int int int int int int int
  function bool PartsAddConstructionRectangle int int int int int int int int int
  function bool PartsAddConstructionBlendCGPart int string int int int int int int int int int int
  function bool PartsAddConstructionCopyCGPart int string int int int int int int int int int int
  function bool PartsAddConstructionGrayscaleFilter int int int int int bool int
  function bool PartsAddConstructionAddFilter int int int int int int int int bool int
  function bool PartsAddConstructionMultiplyFilter int int int int int int int int bool int
  function bool PartsAddConstructionLine int int int int int int int int int int
  function bool PartsBuildConstruction int int
  function bool PartsAddConstructionBlendText int int int string int int int int int float int int int float int int int
  function bool PartsAddConstructionCopyText int int int string int int int int int float int int int float int int int
  function bool PartsSetConstructionClipRect int int int int int int
  function bool PartsCreate3DLayer int int
  function int PartsGet3DLayerPluginNumber int int
  function bool PartsRelease3DLayer int int
  function void PartsSetPassThrough int bool
  function void PartsSetClickable int bool
  function void PartsSetStateRestart int bool int
  function void PartsSetDraggable int bool
  function void PartsSetParent int int
  function void PartsSetState int int
  function void PartsSetCursorLinkParts int int
  function void PartsSetStateSound int int int
  function void PartsSetPixelDetection int bool
  function bool PartsIsPassThrough int
  function bool PartsIsClickable int
  function bool PartsIsStateRestart int int
  function bool PartsIsDraggable int
  function int PartsGetParent int
  function int PartsGetState int
  function int PartsGetCursorLinkParts int
  function int PartsGetStateSound int int
  function bool PartsIsPixelDetection int
  function bool PartsHitTest int int int int
  function bool PartsSaveAll ref_array_int
  function bool PartsSaveAllShown ref_array_int
  function bool PartsLoadAll array_int
  function bool PartsSave int ref_array_int
  function bool PartsLoad int array_int
end
