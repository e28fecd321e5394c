/*
 * Exercises the sprite list and the sprite model built on it, mostly through return values and
 * reference counts. The list tests compare number lookup, free-number scans, replacement and
 * ordered walks with a plain scan or with the ordered container. The model tests follow pictures
 * and plug-ins as the sprites, the saved old scene and the test itself hold them, so each added or
 * dropped reference shows in a count. The last test checks how a projected corner becomes a screen
 * vertex.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "base/interfaces/draw_d3d_plugin.h"
#include "render/graph.h"
#include "render/sprites/sact_model.h"
#include "render/surface_factory.h"

namespace {

using chipmunk::CSactModel;
using chipmunk::CSprite;
using chipmunk::CSpriteList;
using chipmunk::CVertex4;

// The count starts at 1 for the test's own reference, and Release never deletes. The object can
// therefore live on the stack, and refs can still be read after the model has let go.
class CountingPlugin : public IDrawD3DPlugin {
public:
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    bool Build() override { return true; }
    bool Draw() override { return true; }
    int refs = 1;
};

ISurface* NewSurface(int w, int h, bool pixel = true, bool alpha = true)
{
    return surfacefactory::CSurface::Create(w, h, pixel, alpha);
}

// AddRef returns the count after adding, so one less is the count before the call. With the test
// and one sprite holding a surface, AddRef gives 3 and the result is 2.
int Refs(ISurface* s)
{
    const int n = s->AddRef();
    s->Release();
    return n - 1;
}

TEST(SpriteListTest, FreeNumberIsOnePastTheRunFromOne)
{
    // Numbers below 1 and numbers past a gap do not count. {-5, 0, 1} gives 2, and {1, 2, 3, 7}
    // gives 4 because the run from 1 breaks before 7.
    struct Case {
        std::vector<int> numbers;
        int free;
    } cases[] = {{{}, 1}, {{1, 2, 3, 7}, 4}, {{2, 3}, 1}, {{-5, 0, 1}, 2}, {{1, 2, 4, 5}, 3}};
    for (const Case& c : cases) {
        CSpriteList list;
        for (int n : c.numbers)
            ASSERT_NE(list.Create(n), nullptr);
        EXPECT_EQ(list.GetFreeNumber(), c.free) << c.numbers.size();
    }
}

// Each scan resumes where the last ended; deletions and clears must reach it.
TEST(SpriteListTest, FreeNumberFollowsDeletionsBetweenScans)
{
    CSpriteList list;
    for (int n = 1; n <= 5; ++n)
        ASSERT_NE(list.Create(list.GetFreeNumber()), nullptr);
    EXPECT_EQ(list.GetFreeNumber(), 6);
    ASSERT_TRUE(list.Delete(3));
    // Deleting 3 must pull the scan back below the point it had reached. Once 3 is refilled, the
    // next scan has to pass 4 and 5 again to arrive at 6.
    EXPECT_EQ(list.GetFreeNumber(), 3);
    ASSERT_NE(list.Create(3), nullptr);
    EXPECT_EQ(list.GetFreeNumber(), 6);
    ASSERT_NE(list.Create(1), nullptr) << "replacing a number keeps it in use";
    EXPECT_EQ(list.GetFreeNumber(), 6);
    CSpriteList other;
    // Copying an empty list empties this one too, so the remembered scan position has to return to
    // 1. Creating 2 afterwards leaves 1 free.
    ASSERT_TRUE(list.CopyFrom(other));
    EXPECT_EQ(list.GetFreeNumber(), 1);
    ASSERT_NE(list.Create(2), nullptr);
    EXPECT_EQ(list.GetFreeNumber(), 1);
    list.Clear();
    EXPECT_EQ(list.GetFreeNumber(), 1);
}

// Near numbers are found through an index that grows over numbers made
// before it reached them; far ones through the tree alone.
TEST(SpriteListTest, FindSeesEveryNumberNearOrFar)
{
    const std::vector<int> numbers = {5000, 3, 2000000000, -7, 0, 1, 70, 200000, 2, 4999};
    CSpriteList list;
    for (int n : numbers)
        ASSERT_NE(list.Create(n), nullptr);
    // Only the holes are filled, since Create on a number in use would replace its sprite.
    // Afterwards 1 to 3000 are all taken while 4999 and 5000 lie beyond the run, which makes 3001
    // the lowest free number.
    for (int n = 1; n <= 3000; ++n)
        if (!list.Find(n)) {
            ASSERT_NE(list.Create(n), nullptr);
        }
    for (int n : numbers)
        ASSERT_NE(list.Find(n), nullptr) << n;
    EXPECT_EQ(list.Find(3001), nullptr);
    EXPECT_EQ(list.GetFreeNumber(), 3001);
    ASSERT_TRUE(list.Delete(4999));
    ASSERT_TRUE(list.Delete(70));
    EXPECT_EQ(list.Find(4999), nullptr);
    EXPECT_EQ(list.Find(70), nullptr);
    EXPECT_EQ(list.GetFreeNumber(), 70);
    CSpriteList copy;
    ASSERT_TRUE(copy.CopyFrom(list));
    for (int n : {5000, 3, 2000000000, -7, 0, 2999, 200000})
        EXPECT_EQ(copy.Find(n)->GetNumber(), n);
    EXPECT_EQ(copy.Find(70), nullptr);
    // A walk meets every sprite, indexed or not, once in ascending number, and stops when told.
    for (const CSpriteList* walked : {&list, &copy}) {
        std::vector<int> seen, inTree;
        // Returning false stops the walk and makes VisitInOrder return false, so a sprite stored
        // under a number other than its own also fails the outer check.
        EXPECT_TRUE(walked->VisitInOrder([&seen](std::int32_t n, CSprite* s) {
            seen.push_back(n);
            return s->GetNumber() == n;
        }));
        for (const auto& [n, s] : walked->Sprites())
            inTree.push_back(n);
        EXPECT_EQ(seen, inTree);
        int left = 3;
        // left goes 3, 2, 1, 0, so the third visit returns false. A final value of 0 proves that
        // no fourth sprite was visited after the stop.
        EXPECT_FALSE(walked->VisitInOrder([&left](std::int32_t, CSprite*) { return --left > 0; }));
        EXPECT_EQ(left, 0);
    }
    list.Clear();
    for (int n : numbers)
        EXPECT_EQ(list.Find(n), nullptr) << n;
}

// Creating a number in use replaces its sprite, whether the index or the
// tree alone holds it.
TEST(SpriteListTest, CreatingANumberInUseReplacesItsSprite)
{
    CSpriteList list;
    for (int n : {1, 2, 3, 2000000000, -7})
        ASSERT_NE(list.Create(n), nullptr);
    for (int n : {2, 2000000000, -7, 1}) {
        chipmunk::CSprite* fresh = list.Create(n);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(list.Find(n), fresh) << n;
        // The count stays at 5 because a replacement must take over the old entry, not add a
        // second one for the same number.
        EXPECT_EQ(list.Count(), 5u) << n;
    }
}

// A long run of creations, deletions and far numbers hands out exactly the
// lowest free number a plain scan from 1 finds, across index growth.
TEST(SpriteListTest, FreeNumberIsAlwaysTheLowestUnused)
{
    CSpriteList list;
    // The reference answer uses Find alone, so it does not depend on the position that
    // GetFreeNumber remembers between scans.
    auto lowest = [&list] {
        std::int32_t n = 1;
        while (list.Find(n))
            ++n;
        return n;
    };
    // A fixed seed makes a failing step repeatable. The unsigned arithmetic wraps by definition,
    // and the low 8 bits are shifted out because they repeat with short periods in this kind of
    // generator.
    unsigned state = 7;
    auto next = [&state](unsigned range) {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) % range);
    };
    for (int step = 0; step < 6000; ++step) {
        // Of ten picks, 0 to 5 create at the free number, 6 and 7 delete, 8 creates anywhere from
        // 1 to 9000, and 9 only compares. Creations outnumber deletions, so the run grows.
        const int pick = next(10);
        if (pick < 6) {
            const std::int32_t n = list.GetFreeNumber();
            ASSERT_EQ(n, lowest()) << step;
            ASSERT_NE(list.Create(n), nullptr);
        } else if (pick < 8) {
            // The number may not exist, so a false result is expected here and ignored.
            list.Delete(1 + next(4000));
        } else if (pick == 8) {
            ASSERT_NE(list.Create(1 + next(9000)), nullptr); // ahead of the run, maybe past the index
        } else {
            ASSERT_EQ(list.GetFreeNumber(), lowest()) << step;
        }
    }
}

TEST(SpriteListTest, CreateReplacesAndDeleteDropsOnlyTheListsReference)
{
    CSpriteList list;
    CSprite* first = list.Create(5);
    first->AddRef(); // an outside holder
    first->x = 12.0f;
    // The list drops its reference to the first sprite, leaving only the outside one. That is why
    // the Release further down returns 0.
    CSprite* second = list.Create(5);
    EXPECT_NE(second, first);
    EXPECT_EQ(list.Find(5), second);
    EXPECT_EQ(second->x, 0.0f);
    EXPECT_EQ(first->x, 12.0f) << "the outside holder keeps the replaced sprite alive";
    EXPECT_EQ(first->Release(), 0);

    second->AddRef();
    EXPECT_TRUE(list.Delete(5));
    EXPECT_FALSE(list.Delete(5));
    EXPECT_EQ(list.Find(5), nullptr);
    EXPECT_EQ(second->GetNumber(), 5) << "still alive for its holder";
    EXPECT_EQ(second->Release(), 0);
}

TEST(SactModelTest, NewSpritesHaveTheDefaultsAndCacheTheirPictureSize)
{
    CSactModel model;
    // GetSprite creates the sprite when the number is new and returns the same object on later
    // calls, so it cannot be used to test whether a number exists.
    CSprite* s = model.GetSprite(-3); // any key is stored
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(model.GetSprite(-3), s);
    EXPECT_EQ(s->alpha, 255);
    EXPECT_EQ(s->show, 1);
    EXPECT_EQ(s->alphaClipper, -1);
    EXPECT_EQ(s->textureOption1, 1);
    EXPECT_EQ(s->multiplyColor[3], 255);
    EXPECT_EQ(s->corners[2].w, 1.0f);
    ISurface* picture = NewSurface(7, 4);
    ASSERT_TRUE(model.SetSpriteSurface(9, picture));
    EXPECT_EQ(model.GetSprite(9)->GetWidth(), 7);
    EXPECT_EQ(model.GetSprite(9)->GetHeight(), 4);
    EXPECT_EQ(Refs(picture), 2);
    // Removing the picture must reset the cached size as well as drop the reference, or the sprite
    // would go on reporting 7 by 4.
    model.GetSprite(9)->SetSurface(nullptr);
    EXPECT_EQ(model.GetSprite(9)->GetWidth(), 0);
    EXPECT_EQ(Refs(picture), 1);
    picture->Release();
}

TEST(SactModelTest, UniqueSurfaceCopiesASharedPictureOnce)
{
    auto* factory = new surfacefactory::CSurfaceFactory();
    graph::CGraph graph;
    CSactModel model;
    model.SetSurfaceFactory(factory);
    model.SetGraph(&graph);
    EXPECT_EQ(model.GetUniqueSurface(1), nullptr) << "unknown number";
    model.GetSprite(1);
    EXPECT_EQ(model.GetUniqueSurface(1), nullptr) << "no picture";

    // Held by the sprite and by a cache (this test).
    for (bool alpha : {true, false}) {
        ISurface* cached = NewSurface(3, 2, true, alpha);
        // Marks the first pixel, so the comparison below shows that the copy carries the pixel
        // data and not just the size and alpha plane.
        std::memset(cached->GetPixelAddress(0, 0), 0x5A, 4);
        ASSERT_TRUE(model.SetSpriteSurface(1, cached));
        ISurface* unique = model.GetUniqueSurface(1);
        ASSERT_NE(unique, nullptr);
        EXPECT_NE(unique, cached);
        EXPECT_EQ(model.GetSprite(1)->GetSurface(), unique);
        EXPECT_EQ(unique->HasAlpha(), alpha);
        EXPECT_EQ(unique->GetWidth(), 3);
        EXPECT_EQ(std::memcmp(unique->GetPixelAddress(0, 0), cached->GetPixelAddress(0, 0), 4), 0);
        EXPECT_EQ(model.GetUniqueSurface(1), unique) << "the copy is the sprite's own";
        // Only the test still holds the original, because the sprite gave up its reference when it
        // took the copy. A second call finds the picture unshared and returns it unchanged.
        EXPECT_EQ(Refs(cached), 1);
        cached->Release();
    }
    model.Clear();
    factory->Release();
}

TEST(SactModelTest, SavingTheOldSceneCopiesFieldsAndSharesPicturesAndPlugins)
{
    CSactModel model;
    CountingPlugin plugin;
    ISurface* picture = NewSurface(2, 2);
    CSprite* s = model.GetSprite(4);
    s->SetSurface(picture);
    s->x = 3.5f;
    s->addColor[1] = 40;
    s->clipRect = {1, 1, 1, 1};
    EXPECT_TRUE(model.BindPlugin(4, &plugin));
    // Unlike GetSprite, BindPlugin does not create a missing sprite. It looks only in the current
    // scene, as the case with number 7 shows.
    EXPECT_FALSE(model.BindPlugin(5, &plugin)) << "unknown number";
    ASSERT_TRUE(model.SaveOldScene());
    CSprite* copy = model.GetOldScene().sprites.Find(4);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, s);
    EXPECT_EQ(copy->x, 3.5f);
    EXPECT_EQ(copy->addColor[1], 40);
    EXPECT_EQ(copy->clipRect.width, 1);
    EXPECT_EQ(copy->GetSurface(), picture);
    EXPECT_EQ(copy->GetDrawPlugin(), &plugin);
    // Three holders: the test, the current sprite and its copy in the old scene. The picture's
    // count of 3 comes about in the same way.
    EXPECT_EQ(plugin.refs, 3);
    EXPECT_EQ(Refs(picture), 3);
    EXPECT_FALSE(model.BindPlugin(7, &plugin));
    model.GetOldScene().sprites.Create(7);
    EXPECT_FALSE(model.BindPlugin(7, &plugin)) << "a number only in the old scene";

    // One call has to clear the plug-in from both scenes, which takes the count from 3 straight to
    // 1.
    model.ReleasePlugin(&plugin);
    EXPECT_EQ(plugin.refs, 1);
    EXPECT_EQ(copy->GetDrawPlugin(), nullptr);
    model.Clear();
    EXPECT_EQ(Refs(picture), 1);
    picture->Release();
}

TEST(SpriteTest, ScreenVertexDividesByWExceptZero)
{
    CSactModel model;
    CSprite* s = model.GetSprite(1);
    s->projectionWidth = 200;
    s->projectionHeight = 100;
    // With w = 2, x is 0.5 / 2 * 100 = 25, y is 0.5 / 2 * -50 = -12.5 and z is 0.25 / 2 = 0.125,
    // while w passes through. With w = 0 the division is skipped, so x is 0.5 * 100 = 50.
    s->corners[0] = {0.5f, 0.5f, 0.25f, 2.0f};
    s->corners[1] = {0.5f, 0.5f, 0.25f, 0.0f};
    CVertex4 v;
    ASSERT_TRUE(s->GetScreenVertex(0, v));
    EXPECT_FLOAT_EQ(v.x, 25.0f);
    EXPECT_FLOAT_EQ(v.y, -12.5f);
    EXPECT_FLOAT_EQ(v.z, 0.125f);
    EXPECT_FLOAT_EQ(v.w, 2.0f);
    ASSERT_TRUE(s->GetScreenVertex(1, v));
    EXPECT_FLOAT_EQ(v.x, 50.0f);
    EXPECT_FLOAT_EQ(v.w, 0.0f);
    // Corner indices run from 0 to 3, and the values on either side must be refused.
    EXPECT_FALSE(s->GetScreenVertex(4, v));
    EXPECT_FALSE(s->GetScreenVertex(-1, v));
}

} // namespace
