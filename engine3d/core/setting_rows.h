#pragma once
// The script's functions on a scene's settings and light parameters, and the
// SealEngine library's rows that call them. A function works on the scene
// that its plug-in number names, found through the component (SceneModel, or
// the dispatcher's plug-in check for a row), and answers its failure value
// (false, 0, 0.0, or the value it is given) for no scene, changing nothing.
// Getters into script variables answer false and write nothing when a
// variable's address is null.
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine3d/core/seal_engine_library.h"
#include "engine3d/scene/seal_model.h"

namespace sealengine {

class CLightParamList;

namespace functions {

template <auto member>
using SettingType = std::remove_cvref_t<decltype(std::declval<SceneSettings&>().*member)>;

// One plain setting: stored as given, without range checks.
template <auto member>
bool SetSetting(CSealModel* scene, SettingType<member> value)
{
    if (!scene)
        return false;
    scene->settings.*member = value;
    return true;
}

template <auto member, int failure = 0>
SettingType<member> GetSetting(CSealModel* scene)
{
    return scene ? scene->settings.*member : SettingType<member>(failure);
}

// One plain setting into a script variable; false and the variable
// untouched for no scene or no variable.
template <auto member>
bool GetSettingInto(CSealModel* scene, SettingType<member>* out)
{
    if (!scene || !out)
        return false;
    *out = scene->settings.*member;
    return true;
}

template <auto member>
bool SetSettingVector(CSealModel* scene, float x, float y, float z)
{
    return SetSetting<member>(scene, math::Vector3{x, y, z});
}

// Element access of the settings' lists. An index outside the list reads as
// 0; a setter refuses it, or (the lenient lists) stores nothing and answers true.
enum class OutsideList { Refuse, Ignore };

template <auto member>
using ListElement = typename SettingType<member>::value_type;

template <auto member>
ListElement<member> GetListValue(CSealModel* scene, int index)
{
    if (!scene)
        return 0;
    const auto& list = scene->settings.*member;
    return index >= 0 && std::size_t(index) < list.size() ? list[std::size_t(index)] : 0;
}

template <auto member, OutsideList outside>
bool SetListValue(CSealModel* scene, int index, ListElement<member> value)
{
    if (!scene)
        return false;
    auto& list = scene->settings.*member;
    if (index < 0 || std::size_t(index) >= list.size())
        return outside == OutsideList::Ignore;
    list[std::size_t(index)] = value;
    return true;
}

bool IsDepthOfField(CSealModel* scene, std::int32_t* on);
bool GetShadowLightDir(CSealModel* scene, float* x, float* y, float* z);
bool SetSceneVectorPair(CSealModel* scene, const math::Vector3& second, const math::Vector3& third);
// The split depths clamp the index to the first and the last depth.
float GetShadowSplitDepth(CSealModel* scene, int index);
// Alpha 1.0.
bool SetSceneColor(CSealModel* scene, float r, float g, float b);
bool GetSceneColor(CSealModel* scene, float* r, float* g, float* b);
// The fourth value 0.0.
bool SetSceneFloatPairs(CSealModel* scene, float x, float y, float z);
bool GetSceneFloatPairs(CSealModel* scene, float* x, float* y, float* z);
// Options 0, 1 and 2 only; a missing or other option reads as 0.
bool SetRenderOption(CSealModel* scene, int option, int n);
int GetRenderOption(CSealModel* scene, int option);

bool ResetLightParam(CSealModel* scene);
bool SetLightParam(CSealModel* scene, int index, float value);
float GetLightParam(CSealModel* scene, int index);

// A scene object's light parameters and the scene's: the object's list
// (created by its owner when missing) takes the scene's values, or the
// scene's takes the object's. False for no object list or another length.
bool CopyLightParamsToObject(const CLightParamList& scene, CLightParamList* object);
bool CopyLightParamsFromObject(CLightParamList& scene, const CLightParamList* object);

} // namespace functions

// The library's rows for the functions above: each reads its argument words
// (P first) and writes the function's answer as the result word.
namespace setting_rows {

template <auto member>
void Set(CSealCall& c)
{
    c.Return(functions::SetSetting<member>(c.Scene(), c.args.As<functions::SettingType<member>>(1)));
}

template <auto member, int failure = 0>
void Get(CSealCall& c)
{
    c.Return(functions::GetSetting<member, failure>(c.Scene()));
}

template <auto member>
void GetInto(CSealCall& c)
{
    c.Return(functions::GetSettingInto<member>(c.Scene(), c.args.Ptr<functions::SettingType<member>>(1)));
}

template <auto member>
void SetVector(CSealCall& c)
{
    c.Return(functions::SetSettingVector<member>(c.Scene(), c.Float(1), c.Float(2), c.Float(3)));
}

template <auto member>
void GetListValue(CSealCall& c)
{
    c.Return(functions::GetListValue<member>(c.Scene(), c.Int(1)));
}

// False for an index outside the list.
template <auto member>
void SetListValue(CSealCall& c)
{
    c.Return(functions::SetListValue<member, functions::OutsideList::Refuse>(
        c.Scene(), c.Int(1), c.args.As<functions::ListElement<member>>(2)));
}

// An index outside the list stores nothing and answers true.
template <auto member>
void SetListValueLenient(CSealCall& c)
{
    c.Return(functions::SetListValue<member, functions::OutsideList::Ignore>(
        c.Scene(), c.Int(1), c.args.As<functions::ListElement<member>>(2)));
}

void IsDepthOfField(CSealCall& c);
void GetShadowLightDir(CSealCall& c);
void SetSceneVectorPair(CSealCall& c);
void GetShadowSplitDepth(CSealCall& c);
void SetSceneColor(CSealCall& c);
// No result: the result word stays as it was.
void GetSceneColor(CSealCall& c);
void SetSceneFloatPairs(CSealCall& c);
void GetSceneFloatPairs(CSealCall& c);
void SetRenderOption(CSealCall& c);
void GetRenderOption(CSealCall& c);
void ResetLightParam(CSealCall& c);
void SetLightParam(CSealCall& c);
void GetLightParam(CSealCall& c);
// Between the scene's light parameters and those of the object of argument 1.
void CopyLightParamToInstance(CSealCall& c);
void CopyLightParamFromInstance(CSealCall& c);

} // namespace setting_rows
} // namespace sealengine
