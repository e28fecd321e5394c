/*
 * Lets scripts read and change a scene's settings and light parameters. A handler in setting_rows
 * takes the scene from the call and its own arguments from word 1 on, then passes them to the
 * function of the same or similar name in functions, which does the checking and the work. Failure
 * comes back as false, or as 0 from getters that return the value itself, so such a 0 can also be
 * a real value.
 */
#include "engine3d/core/setting_rows.h"

#include "engine3d/core/object_rows.h"
#include "engine3d/model/light_param_list.h"
#include "engine3d/scene/instance.h"

namespace sealengine {
namespace functions {

// The result says whether the variable was written, not whether the effect is on: with the setting
// off, *on becomes 0 and the call still returns true.
bool IsDepthOfField(CSealModel* scene, std::int32_t* on)
{
    if (!scene || !on)
        return false;
    *on = scene->settings.depthOfField ? 1 : 0;
    return true;
}

namespace {

// False, writing nothing, when a variable is missing.
bool WriteThree(const float* from, float* x, float* y, float* z)
{
    if (!x || !y || !z)
        return false;
    *x = from[0];
    *y = from[1];
    *z = from[2];
    return true;
}

} // namespace

bool GetShadowLightDir(CSealModel* scene, float* x, float* y, float* z)
{
    if (!scene)
        return false;
    // WriteThree reads three consecutive floats, so the components are first laid out in an array.
    const math::Vector3& d = scene->settings.shadowLightDirection;
    const float v[3] = {d.x, d.y, d.z};
    return WriteThree(v, x, y, z);
}

bool SetSceneVectorPair(CSealModel* scene, const math::Vector3& second, const math::Vector3& third)
{
    if (!scene)
        return false;
    scene->settings.sceneVector2 = second;
    scene->settings.sceneVector3 = third;
    return true;
}

// Clamps the index to the list instead of failing: with three depths, -1 gives the first and 3
// gives the third. Only a null scene or an empty list gives 0.
float GetShadowSplitDepth(CSealModel* scene, int index)
{
    if (!scene)
        return 0.0f;
    const std::vector<float>& depths = scene->settings.splitDepths;
    // A loaded scene may bring an empty list: nothing to clamp to.
    if (depths.empty())
        return 0.0f;
    if (index < 0)
        return depths.front();
    // Negative indexes have already returned, so the cast to an unsigned size cannot turn one into
    // a huge number.
    if (std::size_t(index) >= depths.size())
        return depths.back();
    return depths[std::size_t(index)];
}

namespace {

// A four-float setting set from three values and a fixed fourth, and read
// back as three.
template <auto member>
bool SetThreeOfFour(CSealModel* scene, float x, float y, float z, float fourth)
{
    return SetSetting<member>(scene, {x, y, z, fourth});
}

// The setting is chosen at compile time by its member pointer. The null test comes first because
// the settings are reached through the scene. The fourth float is not reported to the caller.
template <auto member>
bool GetThreeOfFour(CSealModel* scene, float* x, float* y, float* z)
{
    return scene && WriteThree((scene->settings.*member).data(), x, y, z);
}

} // namespace

bool SetSceneColor(CSealModel* scene, float r, float g, float b)
{
    // The fourth float is always stored as 1, whatever it held before; GetSceneColor does not show
    // it.
    return SetThreeOfFour<&SceneSettings::sceneColor>(scene, r, g, b, 1.0f);
}

bool GetSceneColor(CSealModel* scene, float* r, float* g, float* b)
{
    return GetThreeOfFour<&SceneSettings::sceneColor>(scene, r, g, b);
}

bool SetSceneFloatPairs(CSealModel* scene, float x, float y, float z)
{
    // Here the fourth float is stored as 0, unlike the 1 used for the scene color.
    return SetThreeOfFour<&SceneSettings::sceneFloatPairs>(scene, x, y, z, 0.0f);
}

bool GetSceneFloatPairs(CSealModel* scene, float* x, float* y, float* z)
{
    return GetThreeOfFour<&SceneSettings::sceneFloatPairs>(scene, x, y, z);
}

namespace {

// Shared by the setter and the getter so that both accept the same options, 0 to 2.
bool KnownRenderOption(int option) { return option >= 0 && option <= 2; }

} // namespace

// Only the option number is checked; n is stored as given, replacing an earlier value.
bool SetRenderOption(CSealModel* scene, int option, int n)
{
    if (!scene || !KnownRenderOption(option))
        return false;
    scene->settings.renderOptions[option] = n;
    return true;
}

int GetRenderOption(CSealModel* scene, int option)
{
    if (!scene || !KnownRenderOption(option))
        return 0;
    const auto& options = scene->settings.renderOptions;
    // Looked up with find so that reading an option never adds an entry; one that was never set
    // reads as 0.
    const auto it = options.find(option);
    return it == options.end() ? 0 : it->second;
}

bool ResetLightParam(CSealModel* scene)
{
    if (!scene)
        return false;
    scene->LightParams().Reset();
    return true;
}

// Writes only to places the list already has and never grows it: with four values, index 3 is
// accepted and index 4 returns false.
bool SetLightParam(CSealModel* scene, int index, float value)
{
    if (!scene)
        return false;
    std::vector<float>& values = scene->LightParams().Values();
    if (index < 0 || std::size_t(index) >= values.size())
        return false;
    values[std::size_t(index)] = value;
    return true;
}

float GetLightParam(CSealModel* scene, int index)
{
    if (!scene)
        return 0.0f;
    const std::vector<float>& values = scene->LightParams().Values();
    // The sign is tested before the cast, and an index outside the list reads as 0, the same as a
    // stored 0.
    return index >= 0 && std::size_t(index) < values.size() ? values[std::size_t(index)] : 0.0f;
}

// A null object list gives false before any copying; otherwise the result is that of CopyFrom,
// called on the destination.
bool CopyLightParamsToObject(const CLightParamList& scene, CLightParamList* object)
{
    return object && object->CopyFrom(&scene);
}

bool CopyLightParamsFromObject(CLightParamList& scene, const CLightParamList* object)
{
    return object && scene.CopyFrom(object);
}

} // namespace functions

namespace setting_rows {

void IsDepthOfField(CSealCall& c) { c.Return(functions::IsDepthOfField(c.Scene(), c.args.IntRef(1))); }

void GetShadowLightDir(CSealCall& c)
{
    c.Return(functions::GetShadowLightDir(c.Scene(), c.args.FloatRef(1), c.args.FloatRef(2), c.args.FloatRef(3)));
}

void SetSceneVectorPair(CSealCall& c)
{
    // Words 1 to 3 form the second vector and words 4 to 6 the third.
    c.Return(functions::SetSceneVectorPair(c.Scene(), {c.Float(1), c.Float(2), c.Float(3)},
                                           {c.Float(4), c.Float(5), c.Float(6)}));
}

void GetShadowSplitDepth(CSealCall& c) { c.Return(functions::GetShadowSplitDepth(c.Scene(), c.Int(1))); }

void SetSceneColor(CSealCall& c) { c.Return(functions::SetSceneColor(c.Scene(), c.Float(1), c.Float(2), c.Float(3))); }

// Returns nothing to the script, so the result word keeps the value it had before the handler ran.
void GetSceneColor(CSealCall& c)
{
    functions::GetSceneColor(c.Scene(), c.args.FloatRef(1), c.args.FloatRef(2), c.args.FloatRef(3));
}

void SetSceneFloatPairs(CSealCall& c)
{
    c.Return(functions::SetSceneFloatPairs(c.Scene(), c.Float(1), c.Float(2), c.Float(3)));
}

void GetSceneFloatPairs(CSealCall& c)
{
    c.Return(functions::GetSceneFloatPairs(c.Scene(), c.args.FloatRef(1), c.args.FloatRef(2), c.args.FloatRef(3)));
}

void SetRenderOption(CSealCall& c) { c.Return(functions::SetRenderOption(c.Scene(), c.Int(1), c.Int(2))); }

void GetRenderOption(CSealCall& c) { c.Return(functions::GetRenderOption(c.Scene(), c.Int(1))); }

void ResetLightParam(CSealCall& c) { c.Return(functions::ResetLightParam(c.Scene())); }

void SetLightParam(CSealCall& c) { c.Return(functions::SetLightParam(c.Scene(), c.Int(1), c.Float(2))); }

void GetLightParam(CSealCall& c) { c.Return(functions::GetLightParam(c.Scene(), c.Int(1))); }

// The object's list must be created before it is fetched as the destination. If there is no object
// or creation fails, Return is not reached and the row's failure value stands.
void CopyLightParamToInstance(CSealCall& c)
{
    CInstance* object = functions::CallObject(c);
    if (object && object->CreateLightParams())
        c.Return(functions::CopyLightParamsToObject(c.Scene()->LightParams(), object->GetLightParams()));
}

// A load the script just asked for may still be on the worker: the copy
// waits for it, as the copy the other way does when it creates the list.
void CopyLightParamFromInstance(CSealCall& c)
{
    if (CInstance* object = functions::CallObject(c))
        c.Return(functions::CopyLightParamsFromObject(c.Scene()->LightParams(), object->LightParamsAfterLoad()));
}

} // namespace setting_rows
} // namespace sealengine
