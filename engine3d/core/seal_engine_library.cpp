/*
 * Serves the script library's numbered functions: CallSealEngineFunction finds the row, and Serve
 * writes the row's failure value, checks the plug-in and instance numbers its argument string
 * marks and runs the handler, which may replace that value with its own answer. The rows are built
 * at compile time from one table, which also yields the declaration text, so number, name,
 * arguments and handler stay together. Calls work on the target last given to SetSealEngineTarget;
 * without one, functions that take no plug-in number still reach their handlers, with a null
 * target.
 */
#include "engine3d/core/seal_engine_library.h"

#include <array>
#include <cstdio>
#include <string>
#include <utility>

#include "engine3d/core/app.h"
#include "engine3d/core/camera_rows.h"
#include "engine3d/core/debug_line_rows.h"
#include "engine3d/core/model_rows.h"
#include "engine3d/core/motion_rows.h"
#include "engine3d/core/object_rows.h"
#include "engine3d/core/plugin.h"
#include "engine3d/core/plugin_rows.h"
#include "engine3d/core/setting_rows.h"
#include "engine3d/core/skeleton_rows.h"
#include "engine3d/foundation/string_to_float.h"
#include "engine3d/scene/seal_model.h"

namespace sealengine {

namespace {

// Not owned: the target has to be replaced, or set to null, before it goes. SetSealEngineTarget is
// the one place that writes both pointers, so a non-null g_app means a non-null g_target, which
// Serve relies on when it dereferences the target for the instance check.
ISealEngineTarget* g_target = nullptr;
// The component behind g_target, found once when the target is set: calls
// then reach its plug-in table without a cast or a virtual call.
CApp* g_app = nullptr;

// Serves targets that are not a CApp; for a CApp, Serve looks the scene up through SceneModel
// instead and needs no separate test.
bool PluginIsThere(const ISealEngineTarget& target, std::int32_t plugin)
{
    // The range is tested before the slot, so HasPlugin is asked only about numbers inside the
    // table. With 3 slots, -1 and 3 fail the range, while 2 goes on to HasPlugin, which tells
    // whether that slot is in use.
    return plugin >= 0 && plugin < target.PluginSlotCount() && target.HasPlugin(plugin);
}

// Expects a plug-in number that has already passed its own check, since it goes straight to the
// target. Unlike the plug-in test, this one is used for both kinds of target, once for each 'o' in
// a row's argument string.
bool InstanceIsThere(const ISealEngineTarget& target, std::int32_t plugin, std::int32_t instance)
{
    // The limit is this plug-in's own slot count, so the same number can pass for one scene and
    // fail for another: instance 5 is within the range with 6 slots and outside it with 5.
    return instance >= 0 && instance < target.InstanceSlotCount(plugin) && target.HasInstance(plugin, instance);
}

// The row's failure value, written before the handler runs, is its answer:
// the reserved numbers' constants, and every function whose engine work is
// not served here.
void Answered(CSealCall&) {}

// The row has no 'p' argument, so no check has run before this handler and the target may still be
// null; the answer is then 0.
void PluginSlots(CSealCall& c) { c.Return(c.target ? c.target->PluginSlotCount() : 0); }

// Reached only past the plug-in check.
void PluginExists(CSealCall& c) { c.Return(true); }

// No null test is needed here: the row's argument string is "p", and Serve returns before the
// handler when there is no target or the plug-in number names nothing. The answer counts slots, so
// it is an upper bound for instance numbers rather than a number of live instances.
void InstanceSlots(CSealCall& c) { c.Return(c.target->InstanceSlotCount(c.Int(0))); }

// Needs neither a target nor a scene; its one argument is the text, so it works before any target
// has been set.
void ReadFloat(CSealCall& c) { c.Return(sealengine::StringToFloat(c.Text(0))); }

// The scenes' functions work on the engine the dispatcher checks numbers
// against; any other target (or none) has no scenes to work on, and the entry
// points then answer their failure values.
CApp* Engine(const CSealCall& c) { return c.App(); }

// The row takes no arguments, so nothing is checked beforehand and the component may be null here.
// The entry point then answers -1, the same value as the row's failure word, so the script sees
// one failure value whichever side gives it.
void NewPlugin(CSealCall& c) { c.Return(functions::NewPlugin(Engine(c))); }
// By the time this runs, Serve has already found the scene's model and stored its pointer in the
// call. The handler therefore goes by number and leaves that pointer alone, since the model goes
// with its scene.
void ReleasePlugin(CSealCall& c) { c.Return(functions::ReleasePlugin(Engine(c), c.Int(0))); }
// Only the plug-in number has been checked by the dispatcher. The sprite number is a plain 'i'
// argument, so it arrives here as the script gave it.
void BindPlugin(CSealCall& c) { c.Return(functions::BindPlugin(Engine(c), c.Int(0), c.Int(1))); }
void UnbindPlugin(CSealCall& c) { c.Return(functions::UnbindPlugin(Engine(c), c.Int(0))); }
// The one handler of this group that returns nothing: its row has the result kind 'v', so neither
// Serve nor the handler writes the result word. There is no plug-in argument either, so a null
// component can reach the entry point, which then changes nothing.
void SetAllPluginSpeed(CSealCall& c) { functions::SetAllPluginSpeed(Engine(c), c.Int(0)); }
void SetDrawMode(CSealCall& c) { c.Return(functions::SetDrawMode(Engine(c), c.Int(0), c.Int(1))); }
// The row's failure word is -1 rather than 0, because 0 is a mode that a scene can really have: it
// stands for a scene without a view.
void GetDrawMode(CSealCall& c) { c.Return(functions::GetDrawMode(Engine(c), c.Int(0))); }
// False is also the failure value, so a script that waits for the end of loading stops waiting
// when the scene is gone. To tell the two cases apart it has to ask IsExistPlugin.
void IsLoading(CSealCall& c) { c.Return(functions::IsLoading(Engine(c), c.Int(0))); }
// Argument 1 is declared 'b' in the row, hence Bool and not Int; the getters and setters here have
// to read each argument as its row declares it.
void SetThreadLoading(CSealCall& c) { c.Return(functions::SetThreadLoading(Engine(c), c.Int(0), c.Bool(1))); }
void GetThreadLoading(CSealCall& c) { c.Return(functions::GetThreadLoading(Engine(c), c.Int(0))); }
void ClearResourceCache(CSealCall& c) { c.Return(functions::ClearResourceCache(Engine(c), c.Int(0))); }
void Suspend(CSealCall& c) { c.Return(functions::Suspend(Engine(c), c.Int(0))); }
void IsSuspend(CSealCall& c) { c.Return(functions::IsSuspend(Engine(c), c.Int(0))); }
void Resume(CSealCall& c) { c.Return(functions::Resume(Engine(c), c.Int(0))); }

// The rows, in number order.
constexpr SealEngineFunction kFunctions[] = {
    {0, "NewPlugin", "", 'i', -1, NewPlugin},
    {1, "ReleasePlugin", "p", 'b', 0, ReleasePlugin},
    {2, "GetNumofPlugin", "", 'i', 0, PluginSlots},
    {3, "IsExistPlugin", "p", 'b', 0, PluginExists},
    {4, "BindPlugin", "pi", 'b', 0, BindPlugin},
    {5, "UnbindPlugin", "p", 'b', 0, UnbindPlugin},
    {6, "Reserved6", "", 'i', 1, Answered},
    {7, "SetAllPluginSpeed", "i", 'v', 0, SetAllPluginSpeed},
    {8, "NewInstance", "p", 'i', -1, object_rows::NewInstance},
    {9, "ReleaseInstance", "pi", 'b', 0, object_rows::ReleaseInstance},
    {10, "LoadInstance", "pos", 'b', 0, object_rows::LoadInstance},
    {11, "SaveInstanceLightParam", "pos", 'b', 0, object_rows::SaveInstanceLightParam},
    {12, "ExistInstanceResource", "pos", 'b', 0, object_rows::ExistInstanceResource},
    {13, "GetInstanceName", "poS", 'b', 0, object_rows::GetInstanceName},
    {14, "SetInstanceType", "poi", 'b', 0, object_rows::SetInstanceType},
    {15, "SetInstancePos", "pofff", 'b', 0, object_rows::SetInstancePos},
    {16, "GetInstancePos", "poFFF", 'b', 0, object_rows::GetInstancePos},
    {17, "SetInstanceUserVector", "pofff", 'b', 0, object_rows::SetInstanceUserVector},
    {18, "SetInstanceAngleY", "pof", 'b', 0, object_rows::SetInstanceAngleY},
    {19, "SetInstanceAngleX", "pof", 'b', 0, object_rows::SetInstanceAngleX},
    {20, "SetInstanceAngleZ", "pof", 'b', 0, object_rows::SetInstanceAngleZ},
    {21, "GetInstanceAngleY", "poF", 'b', 0, object_rows::GetInstanceAngleY},
    {22, "GetInstanceAngleX", "poF", 'b', 0, object_rows::GetInstanceAngleX},
    {23, "GetInstanceAngleZ", "poF", 'b', 0, object_rows::GetInstanceAngleZ},
    {24, "GetInstanceScaleX", "po", 'f', FailureFloat(1.0f), object_rows::GetInstanceScaleX},
    {25, "GetInstanceScaleY", "po", 'f', FailureFloat(1.0f), object_rows::GetInstanceScaleY},
    {26, "GetInstanceScaleZ", "po", 'f', FailureFloat(1.0f), object_rows::GetInstanceScaleZ},
    {27, "SetInstanceScaleX", "pof", 'b', 0, object_rows::SetInstanceScaleX},
    {28, "SetInstanceScaleY", "pof", 'b', 0, object_rows::SetInstanceScaleY},
    {29, "SetInstanceScaleZ", "pof", 'b', 0, object_rows::SetInstanceScaleZ},
    {30, "Reserved30", "", 'i', 1, Answered},
    {31, "Reserved31", "", 'f', 0, Answered},
    {32, "SetInstanceCorner", "poifff", 'b', 0, object_rows::SetInstanceCorner},
    {33, "SetInstanceUV", "poiff", 'b', 0, object_rows::SetInstanceUV},
    {34, "SetInstanceMulColor", "pofff", 'b', 0, object_rows::SetInstanceMulColor},
    {35, "GetInstanceMulColor", "poFFF", 'b', 0, object_rows::GetInstanceMulColor},
    {36, "SetInstanceAddColor", "pofff", 'b', 0, object_rows::SetInstanceAddColor},
    {37, "GetInstanceAddColor", "poFFF", 'b', 0, object_rows::GetInstanceAddColor},
    {38, "SetInstanceUserColor", "pofff", 'b', 0, object_rows::SetInstanceUserColor},
    {39, "SetInstanceUserValue", "pof", 'b', 0, object_rows::SetInstanceUserValue},
    {40, "SetInstanceAlpha", "pof", 'b', 0, object_rows::SetInstanceAlpha},
    {41, "GetInstanceAlpha", "poF", 'b', 0, object_rows::GetInstanceAlpha},
    {42, "SetInstanceMeshValue", "pof", 'b', 0, object_rows::SetInstanceMeshValue},
    {43, "GetInstanceMeshValue", "poF", 'b', 0, object_rows::GetInstanceMeshValue},
    {44, "Reserved44", "", 'i', 1, Answered},
    {45, "Reserved45", "", 'i', 1, Answered},
    {46, "SetInstanceVisible", "pob", 'b', 0, object_rows::SetInstanceVisible},
    {47, "SetInstanceDrawShadow", "pob", 'b', 0, object_rows::SetInstanceDrawShadow},
    {48, "Reserved48", "", 'i', 1, Answered},
    {49, "SetInstanceMakeShadow", "pob", 'b', 0, object_rows::SetInstanceMakeShadow},
    {50, "SetInstanceDrawFlag", "pob", 'b', 0, object_rows::SetInstanceDrawFlag},
    {51, "IsInstanceVisible", "po", 'b', 0, object_rows::IsInstanceVisible},
    {52, "IsInstanceDrawShadow", "po", 'b', 0, object_rows::IsInstanceDrawShadow},
    {53, "Reserved53", "", 'i', 0, Answered},
    {54, "IsInstanceMakeShadow", "po", 'b', 0, object_rows::IsInstanceMakeShadow},
    {55, "GetInstanceDrawFlag", "po", 'b', 0, object_rows::GetInstanceDrawFlag},
    {56, "SetInstanceLineFlag", "poii", 'b', 0, object_rows::SetInstanceLineFlag},
    {57, "GetInstanceLineFlag", "poiI", 'b', 0, object_rows::GetInstanceLineFlag},
    {58, "LoadInstanceMotion", "pos", 'b', 0, motion_rows::LoadInstanceMotion},
    {59, "ExistInstanceMotion", "pos", 'b', 0, motion_rows::ExistInstanceMotion},
    {60, "GetMotionState", "po", 'i', 0, motion_rows::GetMotionState},
    {61, "GetMotionFrame", "po", 'f', 0, motion_rows::GetMotionFrame},
    {62, "SetMotionState", "poi", 'b', 0, motion_rows::SetMotionState},
    {63, "SetMotionFrame", "pof", 'b', 0, motion_rows::SetMotionFrame},
    {64, "SetMotionFrameRange", "poff", 'b', 0, motion_rows::SetMotionFrameRange},
    {65, "SetMotionLoopFrameRange", "poff", 'b', 0, motion_rows::SetMotionLoopFrameRange},
    {66, "LoadInstanceNextMotion", "pos", 'b', 0, motion_rows::LoadInstanceNextMotion},
    {67, "SetNextMotionState", "poi", 'b', 0, motion_rows::SetNextMotionState},
    {68, "SetNextMotionFrame", "pof", 'b', 0, motion_rows::SetNextMotionFrame},
    {69, "SetNextMotionFrameRange", "poff", 'b', 0, motion_rows::SetNextMotionFrameRange},
    {70, "SetNextMotionLoopFrameRange", "poff", 'b', 0, motion_rows::SetNextMotionLoopFrameRange},
    {71, "SetMotionBlendRate", "pof", 'b', 0, motion_rows::SetMotionBlendRate},
    {72, "SetMotionBlend", "pob", 'b', 0, motion_rows::SetMotionBlend},
    {73, "IsMotionBlend", "po", 'b', 0, motion_rows::IsMotionBlend},
    {74, "GetInstanceUserFlag1", "po", 'b', 0, object_rows::GetInstanceUserFlag1},
    {75, "SetInstanceUserFlag1", "pob", 'b', 0, object_rows::SetInstanceUserFlag1},
    {76, "SwapMotion", "po", 'b', 0, motion_rows::SwapMotion},
    {77, "FreeNextMotion", "po", 'b', 0, motion_rows::FreeNextMotion},
    {78, "GetNumofMaterial", "po", 'i', 0, model_rows::GetNumofMaterial},
    {79, "GetPolyDataEntryName", "poiS", 'b', 0, model_rows::GetPolyDataEntryName},
    {80, "Reserved80", "po", 'f', 0, Answered},
    {81, "Reserved81", "po", 'b', 0, Answered},
    {82, "Reserved82", "po", 'b', 0, Answered},
    {83, "Reserved83", "", 'i', 1, Answered},
    {84, "Reserved84", "", 'i', 1, Answered},
    {85, "Reserved85", "", 'i', 1, Answered},
    {86, "Reserved86", "", 'f', 0, Answered},
    {87, "Reserved87", "", 'f', 0, Answered},
    {88, "Reserved88", "", 'f', 0, Answered},
    {89, "Reserved89", "", 'f', 0, Answered},
    {90, "Reserved90", "", 'f', 0, Answered},
    {91, "Reserved91", "", 'i', 1, Answered},
    {92, "Reserved92", "", 'i', 1, Answered},
    {93, "Reserved93", "", 'i', 1, Answered},
    {94, "Reserved94", "", 'i', 1, Answered},
    {95, "Reserved95", "", 'i', 1, Answered},
    {96, "Reserved96", "", 'i', 1, Answered},
    {97, "Reserved97", "", 'i', 1, Answered},
    {98, "Reserved98", "", 'i', 1, Answered},
    {99, "SetInstanceLink", "poii", 'b', 0, object_rows::SetInstanceLink},
    {100, "GetInstanceLink", "poi", 'i', -1, object_rows::GetInstanceLink},
    {101, "GetInstanceFrameRate", "po", 'f', 0, motion_rows::GetInstanceFrameRate},
    {102, "SetInstanceFrameRate", "pof", 'b', 0, motion_rows::SetInstanceFrameRate},
    {103, "GetNumofBone", "po", 'i', 0, model_rows::GetNumofBone},
    {104, "GetBoneName", "poiS", 'b', 0, model_rows::GetBoneName},
    {105, "GetBoneParent", "poiI", 'b', 0, model_rows::GetBoneParent},
    {106, "GetMotionBoneIndex", "pos", 'i', -1, motion_rows::GetMotionBoneIndex},
    {107, "TransformByBone", "poifffFFF", 'b', 0, model_rows::TransformByBone},
    {108, "SaveBoneFile", "po", 'b', 0, skeleton_rows::SaveBoneFile},
    {109, "IsBoneDynamic", "poi", 'b', 0, skeleton_rows::IsBoneDynamic},
    {110, "SetBoneDynamic", "poib", 'b', 0, skeleton_rows::SetBoneDynamic},
    {111, "GetBoneRotation", "poiFFF", 'b', 0, skeleton_rows::GetBoneRotation},
    {112, "GetBoneAngleMin", "poiFFF", 'b', 0, skeleton_rows::GetBoneAngleMin},
    {113, "GetBoneAngleMax", "poiFFF", 'b', 0, skeleton_rows::GetBoneAngleMax},
    {114, "SetBoneAngleMin", "poifff", 'b', 0, skeleton_rows::SetBoneAngleMin},
    {115, "SetBoneAngleMax", "poifff", 'b', 0, skeleton_rows::SetBoneAngleMax},
    {116, "SetBoneMass", "poif", 'b', 0, skeleton_rows::SetBoneMass},
    {117, "SetBoneDamping", "poif", 'b', 0, skeleton_rows::SetBoneDamping},
    {118, "SetBoneCollisionFactor", "poif", 'b', 0, skeleton_rows::SetBoneCollisionFactor},
    {119, "GetBoneMass", "poi", 'f', 0, skeleton_rows::GetBoneMass},
    {120, "GetBoneDamping", "poi", 'f', 0, skeleton_rows::GetBoneDamping},
    {121, "GetBoneCollisionFactor", "poi", 'f', 0, skeleton_rows::GetBoneCollisionFactor},
    {122, "GetNumofCollisionShape", "po", 'i', 0, skeleton_rows::GetNumofCollisionShape},
    {123, "GetCollisionShapeType", "poi", 'i', -1, skeleton_rows::GetCollisionShapeType},
    {124, "GetCollisionShapePointP", "poiFFF", 'b', 0, skeleton_rows::GetCollisionShapePointP},
    {125, "GetCollisionShapePointQ", "poiFFF", 'b', 0, skeleton_rows::GetCollisionShapePointQ},
    {126, "GetCollisionShapeRadius", "poi", 'f', 0, skeleton_rows::GetCollisionShapeRadius},
    {127, "GetCollisionShapeBone", "poi", 'i', -1, skeleton_rows::GetCollisionShapeBone},
    {128, "SetCollisionShapeType", "poii", 'b', 0, skeleton_rows::SetCollisionShapeType},
    {129, "SetCollisionShapePointP", "poifff", 'b', 0, skeleton_rows::SetCollisionShapePointP},
    {130, "SetCollisionShapePointQ", "poifff", 'b', 0, skeleton_rows::SetCollisionShapePointQ},
    {131, "SetCollisionShapeRadius", "poif", 'b', 0, skeleton_rows::SetCollisionShapeRadius},
    {132, "SetCollisionShapeBone", "poii", 'b', 0, skeleton_rows::SetCollisionShapeBone},
    {133, "AddCollisionShape", "po", 'b', 0, skeleton_rows::AddCollisionShape},
    {134, "RemoveCollisionShape", "poi", 'b', 0, skeleton_rows::RemoveCollisionShape},
    {135, "GetNumofFace", "po", 'i', 0, model_rows::GetNumofFace},
    {136, "GetNumofVertex", "po", 'i', 0, model_rows::GetNumofVertex},
    {137, "GetNumofNormal", "po", 'i', 0, model_rows::GetNumofNormal},
    {138, "GetNumofMesh", "po", 'i', 0, model_rows::GetNumofMesh},
    {139, "GetMeshName", "poiS", 'b', 0, model_rows::GetMeshName},
    {140, "GetMeshMaterial", "poi", 'i', -1, model_rows::GetMeshMaterial},
    {141, "GetMeshSubMaterial", "poi", 'i', -1, model_rows::GetMeshSubMaterial},
    {142, "GetNumofMeshFace", "poi", 'i', 0, model_rows::GetNumofMeshFace},
    {143, "IsMeshAlpha", "poi", 'b', 0, model_rows::IsMeshAlpha},
    {144, "GetTextureMemorySize", "po", 'i', 0, model_rows::GetTextureMemorySize},
    {145, "GetStatisticsText", "poS", 'v', 0, model_rows::GetStatisticsText},
    {146, "GetMaterialStatisticsText", "poS", 'v', 0, model_rows::GetMaterialStatisticsText},
    {147, "GetPolyDataHeight", "poffF", 'b', 0, model_rows::GetPolyDataHeight},
    {148, "ClearDebugLine", "po", 'b', 0, debug_line_rows::ClearDebugLine},
    {149, "AddDebugLine", "pofffifffi", 'b', 0, debug_line_rows::AddDebugLine},
    {150, "Reserved150", "", 'f', 0, Answered},
    {151, "Reserved151", "", 'i', 0, Answered},
    {152, "GetInstanceBuildParam", "po", 'f', 0, object_rows::GetInstanceBuildParam},
    {153, "SetInstanceBuildParam", "pof", 'b', 0, object_rows::SetInstanceBuildParam},
    {154, "SetInstanceMotionParam", "pof", 'b', 0, object_rows::SetInstanceMotionParam},
    {155, "GetInstanceMotionParam", "po", 'f', 0, object_rows::GetInstanceMotionParam},
    {156, "Reserved156", "", 'i', 0, Answered},
    {157, "CopyLightParamToInstance", "po", 'b', 0, setting_rows::CopyLightParamToInstance},
    {158, "CopyLightParamFromInstance", "po", 'b', 0, setting_rows::CopyLightParamFromInstance},
    {159, "SetInstanceUseSpeed", "pob", 'b', 0, object_rows::SetInstanceUseSpeed},
    {160, "IsInstanceUseSpeed", "po", 'b', 0, object_rows::IsInstanceUseSpeed},
    {161, "GetInstanceUserFlag2", "po", 'b', 0, object_rows::GetInstanceUserFlag2},
    {162, "SetInstanceUserFlag2", "pob", 'b', 0, object_rows::SetInstanceUserFlag2},
    {163, "MakeBoneDebugLine", "pooii", 'b', 0, debug_line_rows::MakeBoneDebugLine},
    {164, "MakeCollisionShapeDebugLine", "pooii", 'b', 0, debug_line_rows::MakeCollisionShapeDebugLine},
    {165, "SaveParticleEffect", "po", 'b', 0, object_rows::SaveParticleEffect},
    {166, "GetParticleEffectFrameRange", "poII", 'b', 0, object_rows::GetParticleEffectFrameRange},
    {167, "SetCameraPos", "pfff", 'b', 0, camera_rows::SetCameraPos},
    {168, "SetCameraAngleY", "pf", 'b', 0, camera_rows::SetCameraAngleY},
    {169, "SetCameraAngleX", "pf", 'b', 0, camera_rows::SetCameraAngleX},
    {170, "IsValidPlugin", "p", 'b', 0, PluginExists},
    {171, "GetCameraPos", "pFFF", 'b', 0, camera_rows::GetCameraPos},
    {172, "GetCameraAngleY", "pF", 'b', 0, camera_rows::GetCameraAngleY},
    {173, "GetCameraAngleX", "pF", 'b', 0, camera_rows::GetCameraAngleX},
    {174, "GetCameraReserved", "pI", 'b', 0, camera_rows::GetCameraReserved},
    {175, "GetCameraAxisX", "pFFF", 'b', 0, camera_rows::GetCameraAxisX},
    {176, "GetCameraAxisY", "pFFF", 'b', 0, camera_rows::GetCameraAxisY},
    {177, "GetCameraAxisZ", "pFFF", 'b', 0, camera_rows::GetCameraAxisZ},
    {178, "SetDepthOfField", "pb", 'b', 0, setting_rows::Set<&SceneSettings::depthOfField>},
    {179, "SetDepthOfFieldFocus", "pf", 'b', 0, setting_rows::Set<&SceneSettings::focusDistance>},
    {180, "SetDepthOfFieldFNumber", "pf", 'b', 0, setting_rows::Set<&SceneSettings::fNumber>},
    {181, "SetDepthOfFieldFocalLength", "pf", 'b', 0, setting_rows::Set<&SceneSettings::focalLength>},
    {182, "IsDepthOfField", "pI", 'b', 0, setting_rows::IsDepthOfField},
    {183, "GetDepthOfFieldFocus", "pF", 'b', 0, setting_rows::GetInto<&SceneSettings::focusDistance>},
    {184, "GetDepthOfFieldFNumber", "pF", 'b', 0, setting_rows::GetInto<&SceneSettings::fNumber>},
    {185, "GetDepthOfFieldFocalLength", "pF", 'b', 0, setting_rows::GetInto<&SceneSettings::focalLength>},
    {186, "SetShadowLightDir", "pfff", 'b', 0, setting_rows::SetVector<&SceneSettings::shadowLightDirection>},
    {187, "GetShadowLightDir", "pFFF", 'b', 0, setting_rows::GetShadowLightDir},
    {188, "SetSceneFactor", "pf", 'b', 0, setting_rows::Set<&SceneSettings::sceneFactor>},
    {189, "GetSceneFactor", "p", 'f', 0, setting_rows::Get<&SceneSettings::sceneFactor>},
    {190, "GetShadowSplitValueA", "pi", 'f', 0, setting_rows::GetListValue<&SceneSettings::splitValues1>},
    {191, "GetShadowSplitValueB", "pi", 'f', 0, setting_rows::GetListValue<&SceneSettings::splitValues2>},
    {192, "GetShadowMapSizeLevel", "p", 'i', 0, setting_rows::Get<&SceneSettings::shadowMapLevel>},
    {193, "GetShadowSplitDepth", "pi", 'f', 0, setting_rows::GetShadowSplitDepth},
    {194, "SetShadowFitting", "pi", 'b', 0, setting_rows::Set<&SceneSettings::shadowFitting>},
    {195, "SetSceneVector1", "pfff", 'b', 0, setting_rows::SetVector<&SceneSettings::sceneVector1>},
    {196, "SetShadowLightDir2", "pfff", 'b', 0, setting_rows::SetVector<&SceneSettings::shadowLightDirection>},
    {197, "SetSceneVectorPair", "pffffff", 'b', 0, setting_rows::SetSceneVectorPair},
    {198, "SetShadowSplitValueA", "pif", 'b', 0, setting_rows::SetListValueLenient<&SceneSettings::splitValues1>},
    {199, "SetSceneValue1", "pf", 'b', 0, setting_rows::Set<&SceneSettings::sceneValue1>},
    {200, "SetShadowBias", "pf", 'b', 0, setting_rows::Set<&SceneSettings::shadowBias>},
    {201, "SetShadowSplitValueB", "pif", 'b', 0, setting_rows::SetListValueLenient<&SceneSettings::splitValues2>},
    {202, "SetShadowMapSizeLevel", "pi", 'b', 0, setting_rows::Set<&SceneSettings::shadowMapLevel>},
    {203, "SetShadowSplitDepth", "pif", 'b', 0, setting_rows::SetListValue<&SceneSettings::splitDepths>},
    {204, "SetFogValue", "pi", 'b', 0, setting_rows::Set<&SceneSettings::fogValue>},
    {205, "SetSceneValue2", "pf", 'b', 0, setting_rows::Set<&SceneSettings::sceneValue2>},
    {206, "SetSceneValue3", "pf", 'b', 0, setting_rows::Set<&SceneSettings::sceneValue3>},
    {207, "SetSceneColor", "pfff", 'b', 0, setting_rows::SetSceneColor},
    {208, "GetFogValue", "p", 'i', 0, setting_rows::Get<&SceneSettings::fogValue>},
    {209, "GetSceneValue2", "p", 'f', 0, setting_rows::Get<&SceneSettings::sceneValue2>},
    {210, "GetSceneValue3", "p", 'f', 0, setting_rows::Get<&SceneSettings::sceneValue3>},
    {211, "GetSceneColor", "pFFF", 'v', 0, setting_rows::GetSceneColor},
    {212, "SetSoftFogEdgeWidth", "pf", 'b', 0, setting_rows::Set<&SceneSettings::softFogEdgeWidth>},
    {213, "GetSoftFogEdgeWidth", "p", 'f', 0, setting_rows::Get<&SceneSettings::softFogEdgeWidth>},
    {214, "SetSceneFloat1", "pf", 'b', 0, setting_rows::Set<&SceneSettings::sceneFloat1>},
    {215, "GetSceneFloat1", "p", 'f', 0, setting_rows::Get<&SceneSettings::sceneFloat1>},
    {216, "SetSceneFloat2", "pf", 'b', 0, setting_rows::Set<&SceneSettings::sceneFloat2>},
    {217, "GetSceneFloat2", "p", 'f', 0, setting_rows::Get<&SceneSettings::sceneFloat2>},
    {218, "SetSceneFloatPairs", "pfff", 'b', 0, setting_rows::SetSceneFloatPairs},
    {219, "GetSceneFloatPairs", "pFFF", 'b', 0, setting_rows::GetSceneFloatPairs},
    {220, "Reserved220", "", 'i', 1, Answered},
    {221, "Reserved221", "", 'i', 1, Answered},
    {222, "SetViewport", "piiii", 'b', 0, camera_rows::SetViewport},
    {223, "SetProjection", "pfffff", 'b', 0, camera_rows::SetProjection},
    {224, "Reserved224", "", 'f', 0, Answered},
    {225, "Reserved225", "", 'i', 1, Answered},
    {226, "SetDrawMode", "pi", 'b', 0, SetDrawMode},
    {227, "GetDrawMode", "p", 'i', -1, GetDrawMode},
    {228, "SetRenderOption", "pii", 'b', 0, setting_rows::SetRenderOption},
    {229, "GetRenderOption", "pi", 'i', 0, setting_rows::GetRenderOption},
    {230, "SetShadowMode", "pi", 'b', 0, setting_rows::Set<&SceneSettings::shadowMode>},
    {231, "SetBumpMode", "pi", 'b', 0, setting_rows::Set<&SceneSettings::bumpMode>},
    {232, "SetSceneSwitch1", "pi", 'b', 0, setting_rows::Set<&SceneSettings::sceneSwitch1>},
    {233, "SetFog", "pi", 'b', 0, setting_rows::Set<&SceneSettings::fogSwitch>},
    {234, "SetSpecularValue", "pi", 'b', 0, setting_rows::Set<&SceneSettings::specularValue>},
    {235, "SetLightMapValue", "pi", 'b', 0, setting_rows::Set<&SceneSettings::lightMapValue>},
    {236, "SetSoftFogEdgeValue", "pi", 'b', 0, setting_rows::Set<&SceneSettings::softFogEdgeValue>},
    {237, "SetSSAOStrength", "pi", 'b', 0, setting_rows::Set<&SceneSettings::ssaoStrength>},
    {238, "Reserved238", "", 'i', 1, Answered},
    {239, "SetSceneSwitch4", "pi", 'b', 0, setting_rows::Set<&SceneSettings::sceneSwitch4>},
    {240, "GetShadowMode", "p", 'i', -1, setting_rows::Get<&SceneSettings::shadowMode, -1>},
    {241, "GetBumpMode", "p", 'i', -1, setting_rows::Get<&SceneSettings::bumpMode, -1>},
    {242, "GetSceneSwitch1", "p", 'i', 0, setting_rows::Get<&SceneSettings::sceneSwitch1>},
    {243, "GetFog", "p", 'i', 0, setting_rows::Get<&SceneSettings::fogSwitch>},
    {244, "GetSpecularValue", "p", 'i', 0, setting_rows::Get<&SceneSettings::specularValue>},
    {245, "GetLightMapValue", "p", 'i', 0, setting_rows::Get<&SceneSettings::lightMapValue>},
    {246, "GetSoftFogEdgeValue", "p", 'i', 0, setting_rows::Get<&SceneSettings::softFogEdgeValue>},
    {247, "GetSSAOStrength", "p", 'i', 0, setting_rows::Get<&SceneSettings::ssaoStrength>},
    {248, "Reserved248", "", 'i', 0, Answered},
    {249, "GetSceneSwitch4", "p", 'i', 0, setting_rows::Get<&SceneSettings::sceneSwitch4>},
    {250, "SetDebugMode", "pii", 'b', 0, setting_rows::SetListValue<&SceneSettings::debugSettings>},
    {251, "GetDebugMode", "pi", 'i', 0, setting_rows::GetListValue<&SceneSettings::debugSettings>},
    {252, "GetTextureReduction", "p", 'i', 0, setting_rows::Get<&SceneSettings::textureReduction>},
    {253, "GetSceneCount", "p", 'i', -1, setting_rows::Get<&SceneSettings::sceneCountValue, -1>},
    {254, "SetTextureReduction", "pi", 'b', 0, setting_rows::Set<&SceneSettings::textureReduction>},
    {255, "SetSceneCount", "pi", 'b', 0, setting_rows::Set<&SceneSettings::sceneCountValue>},
    {256, "Reserved256", "", 'i', 1, Answered},
    {257, "Reserved257", "", 'i', 1, Answered},
    {258, "Reserved258", "", 'i', 1, Answered},
    {259, "Reserved259", "", 'i', 1, Answered},
    {260, "GetSceneSwitch2", "p", 'i', 0, setting_rows::Get<&SceneSettings::sceneSwitch2>},
    {261, "SetSceneSwitch2", "pi", 'b', 0, setting_rows::Set<&SceneSettings::sceneSwitch2>},
    {262, "GetSceneSwitch3", "p", 'i', 0, setting_rows::Get<&SceneSettings::sceneSwitch3>},
    {263, "SetSceneSwitch3", "pi", 'b', 0, setting_rows::Set<&SceneSettings::sceneSwitch3>},
    {264, "Reserved264", "", 'f', 0, Answered},
    {265, "Reserved265", "", 'f', 0, Answered},
    {266, "Reserved266", "", 'f', 0, Answered},
    {267, "Reserved267", "", 'i', 1, Answered},
    {268, "Reserved268", "", 'i', 1, Answered},
    {269, "Reserved269", "", 'i', 1, Answered},
    {270, "GetBackCGName", "piS", 'b', 0, camera_rows::GetBackCGName},
    {271, "GetBackCGNum", "pi", 'i', -1, camera_rows::GetBackCGNum},
    {272, "GetBackCGAlpha", "pi", 'f', 0, camera_rows::GetBackCGAlpha},
    {273, "GetBackCGPosX", "pi", 'f', 0, camera_rows::GetBackCGPosX},
    {274, "GetBackCGPosY", "pi", 'f', 0, camera_rows::GetBackCGPosY},
    {275, "GetBackCGSize", "pi", 'f', 0, camera_rows::GetBackCGSize},
    {276, "GetBackCGScroll", "pi", 'f', 0, camera_rows::GetBackCGScroll},
    {277, "IsBackCGVisible", "pi", 'b', 0, camera_rows::IsBackCGVisible},
    {278, "SetBackCGName", "pis", 'b', 0, camera_rows::SetBackCGName},
    {279, "SetBackCGNum", "pii", 'b', 0, camera_rows::SetBackCGNum},
    {280, "SetBackCGAlpha", "pif", 'b', 0, camera_rows::SetBackCGAlpha},
    {281, "SetBackCGPos", "piff", 'b', 0, camera_rows::SetBackCGPos},
    {282, "SetBackCGSize", "pif", 'b', 0, camera_rows::SetBackCGSize},
    {283, "SetBackCGScroll", "pif", 'b', 0, camera_rows::SetBackCGScroll},
    {284, "SetBackCGVisible", "pib", 'b', 0, camera_rows::SetBackCGVisible},
    {285, "GetSceneFourValue", "pi", 'f', 0, setting_rows::GetListValue<&SceneSettings::fourValues>},
    {286, "SetSceneFourValue", "pif", 'b', 0, setting_rows::SetListValue<&SceneSettings::fourValues>},
    {287, "GetSSAOParam", "pi", 'f', 0, setting_rows::GetListValue<&SceneSettings::ssaoValues>},
    {288, "SetSSAOParam", "pif", 'b', 0, setting_rows::SetListValueLenient<&SceneSettings::ssaoValues>},
    {289, "PickInstance", "poiiFFF", 'b', 0, model_rows::PickInstance},
    {290, "GetFloorHeight", "pffF", 'b', 0, model_rows::GetFloorHeight},
    {291, "ResolveMove", "pfffffffFFF", 'b', 0, model_rows::ResolveMove},
    {292, "PickFloor", "piiFFF", 'b', 0, model_rows::PickFloor},
    {293, "FindPath", "pffffff", 'b', 0, model_rows::FindPath},
    {294, "GetPathPoints", "pggg", 'b', 0, model_rows::GetPathPoints},
    {295, "GetSmoothedPathPoints", "pggg", 'b', 0, model_rows::GetSmoothedPathPoints},
    {296, "WorldToScreen", "pfffII", 'b', 0, model_rows::WorldToScreen},
    {297, "IsLoading", "p", 'b', 0, IsLoading},
    {298, "Reserved298", "", 'i', 1, Answered},
    {299, "Reserved299", "", 'i', 1, Answered},
    {300, "Reserved300", "", 'f', FailureFloat(1.0f), Answered},
    {301, "Reserved301", "", 'f', FailureFloat(1.0f), Answered},
    {302, "StringToFloat", "s", 'f', 0, ReadFloat},
    {303, "ResetLightParam", "p", 'b', 0, setting_rows::ResetLightParam},
    {304, "SetLightParam", "pif", 'b', 0, setting_rows::SetLightParam},
    {305, "GetLightParam", "pi", 'f', 0, setting_rows::GetLightParam},
    {306, "SetThreadLoading", "pb", 'b', 0, SetThreadLoading},
    {307, "GetThreadLoading", "p", 'b', 0, GetThreadLoading},
    {308, "ClearResourceCache", "p", 'b', 0, ClearResourceCache},
    {309, "Suspend", "p", 'b', 0, Suspend},
    {310, "IsSuspend", "p", 'b', 0, IsSuspend},
    {311, "Resume", "p", 'b', 0, Resume},
    {312, "GetColorHistogram", "pa", 'b', 0, debug_line_rows::GetColorHistogram},
    {313, "Reserved313", "", 'i', 0, Answered},
    {314, "GetNumofInstance", "p", 'i', 0, InstanceSlots},
};

// CallSealEngineFunction checks a number against kSealEngineFunctionCount and then indexes the
// table with it, so the two sizes have to agree. The last row is number 314, which makes 315 rows;
// adding a row means raising the constant as well.
static_assert(std::size(kFunctions) == kSealEngineFunctionCount);
// A lookup takes the row at the index equal to the number and does not compare the number stored
// in it. Were two rows swapped, scripts would silently run the wrong function, so the build stops
// instead. A number without a function still needs a row, which is what the reserved entries are
// for.
static_assert(RowsInNumberOrder<SealEngineFunction>(kFunctions), "the rows are looked up by number");

// Finds the first argument of one kind in a row's argument string: 'p' is at 0 in "poi", and "s"
// or an empty string gives -1. Being constexpr, it lets Serve decide during compilation whether a
// function needs the plug-in check at all.
constexpr int PositionOf(const char* arguments, char kind)
{
    for (int i = 0; arguments[i]; ++i)
        if (arguments[i] == kind)
            return i;
    // A negative answer cannot be mistaken for a position, since 0 is a valid one and in fact the
    // usual place of 'p'.
    return -1;
}

// A failed plug-in or instance check leaves the failure value as the answer
// and runs nothing.
template <std::size_t I>
bool Serve(const CLibraryArgs& args, std::intptr_t* result)
{
    constexpr const SealEngineFunction& row = kFunctions[I];
    // Written before any check, so that each early return below, and each handler that does
    // nothing, already has its answer in place. GetDrawMode on a missing scene thus answers -1,
    // GetInstanceScaleX answers 1.0 and Reserved6 answers 1. For a 'v' function the word is left
    // as the caller had it, so the caller must not read an answer from it.
    if constexpr (row.result != 'v')
        *result = FailureResultWord(row.result, row.failureWord);
    // Both globals are read once, so the checks and the handler work on the same pair for the
    // whole call, even if the handler leads to a change of target.
    ISealEngineTarget* target = g_target;
    CApp* app = g_app;
    // Stays null for a function without a plug-in argument and for a target that is not a CApp, so
    // a handler can count on a scene only when its row has a 'p' and the target is a CApp.
    CSealModel* scene = nullptr;
    constexpr int plugin = PositionOf(row.arguments, 'p');
    // Instance numbers are checked inside this block too, because they mean something only within
    // a scene. A row with an 'o' therefore has to have a 'p' as well; without one its instance
    // number would reach the handler unchecked.
    if constexpr (plugin >= 0) {
        // The position in the argument string doubles as the index of the argument. For "poi" the
        // plug-in number is argument 0, the instance 1 and the plain number 2.
        const std::int32_t p = args.Int(plugin);
        if (app) {
            // One lookup does two jobs: a null answer means that the number names no scene, and
            // otherwise the model found is passed on in the call, so the handler need not search
            // for it again.
            scene = functions::SceneModel(app, p);
            if (!scene)
                return true;
        } else if (!target || !PluginIsThere(*target, p)) {
            // Without a CApp there is no model to fetch, so the number is checked through the
            // target's own interface and scene stays null. A missing target ends here as well,
            // which makes *target valid in the loop below.
            return true;
        }
        // Each 'o' is checked, not just the first: MakeBoneDebugLine has "pooii", so arguments 1
        // and 2 must both name instances of scene p. Numbers marked 'i' pass through untested.
        // SetInstanceLink has "poii", so its last two numbers are for the handler to judge, even
        // where one of them stands for another instance.
        for (int k = 0; row.arguments[k]; ++k)
            if (row.arguments[k] == 'o' && !InstanceIsThere(*target, p, args.Int(k)))
                return true;
    }
    // From here on the numbers marked 'p' and 'o' are known to exist. The call carries the result
    // pointer too, through which a handler's Return replaces the failure value.
    CSealCall call(target, args, result, app, scene);
    // A handler that never calls Return leaves the failure value as the answer, which is how the
    // reserved rows give their constants.
    row.handler(call);
    // True here means that the function was dispatched, not that it succeeded. A refused plug-in
    // number gives true as well, and the script learns of the failure from the result word alone.
    return true;
}

// Expands the indexes 0 to 314 into one library row each, with the matching Serve instance as its
// handler. A plain loop could not do this, because Serve needs its index as a compile-time
// constant.
template <std::size_t... I>
constexpr std::array<LibraryFunction, sizeof...(I)> MakeRows(std::index_sequence<I...>)
{
    // The word count is worked out from the same argument string that Serve walks through, so it
    // cannot disagree with the checks. CallSealEngineFunction uses it to tell whether a null
    // argument pointer is acceptable.
    return {LibraryFunction{kFunctions[I].number, kFunctions[I].name, ArgumentWordCount(kFunctions[I].arguments),
                            &Serve<I>}...};
}

// A constant of its own and not a temporary, since it is used in two places: the library object
// below and the direct lookup in CallSealEngineFunction. Row n here matches row n of kFunctions.
constexpr auto kRows = MakeRows(std::make_index_sequence<std::size(kFunctions)>{});

} // namespace

const ScriptLibrary kSealEngineLibrary{"SealEngine", kRows};

// The one step from a plug-in number to a scene's model, used by Serve for each function with a
// 'p' argument when the target is a CApp. The model belongs to the scene's engine, so the pointer
// is good only while that scene exists and should not be kept from one call to the next.
CSealModel* functions::SceneModel(CApp* app, int plugin)
{
    // A null component counts as having no scenes, so callers need not test for it first.
    CPlugin* p = app ? app->FindPlugin(plugin) : nullptr;
    return p ? &p->Engine().Model() : nullptr;
}

// Takes no ownership, and null is allowed: it ends the service, after which functions with a
// plug-in argument answer their failure values. Both pointers change here together and without a
// lock, so the target is to be set while no call is being served.
void SetSealEngineTarget(ISealEngineTarget* target)
{
    g_target = target;
    // The cast gives null for a null target and for any target that is not a CApp. In the second
    // case the plug-in and instance checks still work through the interface, while the scene
    // functions find no component. Casting here, once for each change of target, keeps the cost
    // out of the calls.
    g_app = dynamic_cast<CApp*>(target);
}

ISealEngineTarget* SealEngineTarget() { return g_target; }

// The span looks into the static table, so it stays valid for the whole run and nothing is copied.
// The reserved rows are in it too.
std::span<const SealEngineFunction> SealEngineFunctions() { return kFunctions; }

// Answers false only when the call could not be dispatched: an unknown number, no place for the
// result, or missing arguments. In those cases nothing has run and the result word is untouched.
// The number is unsigned, so a -1 converted by the caller becomes a huge value and fails the same
// test as 315, while 314 is the last one accepted.
bool CallSealEngineFunction(std::uint32_t number, std::intptr_t* args, std::intptr_t* result)
{
    // The table is dense: the number is the row's index.
    if (number >= std::uint32_t(kSealEngineFunctionCount) || !result)
        return false;
    const LibraryFunction& row = kRows[number];
    // A null argument pointer is fine for functions that take none, such as NewPlugin or
    // GetNumofPlugin. For the others it is refused here, because Serve reads the plug-in number
    // without a test of its own.
    if (row.argumentWords > 0 && !args)
        return false;
    // The row's handler is a Serve instance, which answers true on each of its paths, so past this
    // point the call counts as dispatched.
    return row.handler(CLibraryArgs(args), result);
}

std::string SealEngineDeclaration()
{
    // Made from the same table that the calls are served from, so a changed name or argument
    // string shows up in the declaration without a second place to edit.
    return LibraryDeclaration<SealEngineFunction>("SealEngine", kFunctions, "SealEngineUnserved");
}

} // namespace sealengine
