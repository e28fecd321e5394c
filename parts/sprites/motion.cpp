/*
 * Works out animated values from lists of segments, each running from a begin to an end value
 * between two times, evenly or along a named curve. The getters walk the list in order and carry
 * the last end value across gaps, so they need the segments sorted by begin time.
 * GetMotionCurveFactor turns a time into a share of the way, loading the curve into the segment on
 * first use. Push and Pop set whole lists aside and bring them back.
 */
#include "parts/sprites/motion.h"

#include <algorithm>
#include <cmath>

#include "base/common/string_wrapper.h"
#include "data/main_ex_file.h"

namespace partsengine {

// A count with the top bit set, such as 0xFFFFFFFF, is taken as an empty list, not as a failure.
bool ReadCount(fileimage::CFileImageAnalyser& image, std::uint32_t& count)
{
    if (!image.ReadU32(count))
        return false;
    if (count & 0x80000000u)
        count = 0;
    return true;
}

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
    if (!ReadCount(image, count))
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
void CMotionData<T>::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteString(stringValue.c_str());
    image.WriteString(curveName.c_str());
    WriteValue(image, beginValue);
    WriteValue(image, endValue);
    image.WriteInt(beginTime);
    image.WriteInt(endTime);
}

// The cached curve goes first, as the name read next may be another; with curveLoaded left set,
// the old points would stay in use.
template <class T>
bool CMotionData<T>::Load(fileimage::CFileImageAnalyser& image)
{
    curveLoaded = false;
    curvePoints.clear();
    pieceWeights.clear();
    return image.ReadString(stringValue) && image.ReadString(curveName) && ReadValue(image, beginValue) &&
        ReadValue(image, endValue) && image.ReadInt(beginTime) && image.ReadInt(endTime);
}

namespace {

// The curve table of that name: rows of (x, y) floats, padded with (1, 1) to
// whole cubic pieces and pinned to run from (0, 0) to (1, 1).
void ReadCurve(const std::string& name, std::vector<CMotionCurvePoint>& points, std::vector<float>& weights)
{
    IEXFile* ex = GetMainEXFileComponent();
    // Without a table the weights stay empty, and GetMotionCurveFactor then answers 1: the segment
    // shows its end value from the start.
    if (!ex)
        return;
    common::CStringWrapper key(name.c_str());
    const int item = ex->GetHandle(&key);
    if (!ex->Exist(item))
        return;
    points.clear();
    const int rows = ex->GetNumofRow(item);
    for (int row = 0; row < rows; ++row) {
        const float x = ex->ExistCell(item, row, 0) ? ex->GetCellFloat(item, row, 0) : 0.0f;
        const float y = ex->ExistCell(item, row, 1) ? ex->GetCellFloat(item, row, 1) : 0.0f;
        points.push_back({x, y});
    }
    // Neighbouring pieces share an end point, so n pieces need 3n + 1 points: 5 rows are padded to
    // 7 points, an empty table to 4.
    while (points.size() < 4 || points.size() % 3 != 1)
        points.push_back({1.0f, 1.0f});
    points.front() = {0.0f, 0.0f};
    points.back() = {1.0f, 1.0f};

    const std::size_t pieces = (points.size() - 1) / 3;
    weights.assign(pieces, 0.0f);
    float total = 0;
    for (std::size_t i = 0; i < pieces; ++i) {
        const CMotionCurvePoint& p0 = points[3 * i];
        const CMotionCurvePoint& p3 = points[3 * i + 3];
        // A piece's share of the time follows the straight distance between its ends. Ends at (0,
        // 0), (0.3, 0.4) and (1, 1) give lengths 0.5 and about 0.92, so shares of about 0.35 and
        // 0.65.
        weights[i] = std::sqrt((p3.x - p0.x) * (p3.x - p0.x) + (p3.y - p0.y) * (p3.y - p0.y));
        total += weights[i];
    }
    const float scale = 1.0f / total;
    for (float& w : weights)
        w *= scale;
}

// The cubic Bezier of one piece's y values at s in 0..1.
float PieceValue(const CMotionCurvePoint* p, float s)
{
    const float r = 1.0f - s;
    return ((3.0f * p[1].y * s + p[0].y * r) * r + 3.0f * p[2].y * s * s) * r + p[3].y * s * s * s;
}

// A product truncated toward zero and held to the 32-bit range; NaN counts as 0.
std::int64_t TruncHeld(float v)
{
    // A negated comparison, so NaN lands here as well as values too low.
    if (!(v > -2147483648.0f))
        return v != v ? 0 : INT32_MIN;
    if (!(v < 2147483648.0f))
        return INT32_MAX;
    return std::int64_t(v);
}

std::int32_t Held(std::int64_t v) { return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

template <class T>
void LoadMotionCurve(CMotionData<T>& segment, const std::string& name)
{
    if (segment.curveLoaded)
        return;
    // Set before reading, so a missing table is not looked up again on each call. A different name
    // has no effect until Load clears the flag.
    segment.curveLoaded = true;
    ReadCurve(name, segment.curvePoints, segment.pieceWeights);
}

template <class T>
float GetMotionCurveFactor(int t, CMotionData<T>& segment)
{
    // The getters call this only with beginTime <= t < endTime, so span is above zero. The
    // differences are taken in 64 bits because two 32-bit times can lie further apart than an int
    // holds.
    const float span = float(std::int64_t(segment.endTime) - segment.beginTime);
    float u = float(std::int64_t(t) - segment.beginTime) / span;
    if (segment.curveName.empty())
        return u;
    LoadMotionCurve(segment, segment.curveName);
    const std::vector<float>& weights = segment.pieceWeights;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const float w = weights[i];
        // With weights 0.25 and 0.75, a span of 1000 and t 500 past the begin, u = 0.5 passes the
        // first piece and is 0.25 in the second; s is then 250 / 750, a third of that piece.
        if (u >= 0.0f && u < w) {
            // Weights are at most 1 (a broken table gives NaN, which takes no
            // time), so both products lie well inside 64 bits.
            const std::int64_t whole = std::int64_t(w * span);
            // A piece shorter than a millisecond has no time to run: it is done.
            if (whole == 0)
                return 1.0f;
            const float s = float(std::int64_t(u * span)) / float(whole);
            const float f = PieceValue(&segment.curvePoints[3 * i], s);
            // Values too large for floats in the table finish the segment too.
            return std::isfinite(f) ? f : 1.0f;
        }
        u -= w;
    }
    return 1.0f;
}

template <class T>
T CMotionDataList<T>::GetValue(int t)
{
    if (segments_.empty())
        return T{};
    T carried = segments_.front().beginValue;
    for (Segment& s : segments_) {
        if (t < s.beginTime)
            return carried;
        // Testing the end first gives the exact end value and covers a segment of no length. Where
        // one segment ends as the next begins, the earlier one's end value wins.
        if (t == s.endTime)
            return s.endValue;
        if (t < s.endTime) {
            const float f = GetMotionCurveFactor(t, s);
            // Whole numbers truncate the change, not the sum: from 10 to 0 at a factor of 0.25 the
            // change -2.5 becomes -2, giving 8.
            if constexpr (std::is_same_v<T, float>)
                return s.beginValue + (s.endValue - s.beginValue) * f;
            else
                return Held(std::int64_t(s.beginValue) + TruncHeld(float(std::int64_t(s.endValue) - s.beginValue) * f));
        }
        carried = s.endValue;
    }
    return carried;
}

// The sort is stable, so segments with the same begin time keep their order in the list.
template <class T>
void CMotionDataList<T>::SortByBeginTime()
{
    std::stable_sort(segments_.begin(), segments_.end(),
                     [](const Segment& a, const Segment& b) { return a.beginTime < b.beginTime; });
}

template <class T>
int CMotionDataList<T>::GetLatestEndTime() const
{
    // The segment that begins last need not end last, so all are compared. An empty list answers
    // INT_MIN.
    int latest = INT_MIN;
    for (const Segment& s : segments_)
        latest = std::max(latest, s.endTime);
    return latest;
}

template <class T>
void CMotionDataList<T>::Push()
{
    saved_.push_back(std::move(segments_));
    segments_.clear();
}

// The segments in use are thrown away for the list pushed last; with nothing pushed they stay.
template <class T>
void CMotionDataList<T>::Pop()
{
    if (saved_.empty())
        return;
    segments_ = std::move(saved_.back());
    saved_.pop_back();
}

template <class T>
void CMotionDataList<T>::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteU32(std::uint32_t(segments_.size()));
    for (const Segment& s : segments_)
        s.Save(image);
    // Pushed lists follow oldest first, so after a load Pop still takes the newest from the back.
    image.WriteU32(std::uint32_t(saved_.size()));
    for (const auto& list : saved_) {
        image.WriteU32(std::uint32_t(list.size()));
        for (const Segment& s : list)
            s.Save(image);
    }
}

template <class T>
bool CMotionDataList<T>::Load(fileimage::CFileImageAnalyser& image)
{
    if (!ReadSegments(image, segments_))
        return false;
    std::uint32_t count = 0;
    if (!ReadCount(image, count))
        return false;
    if (count == 0) {
        saved_.clear();
        return true;
    }
    std::vector<std::vector<Segment>> saved;
    bool ok = true;
    for (std::uint32_t i = 0; i < count && ok; ++i) {
        saved.emplace_back();
        ok = ReadSegments(image, saved.back());
    }
    saved_ = std::move(saved);
    return ok;
}

// The same walk as GetValue without truncation: halfway from 0 to 3 this gives 1.5 where GetValue
// gives 1.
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
        if (t < s.endTime)
            return float(std::int64_t(s.endValue) - s.beginValue) * GetMotionCurveFactor(t, s) + float(s.beginValue);
        carried = float(s.endValue);
    }
    return carried;
}

// The end value is one past the last index: for 0 to 4 over times 0..400, 100 gives 1, 399 gives
// 3, and from 400 on the carried value is 4 - 1 = 3.
std::int32_t CMotionDataIntList::GetIndexValue(int t)
{
    if (segments_.empty())
        return 0;
    std::int32_t carried = segments_.front().beginValue;
    for (Segment& s : segments_) {
        if (t < s.beginTime)
            return carried;
        if (t < s.endTime)
            return std::int32_t(TruncHeld(float(std::int64_t(s.endValue) - s.beginValue) * GetMotionCurveFactor(t, s) +
                                          float(s.beginValue)));
        carried = std::int32_t(std::int64_t(s.endValue) - 1);
    }
    return carried;
}

// Before the first segment the answer is empty, unlike the number getters, which give the first
// begin value there.
std::string CMotionDataIntList::GetStringValue(int t) const
{
    std::string carried;
    for (const Segment& s : segments_) {
        if (t < s.beginTime)
            return carried;
        if (t < s.endTime)
            return s.stringValue;
        carried = s.stringValue;
    }
    return carried;
}

// The template bodies are in this file, so other files can link only against the types named here;
// another value type needs its own lines.
template struct CMotionData<float>;
template struct CMotionData<std::int32_t>;
template class CMotionDataList<float>;
template class CMotionDataList<std::int32_t>;
template float GetMotionCurveFactor(int, CMotionData<float>&);
template float GetMotionCurveFactor(int, CMotionData<std::int32_t>&);
template void LoadMotionCurve(CMotionData<float>&, const std::string&);
template void LoadMotionCurve(CMotionData<std::int32_t>&, const std::string&);

} // namespace partsengine
