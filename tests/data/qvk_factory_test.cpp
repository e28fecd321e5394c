/*
 * Checks that archives in a game folder answer both to numbered script functions and to the C++
 * factory interface. The fixture creates the component before a test and releases it afterwards. A
 * typical test writes an archive, opens it under a number of its choice and then makes its queries
 * by that number. The last test packs loose files itself, so the packing code and the reading code
 * are held to the same format.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/qvk/qvk_file.h"
#include "data/qvk_factory.h"
#include "tests/data/qvk/qvk_test_archives.h"
#include "tests/support/fake_script_values.h"

namespace {

using qvktest::Archive;
using testsupport::FakeString;

class QVKFactoryComponentTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kQVKFactoryComponent.create({})); }
    void TearDown() override { kQVKFactoryComponent.release(); }

    std::intptr_t Call(int function, std::initializer_list<std::intptr_t> words)
    {
        // Unused words stay zero. The copy below has no bound of its own, so a caller may pass at
        // most four words.
        std::intptr_t args[4] = {};
        std::copy(words.begin(), words.end(), args);
        std::intptr_t result = -77;
        EXPECT_TRUE(kQVKFactoryComponent.library->Call(function, args, &result)) << function;
        return result;
    }

    // Built before SetUp and destroyed after TearDown, so the folder outlives the component that
    // reads from it.
    qvktest::GameFolder game_;
};

TEST_F(QVKFactoryComponentTest, ScriptLibraryServesTheArchives)
{
    game_.Write("Music.qvk", Archive({{"BGM\\Title.ogg", "t"}, {"bgm\\battle.ogg", "b"}, {"se\\hit.ogg", "h"}}));
    FakeString name("music.dat");
    FakeString missing("sound");
    EXPECT_EQ(Call(0, {name.Word()}), 1);
    EXPECT_EQ(Call(0, {missing.Word()}), 0);
    EXPECT_EQ(Call(1, {5, missing.Word()}), 0);
    EXPECT_EQ(Call(1, {5, name.Word()}), 1);
    EXPECT_EQ(Call(2, {5}), 3);

    FakeString out("stale");
    Call(3, {5, 1, out.Word()});
    // Index 3 is already past the end of three entries, so indexes run from 0. Title was given
    // first but comes back at 1, after battle, in lower case and without its extension.
    EXPECT_EQ(out.text, "bgm\\title");
    Call(3, {5, 3, out.Word()});
    EXPECT_EQ(out.text, "");

    // Functions 4 to 6 all filter by containment.
    FakeString pattern("Bgm/T");
    for (int function : {4, 5, 6})
        EXPECT_EQ(Call(function, {5, pattern.Word()}), 1) << function;
    FakeString middle("GM\\");
    EXPECT_EQ(Call(5, {5, middle.Word()}), 2);
    // Functions 7 and 8 read what the preceding search left under number 5: "GM\\" matched both
    // bgm entries, so the count is 2 and index 2 is past the end.
    EXPECT_EQ(Call(7, {5}), 2);
    Call(8, {5, 1, out.Word()});
    EXPECT_EQ(out.text, "bgm\\title");
    Call(8, {5, 2, out.Word()});
    EXPECT_EQ(out.text, "");

    // A number never opened is an empty archive.
    EXPECT_EQ(Call(2, {99}), 0);
    EXPECT_EQ(Call(7, {98}), 0);

    std::intptr_t args[4] = {};
    std::intptr_t result = -77;
    EXPECT_FALSE(kQVKFactoryComponent.library->Call(9, args, &result));
    EXPECT_FALSE(kQVKFactoryComponent.library->Call(-1, args, &result));
    EXPECT_EQ(result, -77);
}

TEST_F(QVKFactoryComponentTest, WithoutTheComponentNothingIsServed)
{
    // TearDown releases again after this, so a second release has to be harmless, and the library
    // pointer must stay usable in between.
    kQVKFactoryComponent.release();
    FakeString name("CG");
    std::intptr_t args[4] = {name.Word()};
    std::intptr_t result = -77;
    EXPECT_FALSE(kQVKFactoryComponent.library->Call(0, args, &result));
    EXPECT_EQ(result, -77);
    EXPECT_TRUE(AreAllQVKArchivesRebuilt());
}

TEST_F(QVKFactoryComponentTest, FolderPackedByTheToolIsServedAndRebuiltFlagIsReported)
{
    testsupport::TempFolder source;
    source.Write("bg/room01.qnt", "room pixels");
    source.Write("bg/sub/Deep.qnt", std::string(70000, 'd'));
    for (bool rebuilt : {true, false}) {
        SCOPED_TRACE(rebuilt);
        ASSERT_TRUE(kQVKFactoryComponent.create({}));
        EXPECT_TRUE(AreAllQVKArchivesRebuilt());
        qvkpack::CArchiveWriter writer;
        writer.SetRebuilt(rebuilt);
        std::string error;
        ASSERT_TRUE(qvkpack::AddFolder(writer, source.Path(), error)) << error;
        ASSERT_TRUE(writer.Write(platform::fs::ToNativePath(game_.GamePath("Game CG.qvk")), error)) << error;

        IQVKFactory* factory = GetQVKFactoryComponent();
        ASSERT_TRUE(factory->Open(2, "Game CG"));
        IQVKFile* file = factory->Get(2);
        // Packed as bg/room01.qnt: letter case, the kind of slash and the extension do not matter
        // to the lookup.
        EXPECT_TRUE(file->Exist("BG/Room01.PNG"));
        IMemory* deep = file->Load("BG\\SUB\\deep");
        ASSERT_NE(deep, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(deep->GetData()), 70000), std::string(70000, 'd'));
        deep->Release();
        EXPECT_EQ(AreAllQVKArchivesRebuilt(), rebuilt);
    }
}

} // namespace
