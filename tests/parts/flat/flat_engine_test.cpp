// The flat engine in a temporary game folder: the archive named after the
// code name, loose files in development mode, companion sounds and the cache.
#include <gtest/gtest.h>

#include <string>

#include "base/mainsystem/main_system_registry.h"
#include "data/qvk_factory.h"
#include "parts/flat/flat_engine.h"
#include "platform/text/sjis.h"
#include "render/picture/decode_cg.h"
#include "render/surface_factory.h"
#include "tests/data/qvk/qvk_test_archives.h"
#include "tests/support/fake_main_system.h"
#include "tools/flatc/flat_text.h"

namespace partsengine {
namespace {

using platform::text::Sjis;

// A flat file of that frame rate, as text bytes for the archive writer.
std::string FlatFile(int fps)
{
    std::vector<unsigned char> file;
    std::string error;
    EXPECT_TRUE(flatc::CompileFlat("header short fps " + std::to_string(fps) +
                                       "\ntimeline\nend\nlibrary\n picture \"p\" png 2 2\nend",
                                   file, error))
        << error;
    return {file.begin(), file.end()};
}

class FlatEngineTest : public ::testing::Test {
protected:
    FlatEngineTest()
    {
        system_.codeName = "code.jab"; // the start-up default
        CreateMainSystemRegistry();
        RegisterMainSystemObject(&system_);
        kQVKFactoryComponent.create({});
        kSurfaceFactoryComponent.create(ComponentContext{});
        kDecodeCGComponent.create(ComponentContext{});
        game_.Write("codeFlat.qvk", qvktest::Archive({{"title", FlatFile(30)},
                                                      {Sjis("title／効果音"), "RIFFwave"},
                                                      {"x", FlatFile(31)},
                                                      {"mute", FlatFile(32)},
                                                      {Sjis("mute／効果音"), ""},
                                                      {"broken", "FLAT"},
                                                      {"both", FlatFile(33)}}));
        game_.Write("Data/Flat/both.flat", FlatFile(40));
        game_.Write("Data/Flat/bad.flat", "not a flat file");
        game_.Write("Data/Flat/a.b.flat", FlatFile(41));
        game_.Write("Data/Flat/a.b.ogg", "OggS");
        game_.Write("Data/Flat/bad.flat.flat", FlatFile(42));
    }
    ~FlatEngineTest() override
    {
        engine_.ReleaseAll();
        kDecodeCGComponent.release();
        kSurfaceFactoryComponent.release();
        kQVKFactoryComponent.release();
        ReleaseMainSystemRegistry();
    }

    // The frame rate of the animation found for the name, -1 for none.
    int FrameRate(const std::string& name)
    {
        auto data = RefPtr<CFlatData>::Adopt(engine_.GetFlatData(name));
        return data ? data->frameRate : -1;
    }

    qvktest::GameFolder game_;
    testsupport::FakeMainSystem system_{{guids::IKelp0Ini2, guids::IDebugMode}};
    CFlatEngine engine_;
};

TEST_F(FlatEngineTest, ArchivedAnimationsAndTheirCompanionSounds)
{
    ASSERT_TRUE(engine_.Init());
    auto title = RefPtr<CFlatData>::Adopt(engine_.GetFlatData("Title.FLAT"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->frameRate, 30);
    ASSERT_TRUE(title->HasSound(""));
    EXPECT_EQ(title->GetSound("")->GetSize(), 8);
    // The same key shares the cached animation.
    CFlatData* again = engine_.GetFlatData("title");
    EXPECT_EQ(again, title.Get());
    again->Release();

    EXPECT_EQ(FrameRate("x.flat"), 31);
    EXPECT_TRUE(engine_.Exists("x"));
    EXPECT_EQ(FrameRate("mute"), -1); // a companion sound of no bytes
    EXPECT_EQ(FrameRate("broken"), -1);
    EXPECT_EQ(FrameRate("missing"), -1);
    EXPECT_EQ(FrameRate("both"), 33); // outside development mode loose files are not read
    EXPECT_EQ(FrameRate("a.b.flat"), -1);
    EXPECT_FALSE(engine_.Exists("a.b.flat"));
}

TEST_F(FlatEngineTest, TheCacheKeepsAnAnimationUntilTheNextRequest)
{
    ASSERT_TRUE(engine_.Init());
    CFlatData* title = engine_.GetFlatData("title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->GetRefCount(), 2); // the caller's and the cache's
    title->Release();
    EXPECT_EQ(engine_.GetCachedCount(), 1u);
    EXPECT_EQ(FrameRate("missing"), -1); // any request drops what only the cache holds
    EXPECT_EQ(engine_.GetCachedCount(), 0u);
    EXPECT_EQ(FrameRate("title"), 30); // loaded again
    EXPECT_EQ(engine_.GetCachedCount(), 1u);
}

TEST_F(FlatEngineTest, DevelopmentModeReadsLooseFilesFirst)
{
    system_.debugMode = true;
    ASSERT_TRUE(engine_.Init());
    EXPECT_EQ(FrameRate("Both"), 40);    // the loose copy wins
    EXPECT_EQ(FrameRate("title"), 30);   // no loose file: the archive
    EXPECT_EQ(FrameRate("bad"), -1);     // a loose file that does not load, even beside other copies
    EXPECT_EQ(FrameRate("a.b.flat"), 41); // the key keeps all but the last extension
    auto ab = RefPtr<CFlatData>::Adopt(engine_.GetFlatData("A.B.FLAT"));
    ASSERT_TRUE(ab);
    ASSERT_TRUE(ab->HasSound("")); // the loose ".ogg" companion
    EXPECT_EQ(ab->GetSound("")->GetSize(), 4);
    EXPECT_TRUE(engine_.Exists("A.B.FLAT"));
    EXPECT_EQ(FrameRate("a.b"), -1); // key "a"
}

TEST_F(FlatEngineTest, WithoutSetUpNothingIsFound)
{
    system_.Answer(guids::IKelp0Ini2, false);
    EXPECT_FALSE(engine_.Init());
    EXPECT_EQ(FrameRate("title"), -1);
    EXPECT_FALSE(engine_.Exists("title"));
    system_.Answer(guids::IKelp0Ini2);
    ASSERT_TRUE(engine_.Init());
    EXPECT_EQ(FrameRate("title"), 30);
    engine_.ReleaseAll();
    EXPECT_EQ(engine_.GetCachedCount(), 0u);
    EXPECT_EQ(FrameRate("title"), -1);
}

} // namespace
} // namespace partsengine
