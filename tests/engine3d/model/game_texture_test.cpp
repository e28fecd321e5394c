/*
 * Checks how game textures are loaded, cached, shrunk and reported. The tests build a set of small
 * pictures with a manager over them, ask the manager for textures by name or number, and compare
 * the images, reference counts and cache size. The manager keeps one reference to what it has
 * loaded, so a texture stays cached until that is the last one and unused textures are released. A
 * reduction set on the manager applies to later loads and to textures already cached.
 */
#include "engine3d/model/game_texture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "base/component/ref_ptr.h"
#include "tests/engine3d/model/texture_fixture.h"
#include "tests/support/seal_error_capture.h"

namespace sealengine {
namespace {

using testtextures::Pictures;

class GameTextureTest : public testing::Test {
protected:
    // Collects the reported messages, so a test can check their wording and also that nothing was
    // reported.
    testsupport::SealErrorCapture boxes;
};

// Blue byte of pixel (x, y) of a fixture picture.
int Blue(int x, int y) { return 10 * x + y; }

TEST_F(GameTextureTest, TheSameNamesGiveTheSameTexture)
{
    Pictures pictures({{"a.png", {4, 4, false}}, {"b.png", {4, 4, false}}});
    CGameTextureManager& manager = *pictures.manager;
    EXPECT_EQ(CGameTextureManager::Of(*pictures.resources), &manager);

    const RefPtr<CGameTexture> both = manager.GetTexture("a.png", "b.png", true);
    ASSERT_TRUE(both);
    const RefPtr<CGameTexture> again = manager.GetTexture("a.png", "b.png", true);
    EXPECT_EQ(again.Get(), both.Get());
    EXPECT_EQ(both->GetReferenceCount(), 3); // the cache and two callers
    EXPECT_EQ(both->name, "a.png");
    EXPECT_EQ(both->GetNameCrc(), 0x5EC4AB6Fu) << "the CRC-32 of \"a.png\"";
    EXPECT_EQ(CGameTexture().GetNameCrc(), 0u);
    ASSERT_NE(both->image.Get(), nullptr);
    EXPECT_TRUE(both->image->HasAlpha());
    // The alpha map's blue byte is the alpha.
    EXPECT_EQ(both->image->GetAlphaAddress(3, 1) ? both->image->GetAlphaAddress(3, 1)[0]
                                                 : both->image->GetPixelAddress(3, 1)[3],
              Blue(3, 1));

    const RefPtr<CGameTexture> alone = manager.GetTexture("a.png", "", true);
    ASSERT_TRUE(alone);
    // The alpha name is part of the cache key, so the same colour picture without it is a second
    // entry.
    EXPECT_NE(alone.Get(), both.Get());
    EXPECT_EQ(manager.GetEntryCount(), 2u);
    EXPECT_EQ(alone->GetCurrentImage(), alone->image.Get()); // no reduction: no copy
    EXPECT_EQ(alone->reducedImage.Get(), nullptr);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(GameTextureTest, ReleaseUnusedDropsOnlyTexturesNoOneElseHolds)
{
    Pictures pictures({{"held.png", {2, 2, false}}, {"loose.png", {2, 2, false}}});
    CGameTextureManager& manager = *pictures.manager;
    CGameTextureList list;
    ASSERT_TRUE(list.Load("", "held.png", &manager));
    // The returned reference is dropped at the end of this statement, which leaves the cache as
    // the one holder.
    manager.GetTexture("loose.png", "", false);
    ASSERT_EQ(manager.GetEntryCount(), 2u);

    manager.ReleaseUnused();
    EXPECT_EQ(manager.GetEntryCount(), 1u);
    // The same object as in the list, so the held texture was kept and not loaded anew.
    EXPECT_EQ(manager.GetTexture("held.png", "", false).Get(), list.textures[0].Get());
    // Gives up the last outside reference, after which the next release may drop the texture.
    list.Clear();
    manager.ReleaseUnused();
    EXPECT_EQ(manager.GetEntryCount(), 0u);
}

TEST_F(GameTextureTest, ReductionSizesTheReducedCopies)
{
    struct Case {
        int width, height;
        bool gameCG;
        std::int32_t reduction;
        int reducedWidth, reducedHeight; // 0: no reduced copy
    };
    // The sides are halved once per step, rounding down but not below 1: 3 x 5 becomes 1 x 2, and
    // 4 x 4 by 40 ends at 1 x 1. Game CGs take one step less, so 1 leaves them whole and 2 halves
    // them once. Zero or fewer steps make no copy; with INT_MIN, taking that one step off must not
    // wrap round to a large count.
    const Case cases[] = {
        {256, 128, false, 1, 128, 64}, {256, 128, true, 1, 0, 0},   {256, 128, true, 2, 128, 64},
        {4, 4, false, 3, 1, 1},        {4, 4, false, 40, 1, 1},     {4, 4, true, INT_MAX, 1, 1},
        {4, 4, false, -5, 0, 0},       {4, 4, true, INT_MIN, 0, 0}, {3, 5, false, 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " cg " << c.gameCG << " by " << c.reduction);
        // The same picture under both names, so the cases differ only in the way it is loaded.
        Pictures pictures({{"t.png", {c.width, c.height, false}}, {"CG\\CG00042.png", {c.width, c.height, false}}});
        CGameTextureManager& manager = *pictures.manager;
        ASSERT_TRUE(manager.SetReduction(c.reduction));
        const RefPtr<CGameTexture> t = c.gameCG ? manager.GetGameTexture(42) : manager.GetTexture("t.png", "", false);
        ASSERT_TRUE(t);
        if (c.reducedWidth == 0) {
            EXPECT_EQ(t->reducedImage.Get(), nullptr);
            EXPECT_EQ(t->GetCurrentImage(), t->image.Get());
        } else {
            ASSERT_NE(t->reducedImage.Get(), nullptr);
            EXPECT_EQ(t->GetCurrentImage(), t->reducedImage.Get());
            EXPECT_EQ(t->reducedImage->GetWidth(), c.reducedWidth);
            EXPECT_EQ(t->reducedImage->GetHeight(), c.reducedHeight);
        }
        // Back to none: the copy goes; a change again remakes it.
        ASSERT_TRUE(manager.SetReduction(0));
        EXPECT_EQ(t->reducedImage.Get(), nullptr);
        ASSERT_TRUE(manager.SetReduction(c.reduction));
        // The texture was loaded long before this change, so the manager has to reach the cached
        // textures as well as new ones.
        EXPECT_EQ(t->reducedImage.Get() != nullptr, c.reducedWidth != 0);
    }
}

TEST_F(GameTextureTest, ReducedCopiesAverageTheCoveredArea)
{
    // 4 x 4 to 2 x 2: each pixel is its block's truncated average; 3 x 2 to
    // 1 x 1: the whole picture's.
    Pictures pictures({{"square.png", {4, 4, true}}, {"odd.png", {3, 2, false}}});
    ASSERT_TRUE(pictures.manager->SetReduction(1));
    const RefPtr<CGameTexture> square = pictures.manager->GetTexture("square.png", "", false);
    ASSERT_TRUE(square);
    ASSERT_NE(square->reducedImage.Get(), nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            // Bytes are in the order blue, green, red, alpha. For the pixel (0, 0) the blue values
            // 0, 10, 1 and 11 add up to 22, and 22 / 4 is cut down to 5.
            const unsigned char* p = square->reducedImage->GetPixelAddress(x, y);
            EXPECT_EQ(
                p[0],
                (Blue(2 * x, 2 * y) + Blue(2 * x + 1, 2 * y) + Blue(2 * x, 2 * y + 1) + Blue(2 * x + 1, 2 * y + 1)) /
                    4);
            // Green and alpha change with x alone, so each column counts twice, for its two rows.
            // Red changes with y alone and counts each row twice.
            EXPECT_EQ(p[1], (2 * (100 + 2 * x) + 2 * (101 + 2 * x)) / 4);
            EXPECT_EQ(p[2], (2 * 3 * (2 * y) + 2 * 3 * (2 * y + 1)) / 4);
            EXPECT_EQ(p[3], (2 * (200 - 2 * x) + 2 * (199 - 2 * x)) / 4);
        }
    EXPECT_TRUE(square->reducedImage->HasAlpha());
    const RefPtr<CGameTexture> odd = pictures.manager->GetTexture("odd.png", "", false);
    ASSERT_TRUE(odd);
    ASSERT_EQ(odd->reducedImage->GetWidth(), 1);
    EXPECT_FALSE(odd->reducedImage->HasAlpha());
    int sum = 0;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            sum += Blue(x, y);
    // The six blue values add up to 63, which gives 10. Averaging a 2 x 2 block would give 5, so
    // this shows that the odd third column is included.
    EXPECT_EQ(odd->reducedImage->GetPixelAddress(0, 0)[0], sum / 6);
}

TEST_F(GameTextureTest, GameCGsAreReadByNumber)
{
    Pictures pictures({{"CG\\CG00042.png", {2, 2, false}}});
    // The number is padded to five digits to make the file name, here CG\CG00042.png.
    const RefPtr<CGameTexture> cg = pictures.manager->GetGameTexture(42);
    ASSERT_TRUE(cg);
    // Game CGs are cached by number and carry no name, which also makes their name CRC 0.
    EXPECT_EQ(cg->name, "");
    EXPECT_EQ(cg->GetNameCrc(), 0u);
    // This is the step that game CGs take off the manager's reduction.
    EXPECT_EQ(cg->baseReduction, -1);
    EXPECT_EQ(pictures.manager->GetGameTexture(42).Get(), cg.Get());
    EXPECT_FALSE(pictures.manager->GetGameTexture(7));
    const RefPtr<CGameTexture> named = pictures.manager->GetTexture("CG\\CG00042.png", "", false);
    EXPECT_NE(named.Get(), cg.Get()); // another key
    // The CG and the named texture. The failed request for number 7 left no entry behind.
    EXPECT_EQ(pictures.manager->GetEntryCount(), 2u);
    pictures.manager->Clear(); // the holders keep theirs
    EXPECT_EQ(cg->GetReferenceCount(), 1);
}

TEST_F(GameTextureTest, ListsTakeTheNumberedFramesThatExist)
{
    struct Case {
        std::vector<std::string> pictures;
        const char *colour, *alpha;
        std::vector<std::string> frames; // names of the loaded frames
    };
    // Frames are read from [1] upwards until one is missing, so wall[4] is not reached past the
    // gap at 3. With an alpha picture both files must exist: w[2] has no a[2], and the list ends
    // at w[1]. The first frame keeps the name as given, while the numbered ones get a lower-case
    // extension.
    const Case cases[] = {
        {{"t\\wall.png", "t\\wall[1].png", "t\\wall[2].png", "t\\wall[4].png"},
         "t\\wall.PNG",
         "",
         {"t\\wall.PNG", "t\\wall[1].png", "t\\wall[2].png"}},
        {{"w.png", "a.png", "w[1].png", "a[1].png", "w[2].png"}, "w.png", "a.png", {"w.png", "w[1].png"}},
        {{"w.png"}, "w.png", "", {"w.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        std::map<std::string, testtextures::Size> files;
        for (const std::string& name : c.pictures)
            files[name] = {2, 2, false};
        Pictures pictures(files);
        CGameTextureList list;
        ASSERT_TRUE(list.Load(c.alpha, c.colour, pictures.manager));
        std::vector<std::string> names;
        for (const RefPtr<CGameTexture>& t : list.textures)
            names.push_back(t->name);
        EXPECT_EQ(names, c.frames);
    }
    // Running out of frames is the normal end of a list and must not be reported as a missing
    // picture.
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(GameTextureTest, FrameNames)
{
    struct Case {
        const char* path;
        int n;
        const char* name;
    };
    // The number goes before the last dot of the file name, and the extension after it is put in
    // lower case. A dot in a folder name does not count, and a name without an extension still
    // gets a dot at the end. In the last case there is no separator, so the text after the first
    // dot is all extension.
    const Case cases[] = {
        {"tex\\wall.PNG", 2, "tex\\wall[2].png"},
        {"a.b\\wall", 1, "a.b\\wall[1]."},
        {"", 3, ""},
        {"x.tar.Gz", 10, "x.tar[10].gz"},
        // 0x95 0x5C is one two-byte character, not a separator.
        {"t.d\x95\x5cname", 1, "t[1].d\x95\x5cname"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeFrameName(c.path, c.n), c.name) << c.path;
}

TEST_F(GameTextureTest, MissingPicturesAndOddSizesAreReported)
{
    struct Case {
        const char* what;
        std::function<bool(CGameTextureManager&)> load; // whether a texture was made
        // Also the expected number of cache entries, as each case makes at most one texture.
        bool made;
        const char* message; // "" for none
    };
    // These helpers return the load to run later. They capture by value because their own
    // parameters are gone by then; the strings are literals and remain.
    auto list = [](const char* alpha, const char* colour) {
        return [=](CGameTextureManager& m) {
            CGameTextureList l;
            return l.Load(alpha, colour, &m);
        };
    };
    auto normal = [](const char* name, const char* second) {
        return [=](CGameTextureManager& m) { return bool(m.GetNormalTexture(name, second)); };
    };
    auto colour = [](const char* name, bool check) {
        return [=](CGameTextureManager& m) { return bool(m.GetTexture(name, "", check)); };
    };
    // A missing colour or alpha picture fails the load and is reported, with both names if there
    // are two. An odd size is reported but the texture is still made, and a pair of odd normal
    // maps gives one message, not two. A missing normal map fails silently.
    const Case cases[] = {
        {"missing colour", list("", "none.png"), false, "テクスチャ【 none.png 】\nの読み込みに失敗しました"},
        {"missing alpha", list("none.png", "p.png"), false,
         "テクスチャ【 p.png 】\n【 none.png 】\nの読み込みに失敗しました"},
        {"odd size checked", list("", "odd.png"), true, "テクスチャ [odd.png]\nは２の累乗サイズではありません"},
        {"odd size unchecked", colour("odd.png", false), true, ""},
        {"odd normal map", normal("odd.png", ""), true, "法線テクスチャ [odd.png]\nは２の累乗サイズではありません"},
        {"odd normal pair", normal("odd.png", "odd.png"), true,
         "法線テクスチャ [odd.png]\nは２の累乗サイズではありません"},
        {"missing normal", normal("none.png", ""), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pictures pictures({{"p.png", {4, 4, false}}, {"odd.png", {3, 4, false}}});
        // The capture is shared by the cases, so messages of the previous one have to go first.
        boxes.texts.clear();
        EXPECT_EQ(c.load(*pictures.manager), c.made);
        if (*c.message) {
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_EQ(boxes.texts[0], c.message);
        } else {
            EXPECT_TRUE(boxes.texts.empty());
        }
        // A failed load must not stay in the cache. The list made inside the load is gone by now,
        // so an entry counted here is held by the manager.
        EXPECT_EQ(pictures.manager->GetEntryCount(), c.made ? 1u : 0u);
    }
}

// A picture whose sizes and depth are whatever a test says.
class SizedSurface final : public ISurface {
public:
    SizedSurface(int width, int height, int bits) : width_(width), height_(height), bits_(bits) {}
    // The tests keep these surfaces on the stack, so the counts are fixed and Release deletes
    // nothing.
    int AddRef() override { return 2; }
    int Release() override { return 1; }
    // The same four bytes for whatever position is asked, enough for one 32-bit pixel. The sizes a
    // test claims have no memory behind them.
    unsigned char* GetPixelAddress(int, int) override { return pixel_; }
    unsigned char* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    int GetBitsPerPixel() override { return bits_; }
    int GetPitch() override { return 0; }
    int GetAlphaPitch() override { return 0; }
    bool HasPixel() override { return true; }
    bool HasAlpha() override { return false; }

private:
    int width_, height_, bits_;
    unsigned char pixel_[4] = {};
};

TEST_F(GameTextureTest, ImpossibleSizesAndDepthsAreRefused)
{
    Pictures pictures({});
    CGameTexture texture;
    // This texture comes from no manager, so what the manager would supply is set by hand. The
    // reduction of 1 makes a copy wanted, so a refusal below is due to the size or depth.
    texture.resources = pictures.resources.get();
    texture.reduction = 1;
    // Zero and negative sides, and one that is too large: half of 4 x INT_MAX is 2 x 1073741823
    // pixels, over 8 thousand million bytes at 4 bytes each, more than an int can hold.
    for (auto [w, h] : {std::pair{0, 4}, {4, -1}, {INT_MIN, 4}, {4, INT_MAX}}) {
        SizedSurface bad(w, h, 32);
        EXPECT_FALSE(texture.MakeReducedImage(&bad)) << w << "x" << h;
        EXPECT_EQ(texture.reducedImage.Get(), nullptr);
    }
    SizedSurface shallow(2, 2, 24), deep(1, 1, 32);
    EXPECT_FALSE(texture.MakeReducedImage(&shallow));
    EXPECT_FALSE(DownsampleImage(&deep, 1, 1, &shallow, 2, 2));
    EXPECT_FALSE(DownsampleImage(&deep, 2, 1, &deep, 1, 1)); // larger than the target

    // Nothing to load from: every load fails.
    CGameTexture orphan;
    // Without resources the load returns false before anything is reported, even with the size
    // check asked for; the empty message list at the end confirms it.
    EXPECT_FALSE(orphan.LoadTexture("a.png", true));
    EXPECT_FALSE(orphan.LoadGameCG(1));
    CGameTextureManager unset;
    EXPECT_FALSE(unset.GetTexture("a.png", "", true));
    EXPECT_TRUE(boxes.texts.empty());
}

} // namespace
} // namespace sealengine
