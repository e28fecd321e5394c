#include "parts/sprites/motion.h"

#include <algorithm>

namespace partsengine {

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

template <class T>
bool CMotionData<T>::Load(fileimage::CFileImageAnalyser& image)
{
    curveLoaded = false;
    return image.ReadString(stringValue) && image.ReadString(curveName) && ReadValue(image, beginValue) &&
        ReadValue(image, endValue) && image.ReadInt(beginTime) && image.ReadInt(endTime);
}

// Curves are drawn straight until the curve tables are read.
template <class T>
float GetMotionCurveFactor(int t, CMotionData<T>& segment)
{
    segment.curveLoaded = true;
    const float span = float(std::int64_t(segment.endTime) - segment.beginTime);
    return float(std::int64_t(t) - segment.beginTime) / span;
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
        if (t == s.endTime)
            return s.endValue;
        if (t < s.endTime) {
            const float f = GetMotionCurveFactor(t, s);
            if constexpr (std::is_same_v<T, float>)
                return s.beginValue + (s.endValue - s.beginValue) * f;
            else
                return T(std::int64_t(s.beginValue) + std::int64_t(float(std::int64_t(s.endValue) - s.beginValue) * f));
        }
        carried = s.endValue;
    }
    return carried;
}

template <class T>
void CMotionDataList<T>::SortByBeginTime()
{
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
void CMotionDataList<T>::Push()
{
    saved_.push_back(std::move(segments_));
    segments_.clear();
}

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

std::int32_t CMotionDataIntList::GetIndexValue(int t)
{
    if (segments_.empty())
        return 0;
    std::int32_t carried = segments_.front().beginValue;
    for (Segment& s : segments_) {
        if (t < s.beginTime)
            return carried;
        if (t < s.endTime)
            return std::int32_t(float(std::int64_t(s.endValue) - s.beginValue) * GetMotionCurveFactor(t, s) +
                                float(s.beginValue));
        carried = std::int32_t(std::int64_t(s.endValue) - 1);
    }
    return carried;
}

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

template struct CMotionData<float>;
template struct CMotionData<std::int32_t>;
template class CMotionDataList<float>;
template class CMotionDataList<std::int32_t>;
template float GetMotionCurveFactor(int, CMotionData<float>&);
template float GetMotionCurveFactor(int, CMotionData<std::int32_t>&);

} // namespace partsengine
