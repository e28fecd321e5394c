/*
 * Adapts script calls to the engine: a handler reads its arguments by position from the call
 * object, forwards them to the engine, its layer stack or its message list, and hands an outcome
 * back through c.Return or through an array or string argument. The handlers keep no state of
 * their own, so the order of calls matters only through the engine. A script therefore reads the
 * front message's values before it pops that message.
 */
#include "parts/engine/library/engine_rows.h"

#include "parts/engine/gui_engine.h"
#include "parts/engine/library/library_rows.h"

namespace partsengine::rows {

void PartsRefDispatch(C& c)
{
    // The qualified name reaches the function of the enclosing namespace, not this handler of the
    // same name.
    c.Return(partsengine::PartsRefDispatch(c.engine, c.Int(0), c.Array(1), c.Array(2), c.Array(3)));
}

// Parts and layers as a whole.
void PartsRelease(C& c) { c.engine.Stack().RemoveComponent(c.Int(0)); }

void PartsReleaseAll(C& c)
{
    // Filled by the removal itself, as the removed parts can no longer be asked afterwards.
    std::vector<std::int32_t> tags;
    c.engine.Stack().RemoveAllComponents(tags);
    WriteIntArray(c.Array(0), tags);
}

void PartsReleaseScriptParts(C& c)
{
    std::vector<std::int32_t> tags;
    c.engine.Stack().RemoveScriptComponents(tags);
    WriteIntArray(c.Array(0), tags);
}

void PartsGetFreeNumber(C& c) { c.Return(c.engine.Stack().AllocateNumber()); }

// Numbers of 0 and below are answered with false without asking the stack.
void PartsExists(C& c) { c.Return(c.Int(0) > 0 && c.engine.Stack().IsComponentExists(c.Int(0))); }

void PartsPushLayer(C& c)
{
    // The id is handed out even when the layer limit refuses the layer.
    const int id = c.engine.Stack().AllocateNumber();
    c.engine.Stack().PushLayerAbove(c.Int(0), id);
    c.Return(id);
}

void PartsPopLayer(C& c)
{
    // Without a layer to remove, the array argument is left untouched rather than emptied.
    if (c.engine.Stack().Layers().empty())
        return;
    std::vector<std::int32_t> tags;
    c.engine.Stack().RemoveLayer(c.Int(1), tags);
    WriteIntArray(c.Array(0), tags);
}

void PartsUpdate(C& c) { c.engine.Update(c.Int(0), c.Bool(1), c.Bool(2)); }

void PartsActivateInput(C& c) { c.engine.Stack().ActivateInput(); }

void PartsDeactivateInput(C& c) { c.engine.Stack().DeactivateInput(); }

void PartsBeginMotion(C& c) { c.engine.BeginMotion(); }

void PartsEndMotion(C& c) { c.engine.EndMotion(); }

void PartsIsMotionPlaying(C& c) { c.Return(c.engine.IsMotionPlaying()); }

void PartsSeekMotionEnd(C& c) { c.engine.SeekMotionEnd(); }

void PartsSetMotionStep(C& c) { c.engine.SetMotionStep(c.Int(0), c.Bool(1)); }

void PartsSetThumbnailSize(C& c) { c.Return(c.engine.Stack().SetCGReductionSize(c.Int(0))); }

void PartsSetThumbnailMode(C& c) { c.Return(c.engine.Stack().SetCGThumbnailMode(c.Bool(0))); }

// Stored as given; the number is not checked here.
void PartsSetBackgroundPressSound(C& c) { c.engine.Stack().backgroundPressSound = c.Int(0); }

void PartsGetBackgroundPressSound(C& c) { c.Return(c.engine.Stack().backgroundPressSound); }

void PartsGetClickedPartsNumber(C& c)
{
    CGUIController* layer = c.engine.Stack().GetInputLayer();
    // A result of 0 also covers the case that no layer takes input.
    c.Return(layer ? layer->GetClickedPart() : 0);
}

// The parts sounds only load and record their plays so far: none is left sounding.
void PartsStopAllSounds(C&) {}

void PartsAddScreenShake(C& c) { c.engine.AddShake(c.Int(0), c.Int(1), c.Int(2), c.Int(3)); }

void PartsAddMotionSound(C& c) { c.engine.AddMotionSound(c.Int(0), c.Int(1)); }

void PartsReleaseActivity(C& c) { c.Return(c.engine.RemoveActivity(c.Text(0), c.Array(1))); }

void PartsExportActivity(C& c) { c.Return(c.engine.ExportActivity(c.Text(0), c.Array(1))); }

// The script passes the name first, while the engine takes the array first.
void PartsImportActivity(C& c) { c.Return(c.engine.ImportActivity(c.Array(1), c.Text(0))); }

// Messages.
void PartsClearMessages(C& c) { c.engine.Messages().Clear(); }

void PartsPopMessage(C& c) { c.engine.Messages().Pop(); }

void PartsGetMessagePartsNumber(C& c) { c.Return(c.engine.Messages().GetFrontPartNumber()); }

void PartsGetMessageTag(C& c) { c.Return(c.engine.Messages().GetFrontTag()); }

void PartsGetTag(C& c)
{
    // A lookup through FindComponent can make a missing part, so existence is tested first to keep
    // this a plain query. Without the part, c.Return is not called.
    if (c.Int(0) > 0 && c.engine.Stack().IsComponentExists(c.Int(0)))
        c.Return(c.engine.Stack().FindComponent(c.Int(0))->Model().tag);
}

void PartsGetMessageType(C& c) { c.Return(c.engine.Messages().GetFrontType()); }

void PartsGetMessageVariableCount(C& c) { c.Return(c.engine.Messages().GetArgumentCount()); }

void PartsGetMessageVariableType(C& c) { c.Return(c.engine.Messages().GetArgumentType(c.Int(0))); }

void PartsGetMessageVariableInt(C& c) { c.Return(c.engine.Messages().GetIntArgument(c.Int(0))); }

void PartsGetMessageVariableFloat(C& c) { c.Return(c.engine.Messages().GetFloatArgument(c.Int(0))); }

void PartsGetMessageVariableBool(C& c) { c.Return(c.engine.Messages().GetBoolArgument(c.Int(0))); }

void PartsGetMessageVariableString(C& c)
{
    // The text goes out through the reference string of argument 1; without one nothing is
    // written.
    if (IString* out = c.args.Str(1))
        out->Set(c.engine.Messages().GetStringArgument(c.Int(0)).c_str());
}

// Saving and loading.
void PartsSaveAll(C& c) { c.Return(c.engine.SaveAll(SaveMode::All, c.Array(0))); }

// Differs from PartsSaveAll in the save mode alone.
void PartsSaveAllShown(C& c) { c.Return(c.engine.SaveAll(SaveMode::ShownOnly, c.Array(0))); }

void PartsLoadAll(C& c) { c.Return(c.engine.LoadAll(c.Array(0))); }

// Argument 0 is the part's number here, so the array moves to argument 1.
void PartsSave(C& c) { c.Return(c.engine.SavePart(c.Int(0), c.Array(1))); }

void PartsLoad(C& c) { c.Return(c.engine.LoadPart(c.Int(0), c.Array(1))); }

} // namespace partsengine::rows
