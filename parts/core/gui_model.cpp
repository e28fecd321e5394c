/*
 * Holds and drives the state a part carries whatever its kind: place, colours, child numbers,
 * motion lists and their clock. Motions are added to lists, StartMotions sorts them and sets the
 * clock to 0, and UpdateMotions advances the clock and writes the values of the moment into the
 * plain fields, with dirty marking a change. The lists are made at first use, so most methods must
 * cope with a model that has none. Save and Load share one fixed field order, and models made at
 * the same screen size point to one shared projection.
 */
#include "parts/core/gui_model.h"

#include "parts/core/gui_component.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cassert>
#include <cstring>
#include <map>
#include <utility>

#include "base/bytes/byte_order.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_window.h"
#include "base/mainsystem/main_system_registry.h"
#include "base/math/vector_math.h"
#include "base/math/m_rand.h"
#include "parts/sprites/cg_name_format.h"

namespace partsengine {
namespace {

constexpr int kNoiseSize = 1024;

// Both tables come from one generator, x drawn to its end before y starts. Drawing them in turns,
// or changing kNoiseSize, would change the values of both and so the look of every shake.
struct NoiseTables {
    std::vector<float> x, y;
    NoiseTables()
    {
        // Each draw is a 32-bit number scaled by 1/2^32, so 0x80000000 becomes 0.5.
        math::CMRand random; // seeded with 0
        for (int i = 0; i < kNoiseSize; ++i)
            x.push_back(float(double(random.NextUInt()) * (1.0 / 4294967296.0)));
        for (int i = 0; i < kNoiseSize; ++i)
            y.push_back(float(double(random.NextUInt()) * (1.0 / 4294967296.0)));
    }
};

const NoiseTables& Noise()
{
    // Filled at the first call and kept from then on, so the references handed out by
    // GetNoiseTableX and GetNoiseTableY stay valid while the program runs.
    static const NoiseTables tables;
    return tables;
}

// The projection for the game screen's size, built once per size and kept:
// every part made at that size shares it, and nothing changes it.
const CProjection* ScreenProjection()
{
    // A map never moves its entries when others are added, so the pointers that models hold stay
    // good after a change of screen size. A container that moves its elements would break them.
    static std::map<std::pair<int, int>, CProjection> built;
    static const CProjection* last = nullptr;
    int w = 0, h = 0;
    GetGameScreenSize(w, h);
    // While the size stays the same, the map is not searched at all. try_emplace builds a
    // projection only for a size not met before.
    if (!last || last->screenWidth != w || last->screenHeight != h)
        last = &built.try_emplace({w, h}, w, h).first->second;
    return last;
}

// Appends value by value without reserving room for count, so a wrong count from a damaged image
// ends at the image's end instead of asking for that much memory first. After a failure the values
// read so far stay in out.
bool ReadTimeValues(fileimage::CFileImageAnalyser& image, std::uint32_t count, std::vector<std::int32_t>& out)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t v = 0;
        if (!image.ReadInt(v))
            return false;
        out.push_back(v);
    }
    return true;
}

// Most lists are empty: their count is read here, the values apart.
inline bool ReadTimes(fileimage::CFileImageAnalyser& image, std::vector<std::int32_t>& out)
{
    // Cleared before the count is read, so a failed read does not leave the old values behind.
    out.clear();
    std::uint32_t count = 0;
    return image.ReadU32(count) && (count == 0 || ReadTimeValues(image, count, out));
}

// Writes a 32-bit count and then the values, the layout ReadTimes expects. The child numbers are
// stored this way too.
void WriteTimes(fileimage::CFileImageMaker& image, const std::vector<std::int32_t>& values)
{
    image.WriteU32(std::uint32_t(values.size()));
    for (std::int32_t v : values)
        image.WriteInt(v);
}

} // namespace

const std::vector<float>& GetNoiseTableX() { return Noise().x; }
const std::vector<float>& GetNoiseTableY() { return Noise().y; }

// Time is cut into steps of 33 ms: t = 40 gives k = 1 and f = 7/33, a blend of table entries 1 and
// 2. The blend less 0.5 lies around 0 before a scales it, and the cast drops the fraction, so an
// amplitude of 1 always gives 0.
int ComputeShakeNoise(int t, float a, const std::vector<float>& table)
{
    // A negative time counts as 0, as a negative remainder would index before the table.
    const int u = std::max(t, 0);
    const int k = u / 33;
    const float f = float(u % 33) / 33.0f;
    const float r0 = table[std::size_t(k % kNoiseSize)];
    // Both indices wrap, so entry 1023 blends with entry 0 and the pattern repeats after 1024 * 33
    // = 33792 ms.
    const float r1 = table[std::size_t((k + 1) % kNoiseSize)];
    return int(a * (r0 + (1.0f - f) * (r1 - r0) - 0.5f));
}

void GetGameScreenSize(int& width, int& height)
{
    // Set first, so that both early returns leave 0 x 0 and not the caller's old values.
    width = height = 0;
    IMainSystem* system = GetMainSystemObject();
    if (!system)
        return;
    auto* window = static_cast<IMainWindow2*>(system->QueryInterface(guids::IMainWindow2));
    if (!window)
        return;
    width = window->GetViewWidth();
    height = window->GetViewHeight();
}

// The projection is chosen once here; a later change of screen size does not reach a living model
// until Reset or LoadAsNew picks it anew.
CGUIModel::CGUIModel() : projection_(ScreenProjection()) {}

void CGUIModel::Reset()
{
    // One untouched model serves as the source for each reset, so a new field with a default in
    // the class is reset without a change here. Copying it also drops the motion lists, since it
    // has none.
    static const CGUIModel fresh;
    *this = fresh;
    // Built for the screen size of now, as a new model's.
    projection_ = ScreenProjection();
}

// Visits the lists only if they exist and does not make them, so clearing or starting a part that
// never moves costs nothing.
template <class F>
void CGUIModel::ForEachList(F f)
{
    if (motions_.lists)
        motions_.lists->ForEach(f);
}

// Clamps before comparing, so (300, -5, 128) is held as (255, 0, 128) and setting it again changes
// nothing. dirty is set only for a real change, which spares the part a needless update.
void CGUIModel::SetAddColor(int r, int g, int b)
{
    const int c[3] = {std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)};
    if (std::equal(c, c + 3, addColor))
        return;
    std::copy(c, c + 3, addColor);
    dirty = true;
}

void CGUIModel::SetMultiplyColor(int r, int g, int b)
{
    const int c[3] = {std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)};
    if (std::equal(c, c + 3, multiplyColor))
        return;
    std::copy(c, c + 3, multiplyColor);
    dirty = true;
}

// The number is taken out first, so a child is not listed twice, and index counts in the list
// without it. With children 5, 7, 9, inserting 5 at 1 gives 7, 5, 9; at 2 or beyond it goes to the
// end.
void CGUIModel::InsertChild(int number, int index)
{
    RemoveChildNumber(number);
    // A negative index means the front; it must be caught before the cast below turns it into a
    // huge number.
    if (index < 0)
        index = 0;
    if (std::size_t(index) < children.size())
        children.insert(children.begin() + index, number);
    else
        children.push_back(number);
    dirty = true;
}

// A number that is not listed leaves both the list and dirty as they were.
void CGUIModel::RemoveChildNumber(int number)
{
    const auto it = std::find(children.begin(), children.end(), number);
    if (it == children.end())
        return;
    children.erase(it);
    dirty = true;
}

bool CGUIModel::HasChild(int number) const
{
    return std::find(children.begin(), children.end(), number) != children.end();
}

// One move becomes two segments with the same times and curve, one for each axis. The parameters
// come as points, while a segment wants its start and end value side by side.
void CGUIModel::AddMoveMotion(float x0, float y0, float x1, float y1, int b, int e, const std::string& curve)
{
    Motions().xMotion.Add(CMotionDataFloat(x0, x1, b, e, curve));
    Motions().yMotion.Add(CMotionDataFloat(y0, y1, b, e, curve));
}

// The pair (a, b) moves from (a0, b0) to (a1, b1), each half in its own list. UpdateMotions does
// not apply the gauge lists; who shows the gauge has to read them.
void CGUIModel::AddHGaugeMotion(float a0, float b0, float a1, float b1, int b, int e, const std::string& curve)
{
    Motions().hGaugeMotion1.Add(CMotionDataFloat(a0, a1, b, e, curve));
    Motions().hGaugeMotion2.Add(CMotionDataFloat(b0, b1, b, e, curve));
}

void CGUIModel::AddVGaugeMotion(float a0, float b0, float a1, float b1, int b, int e, const std::string& curve)
{
    Motions().vGaugeMotion1.Add(CMotionDataFloat(a0, a1, b, e, curve));
    Motions().vGaugeMotion2.Add(CMotionDataFloat(b0, b1, b, e, curve));
}

// The lists hold the amplitude, not the offset: it falls from the given value to 0 at e, so the
// shake dies away. UpdateMotions turns it into an offset with the noise tables.
void CGUIModel::AddShakeMotion(int xAmplitude, int yAmplitude, int b, int e)
{
    Motions().shakeXMotion.Add(CMotionDataInt(xAmplitude, 0, b, e));
    Motions().shakeYMotion.Add(CMotionDataInt(yAmplitude, 0, b, e));
}

// Begin and end are the same time, so the entry takes no time of its own, yet it counts towards
// the end time StartMotions finds.
void CGUIModel::AddCGMotionClear(int time) { Motions().cgMotion.Add(CMotionDataInt(0, 1, time, time, {}, {})); }

// Call it after the motions are added: it puts the clock at 0, sorts each list and finds when the
// last one ends. UpdateMotions relies on the sorting when it takes the first segment's begin time
// as the start of a shake.
void CGUIModel::StartMotions()
{
    motionTime = 0;
    int latest = INT_MIN;
    ForEachList([&](auto& list) {
        list.SortByBeginTime();
        latest = std::max(latest, list.GetLatestEndTime());
    });
    // INT_MIN still standing means no list gave an end time, as in a model without lists; the end
    // is then 0.
    motionEndTime = latest == INT_MIN ? 0 : latest;
}

// The list objects stay, only their segments go. The shake offsets return to 0 so the part does
// not stay displaced, while position, alpha, scale and rotation keep the last values applied.
// Times saved by PushMotions are not touched.
void CGUIModel::ClearMotions()
{
    ForEachList([](auto& list) { list.EraseAll(); });
    shakeX = shakeY = 0;
    motionTime = motionEndTime = 0;
}

// Numbers the lists by their ForEach order, which must match the Index enum, because Walk picks a
// list and its value type by that number. A list added in one place only would shift all those
// behind it.
void CGUIMotionLists::Rebuild()
{
    walk_.Clear();
    int index = 0;
    ForEach([&](auto& list) { walk_.Add(index++, list); });
    changed_ = false;
}

void CGUIModel::UpdateMotions(int elapsed, bool fast)
{
    // Multiplied and added in 64 bits, since a large multiplier would overflow int. With the
    // default multiplier 3, a fast step of 16 ms moves the clock by 48. The clock also runs for a
    // model without lists.
    motionTime = int(std::int64_t(motionTime) + std::int64_t(elapsed) * (fast ? fastMultiplier : 1));
    const int t = motionTime;
    if (!motions_.lists)
        return;
    CGUIMotionLists& m = *motions_.lists;
    using L = CGUIMotionLists;
    // Only lists whose value goes straight into a field are named here. The shake lists need the
    // noise first, the CG list is read by GetCGMotionName, and the gauge and numeral lists are not
    // applied here.
    constexpr std::uint32_t applied = 1u << L::kX | 1u << L::kY | 1u << L::kAlpha | 1u << L::kScaleX |
        1u << L::kScaleY | 1u << L::kRotateX | 1u << L::kRotateY | 1u << L::kRotateZ;
    m.Walk(t, applied, [&](int k, auto value) {
        if constexpr (std::is_same_v<decltype(value), float>) {
            float* const fields[] = {&scaleX, &scaleY, &rotateX, &rotateY, &rotateZ, &x, &y};
            // Maps the list index to a place in fields: scaleX to rotateZ are 0 to 4 and x, y are
            // 5 and 6. So kRotateX gives 4 - 2 = 2, and kY gives 5 + 1 = 6. The order in fields
            // must follow the enum.
            const int slot = k <= L::kRotateZ ? k - L::kScaleX : 5 + (k - L::kX);
            *fields[slot] = value;
        } else {
            alpha = value; // the one integer list applied
        }
        dirty = true;
    });
    auto shake = [&](CMotionDataIntList& list, std::int32_t& offset, const std::vector<float>& table) {
        // Before the first segment begins the offset keeps its value, so a shake that starts later
        // does not show early.
        if (list.IsEmpty() || t < list.Segments().front().beginTime)
            return;
        offset = ComputeShakeNoise(t, list.GetValueAsFloat(t), table);
    };
    shake(m.shakeXMotion, shakeX, GetNoiseTableX());
    shake(m.shakeYMotion, shakeY, GetNoiseTableY());
}

// Format and index are taken at the same motionTime, so UpdateMotions should have moved the clock
// first. Without a CG motion it returns false and leaves name alone; otherwise it marks the model
// dirty at each call, even for the same name.
bool CGUIModel::GetCGMotionName(std::string& name)
{
    CGUIMotionLists* m = motions_.lists.get();
    if (!m || m->cgMotion.IsEmpty())
        return false;
    const std::string format = m->cgMotion.GetStringValue(motionTime);
    const int index = m->cgMotion.GetIndexValue(motionTime);
    name = FormatCGName(format, index);
    dirty = true;
    return true;
}

void CGUIModel::PushMotions()
{
    savedMotionTimes.push_back(motionTime);
    savedEndTimes.push_back(motionEndTime);
    motionTime = motionEndTime = 0;
    // Motions() makes the lists if there are none. Otherwise lists made between push and pop would
    // be popped without ever having been pushed.
    Motions().ForEach([](auto& list) { list.Push(); });
}

// Undoes the latest PushMotions. The two time stacks are checked apart because Load reads them as
// separate lists, whose lengths may differ. With nothing saved the clock stays as it is.
void CGUIModel::PopMotions()
{
    if (!savedMotionTimes.empty()) {
        motionTime = savedMotionTimes.back();
        savedMotionTimes.pop_back();
    }
    if (!savedEndTimes.empty()) {
        motionEndTime = savedEndTimes.back();
        savedEndTimes.pop_back();
    }
    ForEachList([](auto& list) { list.Pop(); });
}

void CGUIModel::ProjectSpriteCorners2D(const float (*corners)[2], int count, const math::Matrix4& m, float cx, float cy,
                                       float (*out)[2]) const
{
    // The namespace is needed: the bare name would find this member and not the free function.
    partsengine::ProjectSpriteCorners2D(m, corners, count, cx, cy, *projection_, out);
}

void CGUIModel::ProjectSpriteCorners(const float (*corners)[2], int count, const math::Matrix4& m, float cx, float cy,
                                     float (*out)[4]) const
{
    partsengine::ProjectSpriteCorners(m, corners, count, cx, cy, *projection_, out);
}

// The order here is the format: Load reads the same fields in the same order, and a change must be
// made in both. fadeRate and the projection are not stored, so LoadAsNew sets them itself.
void CGUIModel::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteInt(tag);
    image.WriteU8(saveFlag ? 1 : 0).WriteU8(stateLock ? 1 : 0);
    image.WriteFloat(x).WriteFloat(y);
    image.WriteInt(z).WriteInt(originMode);
    image.WriteU8(show ? 1 : 0).WriteU8(messageWindowLink ? 1 : 0);
    image.WriteInt(alpha);
    for (int c : addColor)
        image.WriteInt(c);
    for (int c : multiplyColor)
        image.WriteInt(c);
    image.WriteInt(blendMode);
    image.WriteFloat(scaleX).WriteFloat(scaleY).WriteFloat(rotateX).WriteFloat(rotateY).WriteFloat(rotateZ);
    for (int v : scriptValues)
        image.WriteInt(v);
    image.WriteInt(alphaClipper).WriteInt(cursorLinkPart).WriteInt(hScrollLink).WriteInt(vScrollLink);
    image.WriteInt(rateScrollLink).WriteInt(checkBoxLink).WriteInt(textureOption);
    image.WriteU8(textureFlag ? 1 : 0);
    image.WriteInt(fastMultiplier).WriteInt(parent);
    WriteTimes(image, children);
    image.WriteInt(motionTime).WriteInt(motionEndTime);
    // A model without lists writes each as the empty list it stands for.
    static const CGUIMotionLists none;
    const CGUIMotionLists& m = motions_.lists ? *motions_.lists : none;
    // The lists go out in an order of their own, not that of ForEach: five, then the two shake
    // offsets, then eleven. Load's skips of 5 and 11 empty lists rest on this grouping.
    m.xMotion.Save(image);
    m.yMotion.Save(image);
    m.alphaMotion.Save(image);
    m.shakeXMotion.Save(image);
    m.shakeYMotion.Save(image);
    image.WriteInt(shakeX).WriteInt(shakeY);
    m.scaleXMotion.Save(image);
    m.scaleYMotion.Save(image);
    m.rotateXMotion.Save(image);
    m.rotateYMotion.Save(image);
    m.rotateZMotion.Save(image);
    m.cgMotion.Save(image);
    m.hGaugeMotion1.Save(image);
    m.hGaugeMotion2.Save(image);
    m.vGaugeMotion1.Save(image);
    m.vGaugeMotion2.Save(image);
    m.numeralMotion.Save(image);
    WriteTimes(image, savedMotionTimes);
    WriteTimes(image, savedEndTimes);
    image.WriteInt(marginTop).WriteInt(marginBottom).WriteInt(marginLeft).WriteInt(marginRight);
}

// Reached when the record could not be skipped as empty, so here the lists are made if the model
// has none.
template <class List>
bool CGUIModel::LoadListRecord(fileimage::CFileImageAnalyser& image, List CGUIMotionListSet::*list)
{
    return (Motions().*list).Load(image);
}

template <std::size_t Count>
bool CGUIModel::SkipEmptyLists(fileimage::CFileImageAnalyser& image)
{
    // A model that has lists must read even empty records, or its old segments would stay. An
    // image too short for the whole run is left to the list by list reading, which stops where it
    // ends.
    if (motions_.lists || image.GetRemaining() < Count * 8)
        return false;
    // An empty list takes 8 bytes, two 32-bit counts, so five lists are 40 bytes and 10 counts.
    const unsigned char* at = image.Take(Count * 8);
    // Each count reads as 0: 0, or any count with its top bit set. (A sum
    // the compiler turns into a few vector steps, where an or stays a loop.)
    int positive = 0;
    for (std::size_t i = 0; i < Count * 2; ++i)
        positive += bytes::LoadI32(at + 4 * i) > 0;
    // Some list has content: the position goes back to the start of the run, so that the lists can
    // be read one by one from there.
    if (positive != 0)
        image.Seek(image.GetPosition() - Count * 8);
    return positive == 0;
}

// Serves both the checked image reader and the plain span reader. Once a read fails the rest are
// not tried, so later fields keep what they held.
template <class Reader>
bool CGUIModel::ReadFixedFields(Reader& image)
{
    bool ok = image.ReadInt(tag) && image.ReadBool(saveFlag) && image.ReadBool(stateLock) && image.ReadFloat(x) &&
        image.ReadFloat(y) && image.ReadInt(z) && image.ReadInt(originMode) && image.ReadBool(show) &&
        image.ReadBool(messageWindowLink) && image.ReadInt(alpha);
    for (int& c : addColor)
        ok = ok && image.ReadInt(c);
    for (int& c : multiplyColor)
        ok = ok && image.ReadInt(c);
    ok = ok && image.ReadInt(blendMode) && image.ReadFloat(scaleX) && image.ReadFloat(scaleY) &&
        image.ReadFloat(rotateX) && image.ReadFloat(rotateY) && image.ReadFloat(rotateZ);
    for (int& v : scriptValues)
        ok = ok && image.ReadInt(v);
    return ok && image.ReadInt(alphaClipper) && image.ReadInt(cursorLinkPart) && image.ReadInt(hScrollLink) &&
        image.ReadInt(vScrollLink) && image.ReadInt(rateScrollLink) && image.ReadInt(checkBoxLink) &&
        image.ReadInt(textureOption) && image.ReadBool(textureFlag) && image.ReadInt(fastMultiplier) &&
        image.ReadInt(parent);
}

bool CGUIModel::Load(fileimage::CFileImageAnalyser& image)
{
    fileimage::CRecordScope record(image, "model");
    dirty = true;
    // The fields before the children, each read by the same code: checked
    // once as a whole when the image holds them all, else one by one, so
    // that a short image stops where it ends.
    constexpr std::size_t kFixedSize = 129;
    // 129 bytes are 31 values of 4 bytes and 5 flags of 1 byte. A new field before the children
    // changes this number as well as Save and ReadFixedFields; the assert catches a mismatch in
    // debug builds.
    if (const unsigned char* fixed = image.Take(kFixedSize)) {
        bytes::CSpanReader span{fixed};
        ReadFixedFields(span);
        assert(span.at == fixed + kFixedSize);
    } else {
        // Fewer bytes are left than the fields need, so this fills what it can and the load fails
        // in any case.
        ReadFixedFields(image);
        return false;
    }
    // Read aside first, so a broken list leaves the model's children unchanged. The loaded numbers
    // are then added behind those already there.
    std::vector<std::int32_t> loadedChildren;
    if (!ReadTimes(image, loadedChildren))
        return false;
    children.insert(children.end(), loadedChildren.begin(), loadedChildren.end());
    using L = CGUIMotionLists;
    // Most parts have no motion: their runs of empty lists are passed over
    // at once.
    const bool ok = image.ReadInt(motionTime) && image.ReadInt(motionEndTime) &&
        (SkipEmptyLists<5>(image) ||
         (LoadList(image, &L::xMotion) && LoadList(image, &L::yMotion) && LoadList(image, &L::alphaMotion) &&
          LoadList(image, &L::shakeXMotion) && LoadList(image, &L::shakeYMotion))) &&
        image.ReadInt(shakeX) && image.ReadInt(shakeY) &&
        (SkipEmptyLists<11>(image) ||
         (LoadList(image, &L::scaleXMotion) && LoadList(image, &L::scaleYMotion) &&
          LoadList(image, &L::rotateXMotion) && LoadList(image, &L::rotateYMotion) &&
          LoadList(image, &L::rotateZMotion) && LoadList(image, &L::cgMotion) && LoadList(image, &L::hGaugeMotion1) &&
          LoadList(image, &L::hGaugeMotion2) && LoadList(image, &L::vGaugeMotion1) &&
          LoadList(image, &L::vGaugeMotion2) && LoadList(image, &L::numeralMotion)));
    return record.Close(ok && ReadTimes(image, savedMotionTimes) && ReadTimes(image, savedEndTimes) &&
                        image.ReadInt(marginTop) && image.ReadInt(marginBottom) && image.ReadInt(marginLeft) &&
                        image.ReadInt(marginRight));
}

bool CGUIModel::LoadAsNew(fileimage::CFileImageAnalyser& image)
{
    // A load sets every field of the record, so only the others need to be
    // a new model's; the reads have no effect beyond the model, so a load
    // that fails is read again into a reset model, leaving the fields it did
    // not reach as new.
    const std::size_t start = image.GetPosition();
    fadeRate = 1.0f;
    projection_ = ScreenProjection();
    // Load appends to the children, so the former part's must go first.
    children.clear();
    if (Load(image))
        return true;
    Reset();
    // The failed load stopped somewhere inside the record; the second reading has to begin at the
    // same byte as the first.
    image.Seek(start);
    // The second reading stops where the first did, which a watcher has
    // been told of already.
    fileimage::IRecordWatcher* watcher = image.GetWatcher();
    image.SetWatcher(nullptr);
    const bool ok = Load(image);
    image.SetWatcher(watcher);
    return ok;
}

} // namespace partsengine
