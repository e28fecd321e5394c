#pragma once
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/sprites/geometry.h"
#include "parts/sprites/part_motion.h"

namespace math {
struct Matrix4;
}

namespace partsengine {

// The two shake noise tables every part and the engine share: 1024 values each
// in 0 <= v < 1 from the table generator seeded with 0 (x first, then y).
const std::vector<float>& GetNoiseTableX();
const std::vector<float>& GetNoiseTableY();
// The shake offset at t: about +-a/2 around 0, a new pair of noise values every 33 ms.
int ComputeShakeNoise(int t, float amplitude, const std::vector<float>& table);
// The game view's size from the main window; 0 x 0 without it.
void GetGameScreenSize(int& width, int& height);

// A part's motion lists, which drive its values over time.
struct CGUIMotionListSet {
    CMotionDataIntList shakeXMotion, shakeYMotion;
    CMotionDataFloatList scaleXMotion, scaleYMotion;
    CMotionDataFloatList rotateXMotion, rotateYMotion, rotateZMotion;
    CMotionDataIntList cgMotion;
    CMotionDataFloatList hGaugeMotion1, hGaugeMotion2;
    CMotionDataFloatList vGaugeMotion1, vGaugeMotion2;
    CMotionDataIntList numeralMotion;
    CMotionDataFloatList xMotion, yMotion;
    CMotionDataIntList alphaMotion;

    // The lists' indices in ForEach order.
    enum Index {
        kShakeX,
        kShakeY,
        kScaleX,
        kScaleY,
        kRotateX,
        kRotateY,
        kRotateZ,
        kCG,
        kHGauge1,
        kHGauge2,
        kVGauge1,
        kVGauge2,
        kNumeral,
        kX,
        kY,
        kAlpha,
        kCount
    };
    // Bit k set: list k holds integers.
    static constexpr std::uint32_t kIntLists =
        1u << kShakeX | 1u << kShakeY | 1u << kCG | 1u << kNumeral | 1u << kAlpha;

    template <class F>
    void ForEach(F f)
    {
        f(shakeXMotion), f(shakeYMotion), f(scaleXMotion), f(scaleYMotion), f(rotateXMotion), f(rotateYMotion);
        f(rotateZMotion), f(cgMotion), f(hGaugeMotion1), f(hGaugeMotion2), f(vGaugeMotion1), f(vGaugeMotion2);
        f(numeralMotion), f(xMotion), f(yMotion), f(alphaMotion);
    }
};

// The lists with their copy for the per-frame walk, made again at the first
// walk after any of them changed.
struct CGUIMotionLists : CGUIMotionListSet {
    CGUIMotionLists() { Watch(); }
    CGUIMotionLists(const CGUIMotionLists& other) : CGUIMotionListSet(other) { Watch(); }
    CGUIMotionLists(CGUIMotionLists&& other) noexcept : CGUIMotionListSet(std::move(other)) { Watch(); }
    CGUIMotionLists& operator=(const CGUIMotionLists& other)
    {
        CGUIMotionListSet::operator=(other);
        return *this;
    }
    CGUIMotionLists& operator=(CGUIMotionLists&& other) noexcept
    {
        CGUIMotionListSet::operator=(std::move(other));
        return *this;
    }

    // Calls f(k, value) for each list k named in lists (bit k) that has
    // segments, value being its GetValue(t) (an int32_t or a float).
    template <class F>
    void Walk(int t, std::uint32_t lists, F f)
    {
        if (changed_)
            Rebuild();
        for (std::uint32_t m = lists & walk_.InUse(); m; m &= m - 1) {
            const int k = std::countr_zero(m);
            if (kIntLists >> k & 1)
                f(k, walk_.Value<std::int32_t>(k, t));
            else
                f(k, walk_.Value<float>(k, t));
        }
    }

private:
    void Watch()
    {
        ForEach([this](auto& list) { list.ReportChangesTo(&changed_); });
    }
    void Rebuild();

    bool changed_ = true;
    CMotionWalk walk_;
};

// The state every part carries whatever its kind.
class CGUIModel {
public:
    CGUIModel();
    virtual ~CGUIModel() = default;
    CGUIModel(const CGUIModel&) = default;
    CGUIModel& operator=(const CGUIModel&) = default;
    // Back to a new model's state; the vectors keep their room.
    void Reset();

    void SetAddColor(int r, int g, int b);
    void SetMultiplyColor(int r, int g, int b);
    void InsertChild(int number, int index);
    void RemoveChildNumber(int number);
    bool HasChild(int number) const;

    void AddMoveMotion(float x0, float y0, float x1, float y1, int beginTime, int endTime, const std::string& curve);
    void AddHGaugeMotion(float a0, float b0, float a1, float b1, int beginTime, int endTime, const std::string& curve);
    void AddVGaugeMotion(float a0, float b0, float a1, float b1, int beginTime, int endTime, const std::string& curve);
    void AddShakeMotion(int xAmplitude, int yAmplitude, int beginTime, int endTime);
    void AddCGMotionClear(int time);

    void StartMotions();
    void ClearMotions();
    void UpdateMotions(int elapsed, bool fast);
    bool GetCGMotionName(std::string& name);
    void PushMotions();
    void PopMotions();

    // Screen points of picture corners (offsets from the pivot) turned by m and projected.
    void ProjectSpriteCorners2D(const float (*corners)[2], int count, const math::Matrix4& m, float cx, float cy,
                                float (*out)[2]) const;
    // The same corners as homogeneous points (x, y, z, w) for the engine sprite's four-corner placement.
    void ProjectSpriteCorners(const float (*corners)[2], int count, const math::Matrix4& m, float cx, float cy,
                              float (*out)[4]) const;

    void Save(fileimage::CFileImageMaker& image) const;
    bool Load(fileimage::CFileImageAnalyser& image);
    // As Load into a new model, over one that held another part's values.
    bool LoadAsNew(fileimage::CFileImageAnalyser& image);

    // What every part's per-frame update reads comes first, together.
    bool dirty = true;
    bool show = true;
    bool messageWindowLink = false;
    bool saveFlag = true;
    bool stateLock = false;
    bool textureFlag = false;
    float x = 0, y = 0;
    std::int32_t z = 0;
    std::int32_t shakeX = 0, shakeY = 0;
    std::int32_t alpha = 255;
    float fadeRate = 1.0f;
    std::int32_t parent = 0;
    std::vector<std::int32_t> children;
    std::int32_t cursorLinkPart = 0;
    std::int32_t hScrollLink = 0;
    std::int32_t vScrollLink = 0;
    std::int32_t rateScrollLink = 0;
    std::int32_t checkBoxLink = 0;
    std::int32_t originMode = 1;
    std::int32_t tag = -1;
    std::int32_t addColor[3] = {0, 0, 0};
    std::int32_t multiplyColor[3] = {255, 255, 255};
    std::int32_t blendMode = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    float rotateX = 0, rotateY = 0, rotateZ = 0;
    std::int32_t scriptValues[4] = {0, 0, 0, 0};
    std::int32_t alphaClipper = 0;
    std::int32_t textureOption = 1;
    std::int32_t fastMultiplier = 3;
    std::int32_t motionTime = 0;
    std::int32_t motionEndTime = 0;
    std::vector<std::int32_t> savedMotionTimes;
    std::vector<std::int32_t> savedEndTimes;
    // The room a layout box leaves around this part; saved after the rest.
    std::int32_t marginTop = 0, marginBottom = 0, marginLeft = 0, marginRight = 0;

    // The motion lists, made at the first use: most parts never move, and
    // a part without them has every list empty.
    CGUIMotionLists& Motions()
    {
        if (!motions_.lists)
            motions_.lists = std::make_unique<CGUIMotionLists>();
        return *motions_.lists;
    }
    // The lists, or null while none was ever needed.
    CGUIMotionLists* MotionsIfAny() { return motions_.lists.get(); }
    const CGUIMotionLists* MotionsIfAny() const { return motions_.lists.get(); }
    // The part's view and projection, built for the screen size at its making.
    const CProjection& Projection() const { return *projection_; }

private:
    template <class F>
    void ForEachList(F f);
    template <class Reader>
    bool ReadFixedFields(Reader& image);
    // Reads a list record into that list; an empty record into a model
    // without lists makes none.
    template <class List>
    bool LoadList(fileimage::CFileImageAnalyser& image, List CGUIMotionListSet::*list)
    {
        return SkipEmptyLists<1>(image) || LoadListRecord(image, list);
    }
    template <class List>
    bool LoadListRecord(fileimage::CFileImageAnalyser& image, List CGUIMotionListSet::*list);
    // Skips that many list records when the model has no lists and every
    // one of them is empty; else reads nothing.
    template <std::size_t Count>
    bool SkipEmptyLists(fileimage::CFileImageAnalyser& image);

    // The lists, copied with the model.
    struct MotionBox {
        MotionBox() = default;
        MotionBox(const MotionBox& other)
            : lists(other.lists ? std::make_unique<CGUIMotionLists>(*other.lists) : nullptr)
        {}
        MotionBox& operator=(const MotionBox& other)
        {
            if (this != &other)
                lists = other.lists ? std::make_unique<CGUIMotionLists>(*other.lists) : nullptr;
            return *this;
        }
        std::unique_ptr<CGUIMotionLists> lists;
    };

    const CProjection* projection_;
    MotionBox motions_;
};

} // namespace partsengine
