/*
 * Evaluates values that change over time through lists of timed segments, and stores those lists
 * in file images. A lookup goes through a list in order, picks the segment that holds the time,
 * and blends its begin and end values by a factor that is linear or taken from a cubic curve.
 * Curves come from a table in the main EX file at first use, are shared by name, and stay cached
 * in the segment. CMotionWalk flattens several lists into one block and keeps pointers into them,
 * so it must be rebuilt after a list changes.
 */
#include "parts/sprites/part_motion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <utility>

#include "base/common/string_wrapper.h"
#include "data/main_ex_file.h"

namespace partsengine {

namespace {

template <class T>
void WriteValue(fileimage::CFileImageMaker& image, T value)
{
    if constexpr (std::is_same_v<T, float>)
        image.WriteFloat(value);
    else
        image.WriteInt(value);
}

template <class T>
bool ReadValue(fileimage::CFileImageAnalyser& image, T& value)
{
    if constexpr (std::is_same_v<T, float>)
        return image.ReadFloat(value);
    else
        return image.ReadInt(value);
}

// Segments one by one, never reserving what the count declares; on a short
// image the segments read so far stay.
template <class T>
bool ReadSegments(fileimage::CFileImageAnalyser& image, std::vector<CMotionData<T>>& out)
{
    std::uint32_t count = 0;
    // When even the count cannot be read, out keeps its old segments.
    if (!fileimage::ReadRecordCount(image, count))
        return false;
    // Most lists of most parts are empty.
    if (count == 0) {
        out.clear();
        return true;
    }
    std::vector<CMotionData<T>> read;
    for (std::uint32_t i = 0; i < count; ++i) {
        CMotionData<T> segment;
        if (!segment.Load(image)) {
            // The segment that failed halfway is dropped; the complete ones before it replace the
            // old contents.
            out = std::move(read);
            return false;
        }
        read.push_back(std::move(segment));
    }
    out = std::move(read);
    return true;
}

} // namespace

template <class T>
CMotionData<T>::CMotionData(T beginValue, T endValue, int beginTime, int endTime, std::string curveName,
                            std::string stringValue)
    : beginValue(beginValue),
      endValue(endValue),
      beginTime(beginTime),
      endTime(endTime)
{
    // The detail block exists only if there is a text or a curve name. Readers go through
    // StringValue and CurveName, which give an empty string when it is absent.
    if (!curveName.empty() || !stringValue.empty())
        detail_.reset(new CMotionDataDetail{std::move(stringValue), std::move(curveName), nullptr});
}

// The raw curve pointer can be copied as it stands: the copied detail shares ownership of a found
// curve, and the missing curve is a static object.
template <class T>
CMotionData<T>::CMotionData(const CMotionData& other)
    : beginValue(other.beginValue),
      endValue(other.endValue),
      beginTime(other.beginTime),
      endTime(other.endTime),
      curve_(other.curve_),
      detail_(other.detail_ ? new CMotionDataDetail(*other.detail_) : nullptr)
{}

template <class T>
CMotionData<T>& CMotionData<T>::operator=(const CMotionData& other)
{
    // Builds the copy first and then moves it in, so a failed allocation leaves this segment as it
    // was.
    if (this != &other)
        *this = CMotionData(other);
    return *this;
}

template <class T>
const std::string& CMotionData<T>::Empty()
{
    // Returned by reference from StringValue and CurveName, so it has to outlive the call.
    static const std::string empty;
    return empty;
}

namespace {
// The curve of every segment whose name the table lacks: no pieces, factor 1.0.
const CMotionCurve kMissingCurve;
} // namespace

template <class T>
const CMotionCurve& CMotionData<T>::Curve() const
{
    return curve_ ? *curve_ : kMissingCurve;
}

template <class T>
void CMotionData<T>::Save(fileimage::CFileImageMaker& image) const
{
    // The order of these fields is the format: Load reads text, curve name, values and times in
    // the same sequence.
    image.WriteString(StringValue().c_str());
    image.WriteString(CurveName().c_str());
    WriteValue(image, beginValue);
    WriteValue(image, endValue);
    image.WriteInt(beginTime);
    image.WriteInt(endTime);
}

template <class T>
bool CMotionData<T>::Load(fileimage::CFileImageAnalyser& image)
{
    // The cached curve belongs to the old name, and resetting the detail below may free it, so the
    // pointer has to go first.
    curve_ = nullptr;
    std::string text, name;
    // A failed read does not stop the detail from being replaced; the values and times not reached
    // keep their former contents.
    const bool texts = image.ReadString(text) && image.ReadString(name);
    if (text.empty() && name.empty())
        detail_.reset();
    else
        detail_.reset(new CMotionDataDetail{std::move(text), std::move(name), nullptr});
    return texts && ReadValue(image, beginValue) && ReadValue(image, endValue) && image.ReadInt(beginTime) &&
        image.ReadInt(endTime);
}

namespace {

// The curve table of that name: rows of (x, y) floats, padded with (1, 1) to
// whole cubic pieces and pinned to run from (0, 0) to (1, 1). False when the
// main EX file has no such item.
bool ReadCurve(const std::string& name, CMotionCurve& curve)
{
    IEXFile* ex = GetMainEXFileComponent();
    if (!ex)
        return false;
    common::CStringWrapper key(name.c_str());
    const int item = ex->GetHandle(&key);
    if (!ex->Exist(item))
        return false;
    std::vector<CMotionCurvePoint>& points = curve.points;
    const int rows = ex->GetNumofRow(item);
    for (int row = 0; row < rows; ++row) {
        const float x = ex->ExistCell(item, row, 0) ? ex->GetCellFloat(item, row, 0) : 0.0f;
        const float y = ex->ExistCell(item, row, 1) ? ex->GetCellFloat(item, row, 1) : 0.0f;
        points.push_back({x, y});
    }
    // A chain of k cubic pieces needs 3k + 1 points, since neighbours share an end point. Five
    // rows grow to seven points, or two pieces; an empty table grows to four, or one piece.
    while (points.size() < 4 || points.size() % 3 != 1)
        points.push_back({1.0f, 1.0f});
    // Pinning comes after padding and overwrites whatever the table holds in the first and last
    // point, so a curve starts at factor 0 and ends at 1.
    points.front() = {0.0f, 0.0f};
    points.back() = {1.0f, 1.0f};

    const std::size_t pieces = (points.size() - 1) / 3;
    std::vector<float>& weights = curve.weights;
    weights.assign(pieces, 0.0f);
    float total = 0;
    for (std::size_t i = 0; i < pieces; ++i) {
        const CMotionCurvePoint& p0 = points[3 * i];
        const CMotionCurvePoint& p3 = points[3 * i + 3];
        // The weight is the straight distance between the piece's end points, not the length of
        // the curve; the two inner points have no influence on it.
        weights[i] = std::sqrt((p3.x - p0.x) * (p3.x - p0.x) + (p3.y - p0.y) * (p3.y - p0.y));
        total += weights[i];
    }
    // With finite points the total cannot be zero, because the pieces lead from (0, 0) to (1, 1)
    // and so add up to at least the square root of 2. After scaling the weights sum to about 1.
    const float scale = 1.0f / total;
    for (float& w : weights)
        w *= scale;
    return true;
}

// The curve last read under each name: a segment that reads the same table
// shares it, so the curves of a frame's walks stay in few cache lines.
std::shared_ptr<const CMotionCurve> ShareCurve(const std::string& name, CMotionCurve&& curve)
{
    // Holds one owner per name, so a curve stays alive here even when no segment uses it.
    static std::vector<std::pair<std::string, std::shared_ptr<const CMotionCurve>>> recent;
    for (auto& [n, shared] : recent)
        if (n == name) {
            // When the table's contents have changed, the entry gets a new curve; segments that
            // hold the old one keep it through their own shared pointer.
            if (!(*shared == curve))
                shared = std::make_shared<const CMotionCurve>(std::move(curve));
            return shared;
        }
    recent.emplace_back(name, std::make_shared<const CMotionCurve>(std::move(curve)));
    return recent.back().second;
}

// The cubic Bezier of one piece's y values at s in 0..1.
float PieceValue(const CMotionCurvePoint* p, float s)
{
    // Nested form of y0 r^3 + 3 y1 s r^2 + 3 y2 s^2 r + y3 s^3. With y values 0, 0, 1, 1 and s =
    // 0.5 it gives 0.375 + 0.125 = 0.5.
    const float r = 1.0f - s;
    return ((3.0f * p[1].y * s + p[0].y * r) * r + 3.0f * p[2].y * s * s) * r + p[3].y * s * s * s;
}

// The factor at u = (t - begin) / span along a loaded curve.
float CurveFactor(const CMotionCurve& curve, float u, float span)
{
    const float* weights = curve.weights.data();
    const std::size_t pieces = curve.weights.size();
    // Walks the pieces, taking each passed weight off u. With weights 0.25 and 0.75, u = 0.5 and a
    // span of 1000, the first piece is passed, u becomes 0.25, and the second runs at s = 250 /
    // 750.
    for (std::size_t i = 0; i < pieces; ++i) {
        const float w = weights[i];
        if (u >= 0.0f && u < w) {
            // Weights are at most 1 (a broken table gives NaN, which takes no
            // time), so both products lie well inside 64 bits.
            const std::int64_t whole = std::int64_t(w * span);
            // A piece shorter than a millisecond has no time to run: it is done.
            if (whole == 0)
                return 1.0f;
            // Both times are cut to whole milliseconds before the division, so s moves in steps of
            // one millisecond of the piece.
            const float s = float(std::int64_t(u * span)) / float(whole);
            const float f = PieceValue(&curve.points[3 * i], s);
            // Values too large for floats in the table finish the segment too.
            return std::isfinite(f) ? f : 1.0f;
        }
        u -= w;
    }
    // Reached by a curve without pieces, by a negative u, and when rounding leaves u just past the
    // last weight.
    return 1.0f;
}

} // namespace

template <class T>
void LoadMotionCurve(CMotionData<T>& segment, const std::string& name)
{
    // A segment that already has a curve ignores the name passed in; Load clears the cache.
    if (segment.curve_)
        return;
    CMotionCurve curve;
    if (!ReadCurve(name, curve)) {
        // The pointer must not stay null, or the look-up would be repeated at the next use. With
        // this curve a segment from 0 to 100 gives 100 for its whole duration.
        segment.curve_ = &kMissingCurve;
        return;
    }
    // The raw pointer is taken before the shared one is moved into the detail, which then keeps
    // the curve alive for as long as this segment points to it.
    std::shared_ptr<const CMotionCurve> shared = ShareCurve(name, std::move(curve));
    segment.curve_ = shared.get();
    if (!segment.detail_)
        segment.detail_.reset(new CMotionDataDetail);
    segment.detail_->curve = std::move(shared);
}

float motiondetail::LoadedCurveFactor(const CMotionCurve& curve, int t, int beginTime, int endTime)
{
    // The subtraction is done in 64 bits, since two int times far apart would overflow an int.
    const float span = float(std::int64_t(endTime) - beginTime);
    return CurveFactor(curve, float(std::int64_t(t) - beginTime) / span, span);
}

template <class T>
float motiondetail::CurvedFactor(int t, CMotionData<T>& segment)
{
    if (!segment.LoadedCurve())
        LoadMotionCurve(segment, segment.CurveName());
    return LoadedCurveFactor(*segment.LoadedCurve(), t, segment.beginTime, segment.endTime);
}

template <class T>
float GetMotionCurveFactor(int t, CMotionData<T>& segment)
{
    return motiondetail::Factor(t, segment);
}

template <class T>
void CMotionDataList<T>::SortByBeginTime()
{
    Changed();
    // The sort is stable, so segments with equal begin times stay in the order they were added.
    // That order matters because a lookup stops at the first segment that fits.
    std::stable_sort(segments_.begin(), segments_.end(),
                     [](const Segment& a, const Segment& b) { return a.beginTime < b.beginTime; });
}

template <class T>
int CMotionDataList<T>::GetLatestEndTime() const
{
    int latest = INT_MIN;
    for (const Segment& s : segments_)
        latest = std::max(latest, s.endTime);
    return latest;
}

template <class T>
CMotionDataList<T>::CMotionDataList(const CMotionDataList& other)
    : segments_(other.segments_),
      saved_(other.saved_ ? new SavedStack(*other.saved_) : nullptr)
{}

template <class T>
CMotionDataList<T>& CMotionDataList<T>::operator=(const CMotionDataList& other)
{
    // The move assignment leaves this list's own report flag in place and sets it, so a watcher of
    // this list learns of the copy.
    if (this != &other)
        *this = CMotionDataList(other);
    return *this;
}

template <class T>
const typename CMotionDataList<T>::SavedStack& CMotionDataList<T>::SavedLists() const
{
    static const SavedStack none;
    return saved_ ? *saved_ : none;
}

template <class T>
void CMotionDataList<T>::Push()
{
    Changed();
    if (!saved_)
        saved_.reset(new SavedStack);
    // The current segments go onto the stack without being copied, and the list starts empty until
    // new ones are added.
    saved_->push_back(std::move(segments_));
    segments_.clear();
}

template <class T>
void CMotionDataList<T>::Pop()
{
    // A Pop without a matching Push changes nothing. Otherwise the current segments are discarded
    // in favour of the last pushed set.
    if (!saved_ || saved_->empty())
        return;
    Changed();
    segments_ = std::move(saved_->back());
    saved_->pop_back();
}

template <class T>
void CMotionDataList<T>::Save(fileimage::CFileImageMaker& image) const
{
    // Writes the live segments, then the number of pushed sets, then each set with its own count,
    // oldest first. Load depends on this order.
    image.WriteU32(std::uint32_t(segments_.size()));
    for (const Segment& s : segments_)
        s.Save(image);
    const SavedStack& saved = SavedLists();
    image.WriteU32(std::uint32_t(saved.size()));
    for (const auto& list : saved) {
        image.WriteU32(std::uint32_t(list.size()));
        for (const Segment& s : list)
            s.Save(image);
    }
}

template <class T>
bool CMotionDataList<T>::Load(fileimage::CFileImageAnalyser& image)
{
    // Reported before reading, because a load that fails may already have replaced the segments.
    Changed();
    if (!ReadSegments(image, segments_))
        return false;
    std::uint32_t count = 0;
    if (!fileimage::ReadRecordCount(image, count))
        return false;
    if (count == 0) {
        saved_.reset();
        return true;
    }
    std::vector<std::vector<Segment>> saved;
    bool ok = true;
    // Stops at the first set that cannot be read completely; the sets so far, including the part
    // of that one, are still kept.
    for (std::uint32_t i = 0; i < count && ok; ++i) {
        saved.emplace_back();
        ok = ReadSegments(image, saved.back());
    }
    saved_.reset(new SavedStack(std::move(saved)));
    return ok;
}

float CMotionDataIntList::GetValueAsFloat(int t)
{
    if (segments_.empty())
        return 0.0f;
    float carried = float(segments_.front().beginValue);
    for (Segment& s : segments_) {
        if (t < s.beginTime)
            return carried;
        if (t == s.endTime)
            return float(s.endValue);
        // Unlike GetValue the result keeps its fraction: from 0 to 3 at factor 0.5 this gives 1.5,
        // where GetValue gives 1.
        if (t < s.endTime)
            return float(std::int64_t(s.endValue) - s.beginValue) * motiondetail::Factor(t, s) + float(s.beginValue);
        carried = float(s.endValue);
    }
    return carried;
}

std::int32_t CMotionDataIntList::GetIndexValue(int t)
{
    if (segments_.empty())
        return 0;
    std::int32_t carried = segments_.front().beginValue;
    for (Segment& s : segments_) {
        if (t < s.beginTime)
            return carried;
        // There is no separate case for t equal to the end time: that moment counts as finished.
        // From 0 to 4 over 0 to 1000, t = 500 gives index 2 and t = 1000 gives 3, so the end value
        // itself is not reached.
        if (t < s.endTime)
            return std::int32_t(motiondetail::TruncHeld(
                float(std::int64_t(s.endValue) - s.beginValue) * motiondetail::Factor(t, s) + float(s.beginValue)));
        // Subtracting in 64 bits avoids signed overflow when the end value is the smallest int.
        carried = std::int32_t(std::int64_t(s.endValue) - 1);
    }
    return carried;
}

std::string CMotionDataIntList::GetStringValue(int t) const
{
    // Stays empty before the first segment; in a gap or after the end it holds the text of the
    // segment last finished.
    std::string carried;
    for (const Segment& s : segments_) {
        if (t < s.beginTime)
            return carried;
        if (t < s.endTime)
            return s.StringValue();
        carried = s.StringValue();
    }
    return carried;
}

void CMotionWalk::Clear()
{
    // A list not added again after this has a count of 0, for which Value returns zero.
    for (Range& r : ranges_)
        r = {};
    inUse_ = 0;
    entries_.clear();
    segments_.clear();
}

template <class T>
void CMotionWalk::Add(int index, CMotionDataList<T>& list)
{
    Range& range = ranges_[index];
    // A list's entries lie together in the shared block, and this range is how Value finds them.
    range.first = std::uint32_t(entries_.size());
    range.count = std::uint32_t(list.segments_.size());
    if (range.count)
        inUse_ |= 1u << index;
    // Entries and segment pointers are appended in pairs, so one index serves both. The values are
    // stored as raw bits to let float and int lists share a block; Value must be called with the
    // type used here.
    for (CMotionData<T>& s : list.segments_) {
        const CMotionCurve* curve = s.LoadedCurve();
        // The marker tells a named curve still to be looked up from a straight segment, whose
        // pointer stays null.
        if (!curve && !s.Straight())
            curve = &motiondetail::kCurveToLoad;
        entries_.push_back({std::bit_cast<std::uint32_t>(s.beginValue), std::bit_cast<std::uint32_t>(s.endValue),
                            s.beginTime, s.endTime, curve});
        segments_.push_back(&s);
    }
}

template <class T>
const CMotionCurve* CMotionWalk::LoadCurve(std::size_t entry)
{
    // The pointer was stored without its type, so T has to be the value type the list was added
    // with. It points into the list's own vector and is valid only while that is unchanged.
    CMotionData<T>& segment = *static_cast<CMotionData<T>*>(segments_[entry]);
    LoadMotionCurve(segment, segment.CurveName());
    // The curve is now cached in the segment and in the entry, so the next Value call goes
    // straight to it.
    return entries_[entry].curve = segment.LoadedCurve();
}

// The template bodies above are visible only in this source file, so the value types used
// elsewhere have to be instantiated here.
template struct CMotionData<float>;
template struct CMotionData<std::int32_t>;
template class CMotionDataList<float>;
template class CMotionDataList<std::int32_t>;
template float GetMotionCurveFactor(int, CMotionData<float>&);
template float GetMotionCurveFactor(int, CMotionData<std::int32_t>&);
template float motiondetail::CurvedFactor(int, CMotionData<float>&);
template float motiondetail::CurvedFactor(int, CMotionData<std::int32_t>&);
template void LoadMotionCurve(CMotionData<float>&, const std::string&);
template void LoadMotionCurve(CMotionData<std::int32_t>&, const std::string&);
template void CMotionWalk::Add(int, CMotionDataList<float>&);
template void CMotionWalk::Add(int, CMotionDataList<std::int32_t>&);
template const CMotionCurve* CMotionWalk::LoadCurve<float>(std::size_t);
template const CMotionCurve* CMotionWalk::LoadCurve<std::int32_t>(std::size_t);

} // namespace partsengine
