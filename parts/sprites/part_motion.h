#pragma once
// A part's motions: curves and the int and float segment lists of a part's
// animated values. The 3D engine's bone motions are engine3d/model/motion.h.
#include <bit>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"

namespace partsengine {

// A control point of a motion curve; only y shapes the value, x the piece weights.
struct CMotionCurvePoint {
    float x = 0;
    float y = 0;
    bool operator==(const CMotionCurvePoint&) const = default;
};

// A curve as read from its table: 3k + 1 control points from (0, 0) to
// (1, 1), and each cubic piece's share of a segment's time. Segments that
// read equal tables share one.
struct CMotionCurve {
    std::vector<CMotionCurvePoint> points;
    std::vector<float> weights;
    bool operator==(const CMotionCurve&) const = default;
};

// What a segment holds besides its values and times.
struct CMotionDataDetail {
    std::string stringValue;
    std::string curveName;
    // Owns the segment's curve when the table was found.
    std::shared_ptr<const CMotionCurve> curve;
};

template <class T>
struct CMotionData;
template <class T>
void LoadMotionCurve(CMotionData<T>& segment, const std::string& name);

// One motion segment: a value moving from begin to end between two times,
// straight or along a named curve; int segments may carry a text. The walk
// over a list reads only the values, the times and the curve, which come
// first; the texts live apart, so that a frame's walks stay in few cache lines.
template <class T>
struct CMotionData {
    CMotionData() = default;
    CMotionData(T beginValue, T endValue, int beginTime, int endTime, std::string curveName = {},
                std::string stringValue = {});
    CMotionData(const CMotionData& other);
    CMotionData& operator=(const CMotionData& other);
    CMotionData(CMotionData&&) noexcept = default;
    CMotionData& operator=(CMotionData&&) noexcept = default;

    void Save(fileimage::CFileImageMaker& image) const;
    bool Load(fileimage::CFileImageAnalyser& image);

    const std::string& StringValue() const { return detail_ ? detail_->stringValue : Empty(); }
    const std::string& CurveName() const { return detail_ ? detail_->curveName : Empty(); }
    // The curve cache: looked up once (found or not), cleared by a load; a copy keeps it.
    bool CurveLoaded() const { return curve_ != nullptr; }
    // The curve looked up: empty for a name the table lacks, or before the look-up.
    const CMotionCurve& Curve() const;
    // The same, null before the look-up.
    const CMotionCurve* LoadedCurve() const { return curve_; }
    // No curve name: the value moves in a straight line.
    bool Straight() const { return !curve_ && (!detail_ || detail_->curveName.empty()); }

    T beginValue{};
    T endValue{};
    int beginTime = 0;
    int endTime = 0;

private:
    friend void LoadMotionCurve<T>(CMotionData<T>& segment, const std::string& name);
    static const std::string& Empty();

    // The curve once looked up: a shared one, or an empty one for a name the table lacks.
    const CMotionCurve* curve_ = nullptr;
    std::unique_ptr<CMotionDataDetail> detail_;
};

using CMotionDataFloat = CMotionData<float>;
using CMotionDataInt = CMotionData<std::int32_t>;

// The interpolation factor of time t inside the segment (t lies in its span):
// straight 0..1, or along the segment's curve, which is loaded at first use.
// A curve that cannot place t (a piece under 1 ms, a broken table) gives 1.0.
template <class T>
float GetMotionCurveFactor(int t, CMotionData<T>& segment);

// Fills the segment's curve cache from the table of that name in the main EX
// file, once: a missing table leaves it empty (the factor is then 1.0).
template <class T>
void LoadMotionCurve(CMotionData<T>& segment, const std::string& name);

namespace motiondetail {

// The factor of a segment with a curve name, the curve looked up at first use.
template <class T>
float CurvedFactor(int t, CMotionData<T>& segment);

// The factor at t along a curve already looked up, for a segment over these times.
float LoadedCurveFactor(const CMotionCurve& curve, int t, int beginTime, int endTime);

// Stands for a curve not yet looked up in a walk's copy of a segment.
inline const CMotionCurve kCurveToLoad{};

// A product truncated toward zero and held to the 32-bit range; NaN counts as 0.
inline std::int64_t TruncHeld(float v)
{
    if (!(v > -2147483648.0f))
        return v != v ? 0 : INT32_MIN;
    if (!(v < 2147483648.0f))
        return INT32_MAX;
    return std::int64_t(v);
}

inline std::int32_t Held(std::int64_t v)
{
    return std::int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

template <class T>
inline float Factor(int t, CMotionData<T>& segment)
{
    if (!segment.Straight())
        return CurvedFactor(t, segment);
    return float(std::int64_t(t) - segment.beginTime) / float(std::int64_t(segment.endTime) - segment.beginTime);
}

} // namespace motiondetail

// A list of segments evaluated in order (ascending begin time), with a stack
// of pushed segment sets.
template <class T>
class CMotionDataList {
public:
    using Segment = CMotionData<T>;
    using SavedStack = std::vector<std::vector<Segment>>;

    CMotionDataList() = default;
    // A copy or a moved list reports its changes to no one until told to.
    CMotionDataList(const CMotionDataList& other);
    CMotionDataList& operator=(const CMotionDataList& other);
    CMotionDataList(CMotionDataList&& other) noexcept
        : segments_(std::move(other.segments_)),
          saved_(std::move(other.saved_))
    {}
    CMotionDataList& operator=(CMotionDataList&& other) noexcept
    {
        segments_ = std::move(other.segments_);
        saved_ = std::move(other.saved_);
        Changed();
        return *this;
    }

    // 0 when empty; before a segment the previous segment's end value (the first begin value before all).
    T GetValue(int t);
    bool IsEmpty() const { return segments_.empty(); }
    void Add(const Segment& segment)
    {
        segments_.push_back(segment);
        Changed();
    }
    void SortByBeginTime();
    // The largest end time, INT_MIN when the list is empty.
    int GetLatestEndTime() const;
    void EraseAll()
    {
        segments_.clear();
        Changed();
    }
    void Push();
    void Pop();

    void Save(fileimage::CFileImageMaker& image) const;
    bool Load(fileimage::CFileImageAnalyser& image);

    const std::vector<Segment>& Segments() const { return segments_; }
    const SavedStack& SavedLists() const;

    // Every later change of the segments sets *flag (a copy of the segments
    // kept elsewhere is then out of date).
    void ReportChangesTo(bool* flag) { changed_ = flag; }

protected:
    friend class CMotionWalk;
    void Changed()
    {
        if (changed_)
            *changed_ = true;
    }

    std::vector<Segment> segments_;
    // Made at the first push: a frame's walks read the lists' heads, which stay small.
    std::unique_ptr<SavedStack> saved_;
    bool* changed_ = nullptr;
};

// Every part's lists are walked each frame: the walk is inline, the curves are not.
template <class T>
inline T CMotionDataList<T>::GetValue(int t)
{
    if (segments_.empty())
        return T{};
    T carried = segments_.front().beginValue;
    for (Segment& s : segments_) {
        if (t < s.beginTime)
            return carried;
        if (t == s.endTime)
            return s.endValue;
        if (t < s.endTime) {
            const float f = motiondetail::Factor(t, s);
            if constexpr (std::is_same_v<T, float>)
                return s.beginValue + (s.endValue - s.beginValue) * f;
            else
                return motiondetail::Held(std::int64_t(s.beginValue) +
                                          motiondetail::TruncHeld(float(std::int64_t(s.endValue) - s.beginValue) * f));
        }
        carried = s.endValue;
    }
    return carried;
}

class CMotionDataFloatList : public CMotionDataList<float> {};

// Up to 16 lists' segments in one block for the per-frame walk, in list
// order: values, times and curve, without the texts. Walking every list of a
// part reads this block and not a block a list; a list's value is the one
// GetValue gives, to the bit. Whoever builds it builds it again when a list
// changes.
class CMotionWalk {
public:
    static constexpr int kMaxLists = 16;

    void Clear();
    // Adds the list at that index (each index once, in rising order after a Clear).
    template <class T>
    void Add(int index, CMotionDataList<T>& list);
    // Bit k set: list k has segments.
    std::uint32_t InUse() const { return inUse_; }
    // List index's value at t, as its GetValue(t) (T its value type).
    template <class T>
    T Value(int index, int t);

private:
    struct Entry {
        std::uint32_t beginBits, endBits;
        int beginTime, endTime;
        // Null for a straight segment; kCurveToLoad before the first look-up.
        const CMotionCurve* curve;
    };
    struct Range {
        std::uint32_t first = 0, count = 0;
    };
    template <class T>
    const CMotionCurve* LoadCurve(std::size_t entry);

    Range ranges_[kMaxLists];
    std::uint32_t inUse_ = 0;
    std::vector<Entry> entries_;
    // The list's segment of each entry, for the curve look-up.
    std::vector<void*> segments_;
};

template <class T>
inline T CMotionWalk::Value(int index, int t)
{
    const Range range = ranges_[index];
    if (range.count == 0)
        return T{};
    const Entry* const first = entries_.data() + range.first;
    const Entry* const last = first + range.count;
    T carried = std::bit_cast<T>(first->beginBits);
    for (const Entry* e = first; e != last; ++e) {
        if (t < e->beginTime)
            return carried;
        if (t == e->endTime)
            return std::bit_cast<T>(e->endBits);
        if (t < e->endTime) {
            const T begin = std::bit_cast<T>(e->beginBits), end = std::bit_cast<T>(e->endBits);
            float f;
            if (e->curve) {
                const CMotionCurve* curve = e->curve;
                if (curve == &motiondetail::kCurveToLoad)
                    curve = LoadCurve<T>(std::size_t(e - entries_.data()));
                f = motiondetail::LoadedCurveFactor(*curve, t, e->beginTime, e->endTime);
            } else {
                f = float(std::int64_t(t) - e->beginTime) / float(std::int64_t(e->endTime) - e->beginTime);
            }
            if constexpr (std::is_same_v<T, float>)
                return begin + (end - begin) * f;
            else
                return motiondetail::Held(std::int64_t(begin) +
                                          motiondetail::TruncHeld(float(std::int64_t(end) - begin) * f));
        }
        carried = std::bit_cast<T>(e->endBits);
    }
    return carried;
}

class CMotionDataIntList : public CMotionDataList<std::int32_t> {
public:
    float GetValueAsFloat(int t);
    // The index of the segment in force; a finished segment gives its end value - 1.
    std::int32_t GetIndexValue(int t);
    std::string GetStringValue(int t) const;
};

} // namespace partsengine
