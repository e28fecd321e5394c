/*
 * Creates, releases, loads and edits scene objects for the script, mostly by copying a value
 * between a call argument and a CInstance member. Helpers built on pointers to members carry the
 * plain cases: store an argument, answer through the result word, or write into a reference. The
 * handlers written out in full check a list index, several references or a loading state first.
 * Each call looks its object up again through CallObject, so no object pointer is kept between
 * calls.
 */
#include "engine3d/core/object_rows.h"

#include <cstdint>
#include <utility>

#include "base/interfaces/string.h"
#include "engine3d/core/seal_engine_library.h"
#include "engine3d/model/particle_effect.h"
#include "engine3d/scene/instance.h"
#include "engine3d/scene/seal_model.h"

namespace sealengine {

// This lookup also serves the motion rows. The pointer belongs to the scene's list, so use it
// within the call and do not keep it across a ReleaseInstance.
CInstance* functions::CallObject(const CSealCall& c)
{
    CSealModel* scene = c.Scene();
    return scene ? scene->instances.Get(c.Int(1)) : nullptr;
}

namespace object_rows {
namespace {

CInstance* Object(const CSealCall& c) { return functions::CallObject(c); }

template <class Use>
void With(CSealCall& c, Use&& use)
{
    functions::WithObject(c, std::forward<Use>(use));
}

// A member answered through the result word.
template <auto member>
void Answer(CSealCall& c)
{
    // The type of the member decides what Return receives, so bool members such as visible and
    // float members such as buildParam share this template.
    if (CInstance* object = Object(c))
        c.Return(object->*member);
}

// A member stored from argument 2 as it comes.
template <auto member>
void StoreFloat(CSealCall& c)
{
    With(c, [&](CInstance& o) { o.*member = c.Float(2); });
}

// Separate from StoreFloat because the argument has to be read with c.Bool rather than c.Float.
template <auto member>
void StoreBool(CSealCall& c)
{
    With(c, [&](CInstance& o) { o.*member = c.Bool(2); });
}

// A float member written into the reference of argument 2.
template <auto member>
void WriteFloat(CSealCall& c)
{
    // The reference is tested outside With, because With answers true after running its callable,
    // and a missing reference must not count as success.
    float* out = c.args.FloatRef(2);
    if (out)
        With(c, [&](CInstance& o) { *out = o.*member; });
}

void StoreScale(CSealCall& c, float math::Vector3::*axis)
{
    With(c, [&](CInstance& o) { o.scale.*axis = c.Float(2); });
}

void AnswerScale(CSealCall& c, float math::Vector3::*axis)
{
    if (CInstance* object = Object(c))
        c.Return(object->scale.*axis);
}

// The script passes three components; the caller fixes the fourth. Arguments 0.5, 0.25, 1 become
// {0.5, 0.25, 1, 1} in mulColor and {0.5, 0.25, 1, 0} in addColor.
void StoreColor(CSealCall& c, CInstance::Color CInstance::*color, float alpha)
{
    With(c, [&](CInstance& o) { o.*color = {c.Float(2), c.Float(3), c.Float(4), alpha}; });
}

// The stored alpha is not handed back, which matches StoreColor taking only three components from
// the script.
void WriteColor(CSealCall& c, CInstance::Color CInstance::*color)
{
    float* r = c.args.FloatRef(2);
    float* g = c.args.FloatRef(3);
    float* b = c.args.FloatRef(4);
    if (r && g && b)
        With(c, [&](CInstance& o) { *r = (o.*color).r, *g = (o.*color).g, *b = (o.*color).b; });
}

// The flag number comes from the fixed calls below (0, 1 or 2), not from the script, so it is not
// range checked. A new caller must pass a number that drawFlags has.
void StoreDrawFlag(CSealCall& c, int flag)
{
    With(c, [&](CInstance& o) { o.drawFlags[std::size_t(flag)] = c.Bool(2); });
}

void AnswerDrawFlag(CSealCall& c, int flag)
{
    // The cast makes the answer a bool whatever element type drawFlags holds.
    if (CInstance* object = Object(c))
        c.Return(bool(object->drawFlags[std::size_t(flag)]));
}

// A list of 4 accepts 0 to 3 and refuses 4 and -1; an empty list refuses every index. Callers test
// this before indexing, since operator[] does no check of its own.
template <class T>
bool InList(const std::vector<T>& list, std::int32_t index)
{
    return index >= 0 && std::size_t(index) < list.size();
}

} // namespace

void NewInstance(CSealCall& c)
{
    // The scene's 2D detection map: to be handed over once scenes keep one.
    if (CSealModel* scene = c.Scene())
        c.Return(scene->NewInstance());
}

// A number outside the list or an empty slot answers true and changes nothing.
void ReleaseInstance(CSealCall& c)
{
    if (CSealModel* scene = c.Scene()) {
        scene->instances.ReleaseInstance(c.Int(1));
        c.Return(true);
        return;
    }
    // A target without scenes releases nothing; what it does not hold is
    // released all the same.
    const std::int32_t p = c.Int(0), i = c.Int(1);
    // With 4 slots, the numbers -1 and 4 and an empty slot 2 answer true, while a slot that holds
    // an object answers nothing. HasInstance is asked only for numbers inside the slot count.
    if (c.target && (i < 0 || i >= c.target->InstanceSlotCount(p) || !c.target->HasInstance(p, i)))
        c.Return(true);
}

void LoadInstance(CSealCall& c)
{
    if (CInstance* object = Object(c))
        c.Return(object->Load(c.Text(2)));
}

void SaveInstanceLightParam(CSealCall& c)
{
    if (CInstance* object = Object(c))
        c.Return(object->SaveLightParams(c.Text(2)));
}

void ExistInstanceResource(CSealCall& c)
{
    if (CInstance* object = Object(c))
        c.Return(object->ResourceExists(c.Text(2)));
}

void GetInstanceName(CSealCall& c)
{
    IString* out = c.args.Str(2);
    // With no string argument the object is not even looked up, and no answer is given.
    if (out)
        With(c, [&](CInstance& o) { out->Set(o.name.c_str()); });
}

// Another kind empties the object first; the same kind keeps what is loaded.
void SetInstanceType(CSealCall& c)
{
    With(c, [&](CInstance& o) {
        // This leaves only the lambda, so With still answers true when the kind is unchanged.
        if (o.kind == c.Int(2))
            return;
        // The new kind is stored after Clear, so nothing Clear does to the object can undo it.
        // Whatever was loaded has to be loaded again afterwards.
        o.Clear();
        o.kind = c.Int(2);
    });
}

void SetInstancePos(CSealCall& c)
{
    With(c, [&](CInstance& o) { o.SetPosition(c.Float(2), c.Float(3), c.Float(4)); });
}

void GetInstancePos(CSealCall& c)
{
    float* x = c.args.FloatRef(2);
    float* y = c.args.FloatRef(3);
    float* z = c.args.FloatRef(4);
    if (x && y && z)
        With(c, [&](CInstance& o) {
            // One copy of the position feeds all three references, so they come from the same
            // read.
            const CInstance::Position p = o.GetPosition();
            *x = p.x, *y = p.y, *z = p.z;
        });
}

void SetInstanceUserVector(CSealCall& c)
{
    With(c, [&](CInstance& o) { o.userVector = {c.Float(2), c.Float(3), c.Float(4)}; });
}

void SetInstanceAngleY(CSealCall& c) { StoreFloat<&CInstance::angleY>(c); }
void SetInstanceAngleX(CSealCall& c) { StoreFloat<&CInstance::angleX>(c); }
void SetInstanceAngleZ(CSealCall& c) { StoreFloat<&CInstance::angleZ>(c); }
// Angles come back through the reference in argument 2 and the result word only reports success.
// The scale getters below put the value itself in the result word.
void GetInstanceAngleY(CSealCall& c) { WriteFloat<&CInstance::angleY>(c); }
void GetInstanceAngleX(CSealCall& c) { WriteFloat<&CInstance::angleX>(c); }
void GetInstanceAngleZ(CSealCall& c) { WriteFloat<&CInstance::angleZ>(c); }

void GetInstanceScaleX(CSealCall& c) { AnswerScale(c, &math::Vector3::x); }
void GetInstanceScaleY(CSealCall& c) { AnswerScale(c, &math::Vector3::y); }
void GetInstanceScaleZ(CSealCall& c) { AnswerScale(c, &math::Vector3::z); }
void SetInstanceScaleX(CSealCall& c) { StoreScale(c, &math::Vector3::x); }
void SetInstanceScaleY(CSealCall& c) { StoreScale(c, &math::Vector3::y); }
void SetInstanceScaleZ(CSealCall& c) { StoreScale(c, &math::Vector3::z); }

void SetInstanceCorner(CSealCall& c)
{
    CInstance* object = Object(c);
    // The index must already exist: writing does not grow the list, and an index outside it gives
    // no answer.
    if (object && InList(object->corners, c.Int(2))) {
        object->corners[std::size_t(c.Int(2))] = {c.Float(3), c.Float(4), c.Float(5)};
        c.Return(true);
    }
}

void SetInstanceUV(CSealCall& c)
{
    CInstance* object = Object(c);
    if (object && InList(object->uvs, c.Int(2))) {
        object->uvs[std::size_t(c.Int(2))] = {c.Float(3), c.Float(4)};
        c.Return(true);
    }
}

void SetInstanceMulColor(CSealCall& c) { StoreColor(c, &CInstance::mulColor, 1.0f); }
void GetInstanceMulColor(CSealCall& c) { WriteColor(c, &CInstance::mulColor); }
void SetInstanceAddColor(CSealCall& c) { StoreColor(c, &CInstance::addColor, 0.0f); }
void GetInstanceAddColor(CSealCall& c) { WriteColor(c, &CInstance::addColor); }
void SetInstanceUserColor(CSealCall& c) { StoreColor(c, &CInstance::userColor, 1.0f); }

void SetInstanceUserValue(CSealCall& c) { StoreFloat<&CInstance::userValue>(c); }
// This is the object's own alpha member; the fourth component of mulColor stays at what StoreColor
// gave it.
void SetInstanceAlpha(CSealCall& c) { StoreFloat<&CInstance::alpha>(c); }
void GetInstanceAlpha(CSealCall& c) { WriteFloat<&CInstance::alpha>(c); }
void SetInstanceMeshValue(CSealCall& c) { StoreFloat<&CInstance::meshValue>(c); }
void GetInstanceMeshValue(CSealCall& c) { WriteFloat<&CInstance::meshValue>(c); }

void SetInstanceVisible(CSealCall& c) { StoreBool<&CInstance::visible>(c); }
void IsInstanceVisible(CSealCall& c) { Answer<&CInstance::visible>(c); }
// Setter and getter of a pair must name the same slot: 0 for drawing shadows, 1 for making them, 2
// for the plain draw flag.
void SetInstanceDrawShadow(CSealCall& c) { StoreDrawFlag(c, 0); }
void IsInstanceDrawShadow(CSealCall& c) { AnswerDrawFlag(c, 0); }
void SetInstanceMakeShadow(CSealCall& c) { StoreDrawFlag(c, 1); }
void IsInstanceMakeShadow(CSealCall& c) { AnswerDrawFlag(c, 1); }
void SetInstanceDrawFlag(CSealCall& c) { StoreDrawFlag(c, 2); }
void GetInstanceDrawFlag(CSealCall& c) { AnswerDrawFlag(c, 2); }

void SetInstanceLineFlag(CSealCall& c)
{
    CInstance* object = Object(c);
    if (object && InList(object->lineFlags, c.Int(2))) {
        object->lineFlags[std::size_t(c.Int(2))] = c.Int(3);
        c.Return(true);
    }
}

void GetInstanceLineFlag(CSealCall& c)
{
    CInstance* object = Object(c);
    std::int32_t* out = c.args.IntRef(3);
    // The reference is tested along with the index, so true means a flag was really written.
    if (object && out && InList(object->lineFlags, c.Int(2))) {
        *out = object->lineFlags[std::size_t(c.Int(2))];
        c.Return(true);
    }
}

void GetInstanceUserFlag1(CSealCall& c) { Answer<&CInstance::userFlag1>(c); }
void SetInstanceUserFlag1(CSealCall& c) { StoreBool<&CInstance::userFlag1>(c); }

// An index outside the links stores nothing and still answers true.
void SetInstanceLink(CSealCall& c)
{
    With(c, [&](CInstance& o) {
        // The test sits inside the lambda, so With answers true even when the index is refused.
        if (InList(o.links, c.Int(2)))
            o.links[std::size_t(c.Int(2))] = c.Int(3);
    });
}

void GetInstanceLink(CSealCall& c)
{
    CInstance* object = Object(c);
    // Unlike SetInstanceLink, an index outside the list gives no answer here, so a script can
    // notice it only when reading.
    if (object && InList(object->links, c.Int(2)))
        c.Return(object->links[std::size_t(c.Int(2))]);
}

void GetInstanceBuildParam(CSealCall& c) { Answer<&CInstance::buildParam>(c); }
void SetInstanceBuildParam(CSealCall& c) { StoreFloat<&CInstance::buildParam>(c); }
void SetInstanceMotionParam(CSealCall& c) { StoreFloat<&CInstance::motionParam>(c); }
void GetInstanceMotionParam(CSealCall& c) { Answer<&CInstance::motionParam>(c); }
void SetInstanceUseSpeed(CSealCall& c) { StoreBool<&CInstance::useSpeed>(c); }
void IsInstanceUseSpeed(CSealCall& c) { Answer<&CInstance::useSpeed>(c); }
void GetInstanceUserFlag2(CSealCall& c) { Answer<&CInstance::userFlag2>(c); }
void SetInstanceUserFlag2(CSealCall& c) { StoreBool<&CInstance::userFlag2>(c); }

// Only an effect that has finished loading is written back.
void SaveParticleEffect(CSealCall& c)
{
    CInstance* object = Object(c);
    // The loading test comes before the pointer is fetched, so an effect still being filled is not
    // touched. No object, a pending load and no effect all end as the same null.
    CParticleEffect* effect = object && !object->IsParticleEffectLoading() ? object->GetParticleEffect() : nullptr;
    if (effect)
        c.Return(CParticleEffect::Save(*effect));
}

void GetParticleEffectFrameRange(CSealCall& c)
{
    CInstance* object = Object(c);
    CParticleEffect* effect = object && !object->IsParticleEffectLoading() ? object->GetParticleEffect() : nullptr;
    std::int32_t* first = c.args.IntRef(2);
    std::int32_t* last = c.args.IntRef(3);
    // Both references are needed before the bounds are computed, so the script never receives half
    // a range.
    if (!effect || !first || !last)
        return;
    int from = 0, to = 0;
    // The bounds go into int locals because ComputeParticleBounds fills int references; they are
    // copied out together afterwards.
    ComputeParticleBounds(*effect, from, to);
    *first = from, *last = to;
    c.Return(true);
}

} // namespace object_rows
} // namespace sealengine
