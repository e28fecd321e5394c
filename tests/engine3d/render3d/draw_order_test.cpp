/*
 * Checks the order in which a list of drawables is drawn and how the list passes a draw on to
 * them. FakeDrawable answers the sort's questions with fixed values and records the arguments of
 * its last draw. The tests add pointers into a vector to a CDrawInstanceList, so the vector must
 * be complete before the first address is taken, as growing it would move the drawables. Small
 * cases with known answers pin down the rules, and longer lists check stability and that nothing
 * is lost.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine3d/render3d/draw_order.h"
#include "engine3d/render3d/drawable.h"

namespace sealengine {
namespace {

// A drawable with chosen sort values. The list holds it by pointer, so it has to outlive the
// list's use of it.
struct FakeDrawable : CDrawInstance {
    FakeDrawable(char name, bool transparent, float depth, std::uintptr_t defaultKey, std::uintptr_t indexedKey)
        : name(name),
          transparent(transparent),
          depth(depth),
          defaultKey(defaultKey),
          indexedKey(indexedKey)
    {}
    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine) override
    {
        // The log is shared between drawables, so its letters show the order of the calls. Without
        // one, just the arguments are kept.
        if (log)
            *log += name;
        lastPass = pass;
        lastRenderer = renderer;
        lastEngine = engine;
        return result;
    }
    bool IsTransparent() override { return transparent; }
    float GetDepth() override { return depth; }
    // Two keys let a test make drawables tie on the default key and differ on the indexed one.
    std::uintptr_t GetSortKey(bool indexed) override { return indexed ? indexedKey : defaultKey; }

    char name;
    bool transparent;
    float depth;
    std::uintptr_t defaultKey, indexedKey;
    // Set to false to make this drawable fail its draw.
    bool result = true;
    std::string* log = nullptr;
    int lastPass = -1;
    CRenderer* lastRenderer = nullptr;
    IGraphEngine* lastEngine = nullptr;
};

FakeDrawable Opaque(char name, std::uintptr_t defaultKey, std::uintptr_t indexedKey)
{
    return FakeDrawable(name, false, 0.0f, defaultKey, indexedKey);
}

// Both keys are 0, so depth is what tells transparent drawables apart.
FakeDrawable Transparent(char name, float depth) { return FakeDrawable(name, true, depth, 0, 0); }

// Returns the names in sorted order, such as "dbca". The argument is not const because the list
// takes pointers to mutable drawables.
std::string SortedNames(std::vector<FakeDrawable>& drawables)
{
    CDrawInstanceList list;
    for (FakeDrawable& d : drawables)
        list.Add(&d);
    SortDrawInstances(list);
    std::string names;
    // The cast down is valid because the list was filled with FakeDrawable objects just above.
    for (CDrawInstance* d : list.Items())
        names += static_cast<FakeDrawable*>(d)->name;
    return names;
}

TEST(DrawOrderTest, SortsOpaqueByTextureThenTransparentFarToNear)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<FakeDrawable> drawables;
        const char* expected;
    };
    // Opaque takes the name, the default key and the indexed key. In the first case b and d share
    // the lowest default key, 10, and d goes first because its indexed key 2 is below 9. Then come
    // c at 20 and a at 30. Read as signed, UINTPTR_MAX would be -1 and sort first, which the
    // unsigned case rules out.
    std::vector<Case> cases = {
        {"opaque grouped by default key",
         {Opaque('a', 30, 1), Opaque('b', 10, 9), Opaque('c', 20, 5), Opaque('d', 10, 2)},
         "dbca"},
        {"equal default keys fall back to the indexed key",
         {Opaque('a', 7, 3), Opaque('b', 7, 1), Opaque('c', 7, 2)},
         "bca"},
        {"a null default key orders by indexed key only", {Opaque('a', 0, 5), Opaque('b', 99, 2)}, "ba"},
        {"both default keys null", {Opaque('a', 0, 9), Opaque('b', 0, 4), Opaque('c', 0, 0)}, "cba"},
        {"keys compare unsigned", {Opaque('a', UINTPTR_MAX, 0), Opaque('b', 1, 0)}, "ba"},
        {"every opaque before every transparent",
         {Transparent('t', 100.0f), Opaque('o', 5, 5), Transparent('u', 1.0f), Opaque('p', 1, 1)},
         "potu"},
        {"only transparent: largest depth first",
         {Transparent('a', 1.0f), Transparent('b', 5.0f), Transparent('c', -2.0f), Transparent('d', 3.0f)},
         "bdac"},
        {"equal depths keep insertion order",
         {Transparent('a', 2.0f), Transparent('b', 4.0f), Transparent('c', 2.0f), Transparent('d', 2.0f)},
         "bacd"},
        {"equal opaque keys keep insertion order",
         {Opaque('a', 4, 4), Opaque('b', 4, 4), Opaque('c', 3, 3), Opaque('d', 4, 4)},
         "cabd"},
        {"a NaN depth is drawn last", {Transparent('n', nan), Transparent('a', 1.0f), Transparent('b', 5.0f)}, "ban"},
    };
    for (Case& c : cases)
        EXPECT_EQ(SortedNames(c.drawables), c.expected) << c.what;
}

// The merge sort against the standard stable sort, over sizes that are not
// powers of two, with many equal keys.
TEST(DrawOrderTest, MatchesStableSortOnLongLists)
{
    // The odd sizes leave runs of unequal length to merge, and 2 is the smallest list that can be
    // out of order.
    for (int count : {2, 3, 7, 64, 101}) {
        std::vector<FakeDrawable> drawables;
        for (int i = 0; i < count; ++i) {
            // True when i is a multiple of 3, so opaque and transparent drawables are interleaved
            // in the input.
            const bool transparent = (i * 7) % 3 == 0;
            // Depths run from 0 to 4, default keys from 1 to 4 and indexed keys from 0 to 2, so
            // long lists hold many ties. The added 1 keeps the default key from being null, and
            // with it the order stays transitive, as std::stable_sort requires.
            drawables.push_back(FakeDrawable(static_cast<char>(i), transparent, static_cast<float>((i * 13) % 5),
                                             1 + (i * 11) % 4, (i * 5) % 3));
        }
        CDrawInstanceList list;
        std::vector<CDrawInstance*> expected;
        for (FakeDrawable& d : drawables) {
            list.Add(&d);
            expected.push_back(&d);
        }
        std::stable_sort(expected.begin(), expected.end(), CompareDrawInstances);
        SortDrawInstances(list);
        // Compares pointers, so drawables with equal keys that changed places would be noticed.
        EXPECT_EQ(list.Items(), expected) << count;
    }
}

// Mixing null and non-null default keys gives an order that is not
// transitive; the sort must still keep every drawable exactly once.
TEST(DrawOrderTest, IntransitiveKeysStillGiveAPermutation)
{
    std::vector<FakeDrawable> drawables;
    // Default and indexed keys of (1, 5), (2, 1) and (0, 3) show the cycle: the first precedes the
    // second by default key, the second precedes the third by indexed key, and the third precedes
    // the first the same way. No sorted order exists to compare with, and the standard sorts may
    // not be given such a comparison.
    for (int i = 0; i < 200; ++i)
        drawables.push_back(Opaque(static_cast<char>(i), (i % 3 == 0) ? 0 : (i * 37) % 11 + 1, (i * 53) % 17));
    CDrawInstanceList list;
    for (FakeDrawable& d : drawables)
        list.Add(&d);
    SortDrawInstances(list);
    std::vector<CDrawInstance*> sorted = list.Items();
    std::vector<CDrawInstance*> original;
    for (FakeDrawable& d : drawables)
        original.push_back(&d);
    // Sorting both lists by address removes the draw order, so they are equal only if the same
    // pointers occur equally often.
    std::sort(sorted.begin(), sorted.end());
    std::sort(original.begin(), original.end());
    EXPECT_EQ(sorted, original);
}

TEST(DrawOrderTest, ListDrawsInOrderAndStopsAtTheFirstFailure)
{
    std::string log;
    std::vector<FakeDrawable> drawables = {Opaque('a', 0, 0), Opaque('b', 0, 0), Opaque('c', 0, 0)};
    CDrawInstanceList list;
    for (FakeDrawable& d : drawables) {
        d.log = &log;
        list.Add(&d);
    }
    list.Add(nullptr);
    EXPECT_EQ(list.GetCount(), 3) << "a null drawable is not kept";

    // Made-up addresses that are compared but not dereferenced: FakeDrawable::Draw just stores
    // them.
    auto* renderer = reinterpret_cast<CRenderer*>(0x10);
    auto* engine = reinterpret_cast<IGraphEngine*>(0x20);
    EXPECT_TRUE(list.Draw(kPassTransparent, renderer, engine));
    EXPECT_EQ(log, "abc");
    for (const FakeDrawable& d : drawables) {
        EXPECT_EQ(d.lastPass, kPassTransparent);
        EXPECT_EQ(d.lastRenderer, renderer);
        EXPECT_EQ(d.lastEngine, engine);
    }

    log.clear();
    // With b failing, the log must end at "ab": b itself was called, c was not.
    drawables[1].result = false;
    EXPECT_FALSE(list.Draw(kPassOpaque, renderer, engine));
    EXPECT_EQ(log, "ab");

    // An empty list can be sorted, and drawing it succeeds in every pass.
    list.Clear();
    SortDrawInstances(list);
    for (int pass = 0; pass < kPassCount; ++pass)
        EXPECT_TRUE(list.Draw(pass, renderer, engine));
}

TEST(DrawOrderTest, DrawParamStartsAsAPlainLitDraw)
{
    const CDrawParam param;
    // Elements 0, 5, 10 and 15 form the diagonal of the 4 by 4 matrix, so this expects the
    // identity.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(param.worldMatrix.m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(param.lighting, 1);
    EXPECT_EQ(param.multiplyColour[3], 1.0f);
    EXPECT_EQ(param.addColour[3], 0.0f);
    EXPECT_FLOAT_EQ(param.twoFactors[0], 0.1f);
    EXPECT_FLOAT_EQ(param.twoFactors[1], 0.1f);
    EXPECT_TRUE(
        std::all_of(std::begin(param.sevenFactors), std::end(param.sevenFactors), [](float f) { return f == 1.0f; }));
    EXPECT_EQ(param.texture, nullptr);
    EXPECT_EQ(param.boneMatrices, nullptr);
}

} // namespace
} // namespace sealengine
