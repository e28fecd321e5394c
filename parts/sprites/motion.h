#pragma once
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"

namespace partsengine {

// A record's u32 count; one whose top bit is set reads as 0.
bool ReadCount(fileimage::CFileImageAnalyser& image, std::uint32_t& count);

// A control point of a motion curve; only y shapes the value, x the piece weights.
struct CMotionCurvePoint {
    float x = 0;
    float y = 0;
    bool operator==(const CMotionCurvePoint&) const = default;
};

// One motion segment: a value moving from begin to end between two times,
// straight or along a named curve; int segments may carry a text.
template <class T>
struct CMotionData {
    CMotionData() = default;
    CMotionData(T beginValue, T endValue, int beginTime, int endTime, std::string curveName = {},
                std::string stringValue = {})
        : beginValue(beginValue),
          endValue(endValue),
          beginTime(beginTime),
          endTime(endTime),
          stringValue(std::move(stringValue)),
          curveName(std::move(curveName))
    {}

    void Save(fileimage::CFileImageMaker& image) const;
    bool Load(fileimage::CFileImageAnalyser& image);

    T beginValue{};
    T endValue{};
    int beginTime = 0;
    int endTime = 0;
    std::string stringValue;
    std::string curveName;
    // Curve cache: looked up once (found or not), cleared by a load; a copy keeps it.
    bool curveLoaded = false;
    std::vector<CMotionCurvePoint> curvePoints;
    // Each cubic piece's share of the segment's time.
    std::vector<float> pieceWeights;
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

// A list of segments evaluated in order (ascending begin time), with a stack
// of pushed segment sets.
template <class T>
class CMotionDataList {
public:
    using Segment = CMotionData<T>;

    // 0 when empty; before a segment the previous segment's end value (the first begin value before all).
    T GetValue(int t);
    bool IsEmpty() const { return segments_.empty(); }
    void Add(const Segment& segment) { segments_.push_back(segment); }
    void SortByBeginTime();
    // The largest end time, INT_MIN when the list is empty.
    int GetLatestEndTime() const;
    void EraseAll() { segments_.clear(); }
    void Push();
    void Pop();

    void Save(fileimage::CFileImageMaker& image) const;
    bool Load(fileimage::CFileImageAnalyser& image);

    std::vector<Segment>& Segments() { return segments_; }
    const std::vector<Segment>& Segments() const { return segments_; }
    const std::vector<std::vector<Segment>>& SavedLists() const { return saved_; }

protected:
    std::vector<Segment> segments_;
    std::vector<std::vector<Segment>> saved_;
};

class CMotionDataFloatList : public CMotionDataList<float> {};

class CMotionDataIntList : public CMotionDataList<std::int32_t> {
public:
    float GetValueAsFloat(int t);
    // The index of the segment in force; a finished segment gives its end value - 1.
    std::int32_t GetIndexValue(int t);
    std::string GetStringValue(int t) const;
};

} // namespace partsengine
