// What the flat sprite, its replacements and views and the flat and activity
// file access keep of what they are given.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/mainsystem/main_system_registry.h"
#include "data/qvk_factory.h"
#include "parts/activity/activity_engine.h"
#include "parts/core/ll_parts.h"
#include "parts/flat/flat.h"
#include "parts/flat/flat_sprite.h"
#include "render/picture/decode_cg.h"
#include "render/surface_factory.h"
#include "tests/data/qvk/qvk_test_archives.h"
#include "tests/support/fake_main_system.h"
#include "tools/flatc/flat_text.h"

namespace partsengine {
namespace {

// The setter takes the replacement first and the name it stands in for second. The second is the
// key, so setting "a" twice leaves one entry. An unknown texture name gives an empty string and an
// unknown sound gives 0.
TEST(FlatProxyData, ReplacementsByLookUpNameAndTheirRecord)
{
    CFlatProxyData p;
    EXPECT_EQ(p.speed, 1.0f);
    EXPECT_EQ(p.GetTextureProxyName("tex"), "");
    EXPECT_EQ(p.GetSoundProxy("se"), 0);
    p.SetTextureProxy("cg_b", "dir/b"); // '/' is read as '\'
    p.SetTextureProxy("cg_a", "a");
    p.SetTextureProxy("cg_a2", "a"); // replaces
    p.SetSoundProxy("se", 7);
    p.SetSoundProxy("gone", 8);
    p.RemoveSoundProxy("gone");
    p.speed = 0.5f;
    EXPECT_EQ(p.GetTextureProxyName("dir\\b"), "cg_b");
    EXPECT_EQ(p.GetTextureProxyName("a"), "cg_a2");
    EXPECT_EQ(p.GetSoundProxy("se"), 7);
    EXPECT_EQ(p.GetSoundProxy("gone"), 0);

    fileimage::CFileImageMaker image;
    p.Save(image);
    CFlatProxyData q;
    q.SetSoundProxy("stale", 1); // a load starts from empty maps
    fileimage::CFileImageAnalyser whole(image.GetBuffer().data(), image.GetSize());
    ASSERT_TRUE(q.Load(whole));
    // Asked with '/' here and with '\' above: a look-up treats both separators alike, as the
    // setter does.
    EXPECT_EQ(q.GetTextureProxyName("dir/b"), "cg_b");
    EXPECT_EQ(q.GetTextureProxyName("a"), "cg_a2");
    EXPECT_EQ(q.GetSoundProxy("se"), 7);
    EXPECT_EQ(q.GetSoundProxy("stale"), 0);
    EXPECT_EQ(q.speed, 0.5f);
    // A record one byte short must make the load fail, not come back partly read.
    fileimage::CFileImageAnalyser cut(image.GetBuffer().data(), image.GetSize() - 1);
    EXPECT_FALSE(CFlatProxyData().Load(cut));

    // A count with its top bit set reads as no entries.
    fileimage::CFileImageMaker flagged;
    // With no entries the record is just the two counts and the speed, so these twelve bytes are a
    // whole one.
    flagged.WriteU32(0x80000000u).WriteU32(0xFFFFFFFFu).WriteFloat(2.0f);
    fileimage::CFileImageAnalyser none(flagged.GetBuffer().data(), flagged.GetSize());
    ASSERT_TRUE(q.Load(none));
    EXPECT_EQ(q.GetTextureProxyName("a"), "");
    EXPECT_EQ(q.speed, 2.0f);
}

TEST(FlatSprite, RectRewindAndTheClockAtItsSpeed)
{
    CFlatSprite s;
    EXPECT_FALSE(s.SeekToEnd()); // no animation
    s.SetRect(1, 2, 3, 4);
    s.SetRect(0, 0, -1, 10); // one negative value: nothing
    EXPECT_EQ(s.clip, (std::array<int, 4>{1, 2, 3, 4}));

    // The scaled step is cut towards zero: 33 ms at 0.5 is 16.5, so the clock goes from 100 to
    // 116. A negative speed runs it backwards, a speed that is not finite leaves it alone, and a
    // huge one stops at the largest int instead of overflowing.
    const struct {
        float speed;
        int elapsed;
        int time; // from 100
    } cases[] = {
        {1.0f, 33, 133},
        {0.5f, 33, 116},
        {2.0f, 33, 166},
        {-1.0f, 33, 67},
        {std::numeric_limits<float>::quiet_NaN(), 33, 100},
        {std::numeric_limits<float>::infinity(), 33, 100},
        {1.0e30f, 33, std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases) {
        s.GetView()->clock = 100;
        s.proxies.speed = c.speed;
        s.AdvanceTime(c.elapsed);
        EXPECT_EQ(s.GetView()->clock, c.time) << c.speed;
    }
    // Cleared first, so that the flag seen afterwards can only come from Rewind.
    s.GetView()->restart = false;
    EXPECT_TRUE(s.Rewind());
    EXPECT_TRUE(s.GetView()->restart);
}

// The flat and activity file access: the archive beside the game, and in
// development mode loose files in the data folder first.
class PartsFileAccessTest : public ::testing::Test {
protected:
    // The archives are named after codeName without its extension: "game.jab" leads to
    // gameFlat.qvk and gamePact.qvk.
    PartsFileAccessTest()
    {
        system_.codeName = "game.jab";
        CreateMainSystemRegistry();
        RegisterMainSystemObject(&system_);
        kQVKFactoryComponent.create({});
    }
    // Runs before the members are destroyed, so the registry is gone before the system_ it points
    // to.
    ~PartsFileAccessTest() override
    {
        kQVKFactoryComponent.release();
        ReleaseMainSystemRegistry();
    }

    qvktest::GameFolder game_;
    testsupport::FakeMainSystem system_{{guids::IKelp0Ini2, guids::IDebugMode}};
};

TEST_F(PartsFileAccessTest, ArchiveEntriesAndLooseFilesInDevelopmentMode)
{
    game_.Write("gameFlat.qvk", qvktest::Archive({{"title", "x"}}));
    game_.Write("gamePact.qvk", qvktest::Archive({{"menu.pact", "x"}}));
    game_.Write("Data/Flat/loose.flat", "x");
    game_.Write("Data/Activity/loose.pact", "x");
    // Both engines are made anew in each round, after debugMode is set, so neither carries
    // anything over from the other mode.
    for (bool development : {false, true}) {
        system_.debugMode = development;
        CFlatEngine flat;
        CActivityEngine activities;
        ASSERT_TRUE(flat.Init());
        ASSERT_TRUE(activities.Init());
        EXPECT_TRUE(flat.Exists("title"));
        EXPECT_FALSE(flat.Exists("other"));
        // The loose file is loose.flat on disk, so the match ignores case. Without development
        // mode the same name is not found, although the file is there.
        EXPECT_EQ(flat.Exists("Loose.FLAT"), development) << development;
        EXPECT_TRUE(activities.Exists("menu.pact"));
        EXPECT_EQ(activities.Exists("LOOSE.PACT"), development) << development;
    }
}

TEST_F(PartsFileAccessTest, InitFailsWithoutTheArchivesOrTheStartUpSettings)
{
    CActivityEngine activities;
    system_.Answer(guids::IKelp0Ini2, false);
    EXPECT_FALSE(activities.Init());
    EXPECT_FALSE(activities.IsReady());
    system_.Answer(guids::IKelp0Ini2);
    // This test writes no gamePact.qvk, so Init succeeds without that file; what it needs is the
    // settings object.
    EXPECT_TRUE(activities.Init());
    kQVKFactoryComponent.release();
    EXPECT_FALSE(CFlatEngine().Init());
    // Made again so that the fixture's destructor has a factory to release.
    kQVKFactoryComponent.create({});
}

} // namespace
} // namespace partsengine
