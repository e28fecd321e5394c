/*
 * Gives scripts access to a scene's camera, viewport, projection and back CG slots in two layers.
 * The functions namespace works on plain values and a scene pointer that may be null. The
 * camera_rows namespace unpacks the argument words of a call, runs the matching function and
 * passes its answer to Return. A row that leaves without calling Return keeps the failure value
 * the dispatcher wrote before it, which is how rows with a missing scene or output argument fail.
 * Outputs go through locals first, so a failing getter leaves the script's variables as they were.
 */
#include "engine3d/core/camera_rows.h"

#include <cmath>
#include <cstdint>

#include "base/interfaces/string.h"
#include "engine3d/scene/seal_model.h"
#include "engine3d/core/seal_engine_library.h"

namespace sealengine {
namespace functions {
namespace {

// Runs `use` on the scene and answers true, or answers false without one.
template <class Use>
bool WithScene(CSealModel* scene, Use&& use)
{
    if (!scene)
        return false;
    use(*scene);
    return true;
}

// Folds a missing scene and a refused slot into one null, so callers that treat both alike need a
// single test.
BackCGRecord* Slot(CSealModel* scene, int slot) { return scene ? scene->backCG.Record(slot) : nullptr; }

// A factor of a slot: 0.0 without the scene, 1.0 without the slot.
float SlotFactor(CSealModel* scene, int slot, float BackCGRecord::*field)
{
    if (!scene)
        return 0.0f;
    // Record is asked directly instead of through Slot, whose null would not tell a missing scene
    // (0.0) from a bad slot (1.0).
    const BackCGRecord* record = scene->backCG.Record(slot);
    return record ? record->*field : 1.0f;
}

// The member pointer picks the field, so one slot check serves the alpha, position, size, scroll
// and visible setters. T is deduced from both the field and the value, so the two must have
// exactly the same type: an int passed for a float field does not compile.
template <class T>
bool SetSlot(CSealModel* scene, int slot, T BackCGRecord::*field, T value)
{
    BackCGRecord* record = Slot(scene, slot);
    if (!record)
        return false;
    record->*field = value;
    return true;
}

} // namespace

bool SetCameraPos(CSealModel* scene, const math::Vector3& position)
{
    return WithScene(scene, [&](CSealModel& s) { s.camera.position = position; });
}

bool GetCameraPos(CSealModel* scene, math::Vector3& position)
{
    return WithScene(scene, [&](CSealModel& s) { position = s.camera.position; });
}

bool SetCameraAngleY(CSealModel* scene, float degrees)
{
    // Normalised on the way in, so the getter can hand out the stored value as it is. A script
    // that sets 370 reads back 10.
    return WithScene(scene, [&](CSealModel& s) { s.camera.yaw = NormalizeAngle(degrees); });
}

bool SetCameraAngleX(CSealModel* scene, float degrees)
{
    return WithScene(scene, [&](CSealModel& s) { s.camera.pitch = NormalizeAngle(degrees); });
}

bool GetCameraAngleY(CSealModel* scene, float& degrees)
{
    return WithScene(scene, [&](CSealModel& s) { degrees = s.camera.yaw; });
}

bool GetCameraAngleX(CSealModel* scene, float& degrees)
{
    return WithScene(scene, [&](CSealModel& s) { degrees = s.camera.pitch; });
}

bool GetCameraReserved(CSealModel* scene, int& value)
{
    // The scene only decides between true and false here; nothing is read from it.
    return WithScene(scene, [&](CSealModel&) { value = 0; });
}

bool GetCameraAxis(CSealModel* scene, int axis, math::Vector3& direction)
{
    // The axis becomes a matrix row index below, so it is limited to 0 to 2 before the matrix is
    // touched.
    if (!scene || axis < 0 || axis > 2)
        return false;
    // Built from the camera on every call, so the axes follow the latest yaw and pitch. Only the
    // first three columns of the row are taken, which make up the direction.
    const math::Matrix4 r = scene->camera.GetInverseRotation();
    direction = {r(axis, 0), r(axis, 1), r(axis, 2)};
    return true;
}

bool SetViewport(CSealModel* scene, int x, int y, int width, int height)
{
    return WithScene(scene, [&](CSealModel& s) { s.viewport = {x, y, width, height}; });
}

bool SetProjection(CSealModel* scene, int width, int height, float nearZ, float farZ, float fov)
{
    return WithScene(scene, [&](CSealModel& s) { s.projection.Set(width, height, nearZ, farZ, fov); });
}

bool GetBackCGName(CSealModel* scene, int slot, std::string& name)
{
    const BackCGRecord* record = Slot(scene, slot);
    if (!record)
        return false;
    name = record->name;
    return true;
}

int GetBackCGNum(CSealModel* scene, int slot)
{
    const BackCGRecord* record = Slot(scene, slot);
    // Here -1 stands for a missing scene as well as a bad slot, unlike the factor getters, which
    // keep the two apart.
    return record ? record->cgNumber : -1;
}

float GetBackCGAlpha(CSealModel* scene, int slot) { return SlotFactor(scene, slot, &BackCGRecord::alpha); }
float GetBackCGSize(CSealModel* scene, int slot) { return SlotFactor(scene, slot, &BackCGRecord::sizeFactor); }
float GetBackCGScroll(CSealModel* scene, int slot) { return SlotFactor(scene, slot, &BackCGRecord::scrollFactor); }
// The position comes from GetPosition, which is given the slot number unchecked and answers for a
// bad one itself; only the scene has to be tested here.
float GetBackCGPosX(CSealModel* scene, int slot) { return scene ? scene->backCG.GetPosition(slot).x : 0.0f; }
float GetBackCGPosY(CSealModel* scene, int slot) { return scene ? scene->backCG.GetPosition(slot).y : 0.0f; }

bool IsBackCGVisible(CSealModel* scene, int slot)
{
    const BackCGRecord* record = Slot(scene, slot);
    // False covers a hidden slot, a bad slot and a missing scene alike.
    return record && record->visible;
}

bool SetBackCGName(CSealModel* scene, int slot, const std::string& name)
{
    // Name and number go through the back CG's own setters, whose answer is passed on. The other
    // fields are written straight into the record by SetSlot.
    return scene && scene->backCG.SetName(slot, name);
}

bool SetBackCGNum(CSealModel* scene, int slot, int number) { return scene && scene->backCG.SetNumber(slot, number); }

bool SetBackCGAlpha(CSealModel* scene, int slot, float alpha)
{
    return SetSlot(scene, slot, &BackCGRecord::alpha, alpha);
}

bool SetBackCGPos(CSealModel* scene, int slot, float x, float y)
{
    // The whole vector is replaced, so a z stored earlier is reset to 0.
    return SetSlot(scene, slot, &BackCGRecord::position, math::Vector3{x, y, 0.0f});
}

bool SetBackCGSize(CSealModel* scene, int slot, float factor)
{
    return SetSlot(scene, slot, &BackCGRecord::sizeFactor, factor);
}

bool SetBackCGScroll(CSealModel* scene, int slot, float factor)
{
    return SetSlot(scene, slot, &BackCGRecord::scrollFactor, factor);
}

bool SetBackCGVisible(CSealModel* scene, int slot, bool on) { return SetSlot(scene, slot, &BackCGRecord::visible, on); }

} // namespace functions

namespace camera_rows {
namespace {

// The projection's screen size arrives as floats: truncated, NaN as 0 and
// values past int held to its range, since the plain conversion of those is
// undefined.
int ScreenSize(float value)
{
    // NaN compares false with everything, so it would slip past both range tests below and reach
    // the conversion.
    if (std::isnan(value))
        return 0;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    // The bound is 2 to the 31st, because INT32_MAX itself has no exact float. The largest float
    // below it, 2147483520, still fits an int.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    // Truncates toward zero: 640.9 gives 640 and -0.5 gives 0.
    return int(value);
}

// Fills three consecutive float arguments from `first` on. All three references are fetched before
// the first write, so one missing reference leaves the other two unchanged.
bool WriteFloats(const CSealCall& c, int first, const math::Vector3& v)
{
    float* x = c.args.FloatRef(first);
    float* y = c.args.FloatRef(first + 1);
    float* z = c.args.FloatRef(first + 2);
    if (!x || !y || !z)
        return false;
    *x = v.x, *y = v.y, *z = v.z;
    return true;
}

template <bool (*get)(CSealModel*, float&)>
void GetAngle(CSealCall& c)
{
    float* out = c.args.FloatRef(1);
    float degrees = 0.0f;
    // The reference is tested before the getter runs, and the script's variable is written only
    // once the getter has answered true.
    if (!out || !get(c.Scene(), degrees))
        return;
    *out = degrees;
    c.Return(true);
}

// Without a scene the row keeps the failure value the dispatcher wrote.
template <auto get>
void SlotValue(CSealCall& c)
{
    // With a scene, the getter's own value for a bad slot goes to the script: -1 for the number,
    // 1.0 for a factor. The template takes any getter type, so int and float getters share this
    // body.
    if (CSealModel* scene = c.Scene())
        c.Return(get(scene, c.Int(1)));
}

// Shared by the three axis rows: the direction goes to arguments 1 to 3, and the row's answer is
// whether all three could be written.
void GetAxis(CSealCall& c, int axis)
{
    math::Vector3 direction;
    if (functions::GetCameraAxis(c.Scene(), axis, direction))
        c.Return(WriteFloats(c, 1, direction));
}

} // namespace

// Argument 0 is the plug-in number, so a function's own arguments start at 1 in these rows.
void SetCameraPos(CSealCall& c) { c.Return(functions::SetCameraPos(c.Scene(), {c.Float(1), c.Float(2), c.Float(3)})); }

void SetCameraAngleY(CSealCall& c) { c.Return(functions::SetCameraAngleY(c.Scene(), c.Float(1))); }
void SetCameraAngleX(CSealCall& c) { c.Return(functions::SetCameraAngleX(c.Scene(), c.Float(1))); }

void GetCameraPos(CSealCall& c)
{
    math::Vector3 position;
    if (functions::GetCameraPos(c.Scene(), position))
        c.Return(WriteFloats(c, 1, position));
}

void GetCameraAngleY(CSealCall& c) { GetAngle<functions::GetCameraAngleY>(c); }
void GetCameraAngleX(CSealCall& c) { GetAngle<functions::GetCameraAngleX>(c); }

void GetCameraReserved(CSealCall& c)
{
    std::int32_t* out = c.args.IntRef(1);
    int value = 0;
    if (!out || !functions::GetCameraReserved(c.Scene(), value))
        return;
    *out = value;
    c.Return(true);
}

void GetCameraAxisX(CSealCall& c) { GetAxis(c, 0); }
void GetCameraAxisY(CSealCall& c) { GetAxis(c, 1); }
void GetCameraAxisZ(CSealCall& c) { GetAxis(c, 2); }

void SetViewport(CSealCall& c) { c.Return(functions::SetViewport(c.Scene(), c.Int(1), c.Int(2), c.Int(3), c.Int(4))); }

void SetProjection(CSealCall& c)
{
    // Only the width and height pass through ScreenSize, since the projection takes them as ints;
    // the near and far distances and the field of view stay floats.
    c.Return(functions::SetProjection(c.Scene(), ScreenSize(c.Float(1)), ScreenSize(c.Float(2)), c.Float(3), c.Float(4),
                                      c.Float(5)));
}

void GetBackCGName(CSealCall& c)
{
    IString* out = c.args.Str(2);
    std::string name;
    // The output string is checked before the lookup and set only after it succeeds, so a bad slot
    // leaves the script's string alone.
    if (!out || !functions::GetBackCGName(c.Scene(), c.Int(1), name))
        return;
    out->Set(name.c_str());
    c.Return(true);
}

void GetBackCGNum(CSealCall& c) { SlotValue<functions::GetBackCGNum>(c); }
void GetBackCGAlpha(CSealCall& c) { SlotValue<functions::GetBackCGAlpha>(c); }
void GetBackCGPosX(CSealCall& c) { SlotValue<functions::GetBackCGPosX>(c); }
void GetBackCGPosY(CSealCall& c) { SlotValue<functions::GetBackCGPosY>(c); }
void GetBackCGSize(CSealCall& c) { SlotValue<functions::GetBackCGSize>(c); }
void GetBackCGScroll(CSealCall& c) { SlotValue<functions::GetBackCGScroll>(c); }

// Return is called even without a scene, since the function's false is already the right answer.
void IsBackCGVisible(CSealCall& c) { c.Return(functions::IsBackCGVisible(c.Scene(), c.Int(1))); }

void SetBackCGName(CSealCall& c) { c.Return(functions::SetBackCGName(c.Scene(), c.Int(1), c.Text(2))); }

void SetBackCGNum(CSealCall& c) { c.Return(functions::SetBackCGNum(c.Scene(), c.Int(1), c.Int(2))); }

void SetBackCGAlpha(CSealCall& c) { c.Return(functions::SetBackCGAlpha(c.Scene(), c.Int(1), c.Float(2))); }

void SetBackCGPos(CSealCall& c) { c.Return(functions::SetBackCGPos(c.Scene(), c.Int(1), c.Float(2), c.Float(3))); }

void SetBackCGSize(CSealCall& c) { c.Return(functions::SetBackCGSize(c.Scene(), c.Int(1), c.Float(2))); }

void SetBackCGScroll(CSealCall& c) { c.Return(functions::SetBackCGScroll(c.Scene(), c.Int(1), c.Float(2))); }

void SetBackCGVisible(CSealCall& c) { c.Return(functions::SetBackCGVisible(c.Scene(), c.Int(1), c.Bool(2))); }

} // namespace camera_rows
} // namespace sealengine
