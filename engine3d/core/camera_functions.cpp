/*
 * Gives scripts access to a scene's camera, viewport, projection and background CG slots, in two
 * layers. The functions layer finds the scene by its plug-in number on each call and reads or
 * writes its model, answering with a failure value when it is missing. The camera_rows layer
 * unpacks a CSealCall's arguments, calls the function of the same name and hands the result to
 * Return. A row that leaves without calling Return keeps the failure value the dispatcher wrote
 * beforehand.
 */
#include "engine3d/core/camera_functions.h"

#include <cmath>
#include <cstdint>

#include "base/interfaces/string.h"
#include "engine3d/core/app.h"
#include "engine3d/core/plugin.h"
#include "engine3d/core/seal_engine_library.h"

namespace sealengine {
namespace functions {
namespace {

// A null app is allowed, because Engine yields null for a target that is not a CApp. The result
// points into the plug-in, so it is good only as long as the plug-in lives; the callers here use
// it within one call.
CSealModel* Model(CApp* app, int plugin)
{
    CPlugin* p = app ? app->FindPlugin(plugin) : nullptr;
    return p ? &p->Engine().Model() : nullptr;
}

// Null means either no scene or no such slot; SlotFactor, which must tell the two apart, looks the
// model up itself.
BackCGRecord* Slot(CApp* app, int plugin, int slot)
{
    CSealModel* model = Model(app, plugin);
    return model ? model->backCG.Record(slot) : nullptr;
}

// A factor of a slot: 0.0 without the scene, 1.0 without the slot.
float SlotFactor(CApp* app, int plugin, int slot, float BackCGRecord::*field)
{
    CSealModel* model = Model(app, plugin);
    if (!model)
        return 0.0f;
    const BackCGRecord* record = model->backCG.Record(slot);
    return record ? record->*field : 1.0f;
}

// T is deduced from both the member pointer and the value, so their types must match exactly; that
// is why SetBackCGPos passes a whole Vector3.
template <class T>
bool SetSlot(CApp* app, int plugin, int slot, T BackCGRecord::*field, T value)
{
    BackCGRecord* record = Slot(app, plugin, slot);
    if (!record)
        return false;
    record->*field = value;
    return true;
}

} // namespace

bool SetCameraPos(CApp* app, int plugin, const math::Vector3& position)
{
    CSealModel* model = Model(app, plugin);
    if (!model)
        return false;
    model->camera.position = position;
    return true;
}

// On failure the output is left untouched, as in the other getters that fill a reference.
bool GetCameraPos(CApp* app, int plugin, math::Vector3& position)
{
    CSealModel* model = Model(app, plugin);
    if (!model)
        return false;
    position = model->camera.position;
    return true;
}

bool SetCameraAngleY(CApp* app, int plugin, float degrees)
{
    CSealModel* model = Model(app, plugin);
    if (!model)
        return false;
    // The angle is normalized on the way in, so GetCameraAngleY returns the normalized value,
    // which need not be the number passed here.
    model->camera.yaw = NormalizeAngle(degrees);
    return true;
}

bool SetCameraAngleX(CApp* app, int plugin, float degrees)
{
    CSealModel* model = Model(app, plugin);
    if (!model)
        return false;
    // The X angle is the pitch and the Y angle the yaw; both are stored normalized.
    model->camera.pitch = NormalizeAngle(degrees);
    return true;
}

bool GetCameraAngleY(CApp* app, int plugin, float& degrees)
{
    CSealModel* model = Model(app, plugin);
    if (!model)
        return false;
    degrees = model->camera.yaw;
    return true;
}

bool GetCameraAngleX(CApp* app, int plugin, float& degrees)
{
    CSealModel* model = Model(app, plugin);
    if (!model)
        return false;
    degrees = model->camera.pitch;
    return true;
}

// Reads nothing from the camera: the value is 0 for every scene that exists, and only a missing
// scene fails.
bool GetCameraReserved(CApp* app, int plugin, int& value)
{
    if (!Model(app, plugin))
        return false;
    value = 0;
    return true;
}

bool GetCameraAxis(CApp* app, int plugin, int axis, math::Vector3& direction)
{
    CSealModel* model = Model(app, plugin);
    // The axis becomes a matrix row index below, so it has to be 0, 1 or 2.
    if (!model || axis < 0 || axis > 2)
        return false;
    // With row vectors, a rotation's row is the image of that unit axis: axis 2 gives (r(2,0),
    // r(2,1), r(2,2)), the direction into which the inverse rotation turns Z.
    const math::Matrix4 r = model->camera.GetInverseRotation();
    direction = {r(axis, 0), r(axis, 1), r(axis, 2)};
    return true;
}

bool SetViewport(CApp* app, int plugin, int x, int y, int width, int height)
{
    CSealModel* model = Model(app, plugin);
    if (!model)
        return false;
    model->viewport = {x, y, width, height};
    return true;
}

bool SetProjection(CApp* app, int plugin, int width, int height, float nearZ, float farZ, float fov)
{
    CSealModel* model = Model(app, plugin);
    if (!model)
        return false;
    // Set recomputes the matrix at once, so later changes must go through it too. A fov of 0 or
    // less is no error but selects the parallel projection.
    model->projection.Set(width, height, nearZ, farZ, fov);
    return true;
}

bool GetBackCGName(CApp* app, int plugin, int slot, std::string& name)
{
    const BackCGRecord* record = Slot(app, plugin, slot);
    if (!record)
        return false;
    name = record->name;
    return true;
}

int GetBackCGNum(CApp* app, int plugin, int slot)
{
    const BackCGRecord* record = Slot(app, plugin, slot);
    // -1 covers a missing scene as well as a missing slot.
    return record ? record->cgNumber : -1;
}

float GetBackCGAlpha(CApp* app, int plugin, int slot) { return SlotFactor(app, plugin, slot, &BackCGRecord::alpha); }

float GetBackCGSize(CApp* app, int plugin, int slot)
{
    return SlotFactor(app, plugin, slot, &BackCGRecord::sizeFactor);
}

float GetBackCGScroll(CApp* app, int plugin, int slot)
{
    return SlotFactor(app, plugin, slot, &BackCGRecord::scrollFactor);
}

float GetBackCGPosX(CApp* app, int plugin, int slot)
{
    CSealModel* model = Model(app, plugin);
    // The 0.0 here stands for a missing scene only; what a bad slot yields is up to GetPosition.
    return model ? model->backCG.GetPosition(slot).x : 0.0f;
}

float GetBackCGPosY(CApp* app, int plugin, int slot)
{
    CSealModel* model = Model(app, plugin);
    return model ? model->backCG.GetPosition(slot).y : 0.0f;
}

bool IsBackCGVisible(CApp* app, int plugin, int slot)
{
    const BackCGRecord* record = Slot(app, plugin, slot);
    // A missing scene or slot reads as not visible.
    return record && record->visible;
}

bool SetBackCGName(CApp* app, int plugin, int slot, const std::string& name)
{
    CSealModel* model = Model(app, plugin);
    // Goes through the model's own setter instead of SetSlot, so the result is what SetName
    // reports and not merely whether the slot exists.
    return model && model->backCG.SetName(slot, name);
}

bool SetBackCGNum(CApp* app, int plugin, int slot, int number)
{
    CSealModel* model = Model(app, plugin);
    return model && model->backCG.SetNumber(slot, number);
}

bool SetBackCGAlpha(CApp* app, int plugin, int slot, float alpha)
{
    return SetSlot(app, plugin, slot, &BackCGRecord::alpha, alpha);
}

bool SetBackCGPos(CApp* app, int plugin, int slot, float x, float y)
{
    // The whole position is replaced, so z goes back to 0.
    return SetSlot(app, plugin, slot, &BackCGRecord::position, math::Vector3{x, y, 0.0f});
}

bool SetBackCGSize(CApp* app, int plugin, int slot, float factor)
{
    return SetSlot(app, plugin, slot, &BackCGRecord::sizeFactor, factor);
}

bool SetBackCGScroll(CApp* app, int plugin, int slot, float factor)
{
    return SetSlot(app, plugin, slot, &BackCGRecord::scrollFactor, factor);
}

bool SetBackCGVisible(CApp* app, int plugin, int slot, bool on)
{
    return SetSlot(app, plugin, slot, &BackCGRecord::visible, on);
}

} // namespace functions

namespace camera_rows {
namespace {

// The scenes live in the engine the dispatcher checks numbers against; any
// other target (or none) has none, and the rows keep their failure values.
CApp* Engine(const CSealCall& c) { return dynamic_cast<CApp*>(c.target); }

// The projection's screen size arrives as floats: truncated, NaN as 0 and
// values past int held to its range, since the plain conversion of those is
// undefined.
int ScreenSize(float value)
{
    // NaN has to be caught first: it fails both comparisons below and would reach the conversion.
    if (std::isnan(value))
        return 0;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    // INT32_MAX has no exact float; 2147483648.0f is the first float past the range, hence >=. An
    // ordinary 800.9 passes both tests and becomes 800.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    return int(value);
}

bool WriteFloats(const CSealCall& c, int first, const math::Vector3& v)
{
    float* x = c.args.FloatRef(first);
    float* y = c.args.FloatRef(first + 1);
    float* z = c.args.FloatRef(first + 2);
    // All three references are checked before the first write, so a failing call changes none of
    // them.
    if (!x || !y || !z)
        return false;
    *x = v.x, *y = v.y, *z = v.z;
    return true;
}

// The getter is a template argument, so both angle rows share this body; the output is written
// only after the getter succeeds.
template <bool (*get)(CApp*, int, float&)>
void GetAngle(CSealCall& c)
{
    float* out = c.args.FloatRef(1);
    float degrees = 0.0f;
    if (!out || !get(Engine(c), c.Int(0), degrees))
        return;
    *out = degrees;
    c.Return(true);
}

void GetAxis(CSealCall& c, int axis)
{
    math::Vector3 direction;
    // Without a scene nothing is returned, and the dispatcher's value stands; with one, the result
    // depends on whether the three outputs could be written.
    if (functions::GetCameraAxis(Engine(c), c.Int(0), axis, direction))
        c.Return(WriteFloats(c, 1, direction));
}

} // namespace

void SetCameraPos(CSealCall& c)
{
    // Argument 0 is the plug-in number, as in the other rows; the values start at 1, or at 2 where
    // a slot number comes between.
    c.Return(functions::SetCameraPos(Engine(c), c.Int(0), {c.Float(1), c.Float(2), c.Float(3)}));
}

void SetCameraAngleY(CSealCall& c) { c.Return(functions::SetCameraAngleY(Engine(c), c.Int(0), c.Float(1))); }
void SetCameraAngleX(CSealCall& c) { c.Return(functions::SetCameraAngleX(Engine(c), c.Int(0), c.Float(1))); }

void GetCameraPos(CSealCall& c)
{
    math::Vector3 position;
    if (functions::GetCameraPos(Engine(c), c.Int(0), position))
        c.Return(WriteFloats(c, 1, position));
}

void GetCameraAngleY(CSealCall& c) { GetAngle<functions::GetCameraAngleY>(c); }
void GetCameraAngleX(CSealCall& c) { GetAngle<functions::GetCameraAngleX>(c); }

void GetCameraReserved(CSealCall& c)
{
    std::int32_t* out = c.args.IntRef(1);
    int value = 0;
    // The output reference is tested first, so a call without one fails before any scene is looked
    // up.
    if (!out || !functions::GetCameraReserved(Engine(c), c.Int(0), value))
        return;
    *out = value;
    c.Return(true);
}

void GetCameraAxisX(CSealCall& c) { GetAxis(c, 0); }
void GetCameraAxisY(CSealCall& c) { GetAxis(c, 1); }
void GetCameraAxisZ(CSealCall& c) { GetAxis(c, 2); }

void SetViewport(CSealCall& c)
{
    c.Return(functions::SetViewport(Engine(c), c.Int(0), c.Int(1), c.Int(2), c.Int(3), c.Int(4)));
}

void SetProjection(CSealCall& c)
{
    // Only the two sizes need converting, since Set takes them as int; the planes and the field of
    // view go through as floats.
    c.Return(functions::SetProjection(Engine(c), c.Int(0), ScreenSize(c.Float(1)), ScreenSize(c.Float(2)),
                                      c.Float(3), c.Float(4), c.Float(5)));
}

void GetBackCGName(CSealCall& c)
{
    IString* out = c.args.Str(2);
    std::string name;
    // The name is fetched into a local string, so the script's string changes only on success.
    if (!out || !functions::GetBackCGName(Engine(c), c.Int(0), c.Int(1), name))
        return;
    out->Set(name.c_str());
    c.Return(true);
}

// With no engine the rows keep the failure values the dispatcher wrote.
void GetBackCGNum(CSealCall& c)
{
    if (CApp* app = Engine(c))
        c.Return(functions::GetBackCGNum(app, c.Int(0), c.Int(1)));
}

void GetBackCGAlpha(CSealCall& c)
{
    // Without this test a null engine would reach SlotFactor, whose 0.0 would then replace the
    // dispatcher's value. With an engine, 0.0 means no scene and 1.0 no slot.
    if (CApp* app = Engine(c))
        c.Return(functions::GetBackCGAlpha(app, c.Int(0), c.Int(1)));
}

void GetBackCGPosX(CSealCall& c)
{
    // The same test as for the alpha: the 0.0 for a missing scene is returned only when there is
    // an engine.
    if (CApp* app = Engine(c))
        c.Return(functions::GetBackCGPosX(app, c.Int(0), c.Int(1)));
}

void GetBackCGPosY(CSealCall& c)
{
    if (CApp* app = Engine(c))
        c.Return(functions::GetBackCGPosY(app, c.Int(0), c.Int(1)));
}

void GetBackCGSize(CSealCall& c)
{
    if (CApp* app = Engine(c))
        c.Return(functions::GetBackCGSize(app, c.Int(0), c.Int(1)));
}

void GetBackCGScroll(CSealCall& c)
{
    if (CApp* app = Engine(c))
        c.Return(functions::GetBackCGScroll(app, c.Int(0), c.Int(1)));
}

// Needs no engine test, since a null engine simply comes out as false; the setter rows below rely
// on the same.
void IsBackCGVisible(CSealCall& c) { c.Return(functions::IsBackCGVisible(Engine(c), c.Int(0), c.Int(1))); }

void SetBackCGName(CSealCall& c)
{
    // False may also come from the model's SetName refusing the name or slot, not only from a
    // missing scene.
    c.Return(functions::SetBackCGName(Engine(c), c.Int(0), c.Int(1), c.Text(2)));
}

void SetBackCGNum(CSealCall& c) { c.Return(functions::SetBackCGNum(Engine(c), c.Int(0), c.Int(1), c.Int(2))); }

void SetBackCGAlpha(CSealCall& c)
{
    c.Return(functions::SetBackCGAlpha(Engine(c), c.Int(0), c.Int(1), c.Float(2)));
}

void SetBackCGPos(CSealCall& c)
{
    // Takes two floats for x and y; z is not a script argument.
    c.Return(functions::SetBackCGPos(Engine(c), c.Int(0), c.Int(1), c.Float(2), c.Float(3)));
}

void SetBackCGSize(CSealCall& c)
{
    c.Return(functions::SetBackCGSize(Engine(c), c.Int(0), c.Int(1), c.Float(2)));
}

void SetBackCGScroll(CSealCall& c)
{
    c.Return(functions::SetBackCGScroll(Engine(c), c.Int(0), c.Int(1), c.Float(2)));
}

void SetBackCGVisible(CSealCall& c)
{
    c.Return(functions::SetBackCGVisible(Engine(c), c.Int(0), c.Int(1), c.Bool(2)));
}

} // namespace camera_rows
} // namespace sealengine
