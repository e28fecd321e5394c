// Activity files: the ".pact" packing, where the engine reads them from and
// where, in development mode only, it writes them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "base/debug/debug_print.h"
#include "base/filesystem/base_folder.h"
#include "base/mainsystem/main_system_registry.h"
#include "data/qvk_factory.h"
#include "parts/activity/activity_data_list.h"
#include "parts/activity/activity_engine.h"
#include "parts/activity/activity_file.h"
#include "parts/engine/gui_engine.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/test_support.h"
#include "tools/pact/pact_writer.h"
#include "tools/qvkpack/qvk_writer.h"

namespace partsengine {
namespace {

using Bytes = std::vector<unsigned char>;

// The sink lambda the fixture installs captures nothing, so the lines go into a function-local
// static that the lambda and the tests can both reach. It outlives each test, which is why the
// fixture's constructor clears it.
std::vector<std::string>& DebugLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// An activity image of one plain part "p" with tag 7, from the tool's writer.
Bytes OnePartImage()
{
    // The part is made in an engine of its own, so its number 1 never meets the parts of the
    // fixture's engine. Only the saved bytes leave this function, and the tag 7 inside them is
    // what TagOf reads after a load.
    CGUIEngine engine;
    engine.Stack().EnsureRoot();
    CGUIComponent* part = engine.Stack().FindComponent(1);
    part->Model().tag = 7;
    fileimage::CFileImageMaker record;
    part->Save(record);
    pactfile::ActivityImage a;
    a.parts = {pactfile::Part("p", record.GetBuffer())};
    a.names = {"n"};
    return pactfile::WriteImage(a);
}

// Packing is held against the tool's independent writer as well as against its own unpacking, so a
// mistake made alike in both directions would still show.
TEST(ActivityFile, PackingAndTheFilesItRefuses)
{
    const Bytes image = OnePartImage();
    Bytes file;
    ASSERT_TRUE(PackActivityFile(image, file));
    EXPECT_EQ(file, pactfile::PackFile(image));
    EXPECT_EQ(file.size() % 4, 0u);
    Bytes back;
    ASSERT_TRUE(UnpackActivityFile(file, back));
    EXPECT_EQ(back, image);
    // The buffer still holds the packed image from above, so finding it empty also shows that
    // packing replaces old content.
    EXPECT_TRUE(PackActivityFile({}, file));
    EXPECT_TRUE(file.empty()); // an empty image has no size word either

    const Bytes good = pactfile::PackFile(image);
    for (const char* name : pactfile::kDamageNames) {
        pactfile::Damage damage{};
        ASSERT_TRUE(pactfile::ParseDamage(name, damage));
        // The marker byte shows that a refused file leaves the caller's buffer as it was.
        Bytes out{9};
        EXPECT_FALSE(UnpackActivityFile(pactfile::Damaged(good, damage), out)) << name;
        EXPECT_EQ(out, Bytes{9}) << name;
    }
    // A stated size the stream could hold but beyond the bound of any image.
    Bytes big(4 + 300000, 0);
    // One more than the bound goes into the leading size word. The zero bytes behind it do not
    // matter to the check: the file has to be refused.
    const std::uint32_t size = std::uint32_t(kMaxActivityImageSize) + 1;
    std::memcpy(big.data(), &size, 4);
    EXPECT_FALSE(UnpackActivityFile(big, back));
}

// A game folder as the base folder, the archive component and a main system
// with the start-up settings and the debug mode.
class ActivityFilesTest : public ::testing::Test {
protected:
    // The old base folder is taken in the initializer list, before the body replaces it. The
    // registry has to be created before the main system is registered in it.
    ActivityFilesTest() : previous_(filesystem::GetBaseFolder())
    {
        filesystem::SetBaseFolder(platform::fs::FromNativePath(folder_.Path()));
        DebugLines().clear();
        SetDebugLogSink([](const char* text) { DebugLines().push_back(text); });
        system_.codeName = "game.jab";
        CreateMainSystemRegistry();
        RegisterMainSystemObject(&system_);
        kQVKFactoryComponent.create({});
        // Puts a first file in place, so Data/Activity exists before a test begins.
        folder_.Write("Data/Activity/other.pact", "x");
        engine_.Stack().EnsureRoot();
    }
    // The body runs before the members are destroyed, so the registry is released while system_ is
    // still alive and the base folder is put back while the temporary folder still exists.
    ~ActivityFilesTest() override
    {
        kQVKFactoryComponent.release();
        ReleaseMainSystemRegistry();
        SetDebugLogSink(nullptr);
        filesystem::SetBaseFolder(previous_);
    }
    // A failing ASSERT_TRUE in here returns from this helper only; the calling test goes on
    // without the archive but is marked as failed.
    void Archive(const std::vector<std::pair<std::string, Bytes>>& entries)
    {
        qvkpack::CArchiveWriter writer;
        for (const auto& [name, bytes] : entries)
            writer.AddBytes(name, bytes);
        Bytes image;
        std::string error;
        ASSERT_TRUE(writer.Build(image, error));
        folder_.Write("gamePact.qvk", image);
    }
    // The list over an engine set up in or out of development mode.
    CActivityDataList& List(bool development)
    {
        // The mode is set before Init, so the engine starts up under it. A test may call this
        // again with the other mode on the same engine and list.
        system_.debugMode = development;
        EXPECT_TRUE(files_.Init());
        list_.SetEngine(&files_);
        return list_;
    }
    CGUIControllerStack* Parts() { return &engine_.Stack(); }
    bool OnDisk(const std::string& name) const { return std::filesystem::exists(folder_.Join(name)); }
    // Gives -100 when the activity is missing or does not hold exactly one part, a value none of
    // the tests uses as a tag.
    int TagOf(const std::string& activity)
    {
        CActivityData* a = list_.Find(activity);
        return a && a->PartCount() == 1 ? engine_.Stack().FindComponent(a->partNumbers.begin()->second)->Model().tag
                                        : -100;
    }

    testsupport::TempFolder folder_;
    std::string previous_;
    testsupport::FakeMainSystem system_{{guids::IKelp0Ini2, guids::IDebugMode}};
    CGUIEngine engine_;
    CActivityEngine files_;
    CActivityDataList list_;
};

TEST_F(ActivityFilesTest, DevelopmentFilesAreWrittenUnderTheirCaseAndReadLowerCased)
{
    CActivityDataList& list = List(true);
    list.Add("dialog");
    list.Find("dialog")->AddPart(40, "p");
    engine_.Stack().FindComponent(40)->Model().tag = 4;
    ASSERT_TRUE(list.SaveActivityFile("dialog", "Foo.pact", Parts()));
    EXPECT_TRUE(OnDisk("Data/Activity/Foo.pact"));
    EXPECT_FALSE(OnDisk("Data/Activity/foo.pact"));
    // Foo.pact on disk answers to FOO.PACT, so the lookup does not depend on the case asked for.
    // The check against foo.pact above needs a file system that tells case apart.
    EXPECT_TRUE(files_.Exists("FOO.PACT"));
    ASSERT_TRUE(list.LoadActivityFile("again", "FOO.PACT", Parts()));
    EXPECT_EQ(TagOf("again"), 4);
    // Part 40 of "dialog" still lives in the same engine, so the loaded copy has to come in under
    // another number.
    EXPECT_NE(list.Find("again")->partNumbers.at("p"), 40);
    // The file can be read, as the load above showed, so it is the taken name "again" that makes
    // this one fail.
    EXPECT_FALSE(list.LoadActivityFile("again", "Foo.pact", Parts())); // the name exists
    EXPECT_FALSE(list.SaveActivityFile("none", "Bar.pact", Parts()));
}

TEST_F(ActivityFilesTest, OutsideDevelopmentModeOnlyTheArchiveIsRead)
{
    const Bytes image = OnePartImage();
    Archive({{"Menu.pact", pactfile::PackFile(image)}, {"short.pact", {1, 0, 0, 0}}});
    // A second engine gives its part the tag 8, while the archived image carries 7, so the tag
    // alone tells which copy was read.
    CGUIEngine other;
    other.Stack().EnsureRoot();
    other.Stack().FindComponent(1)->Model().tag = 8;
    CActivityData looseActivity;
    looseActivity.AddPart(1, "p");
    fileimage::CFileImageMaker looseImage;
    ASSERT_TRUE(looseActivity.Save(looseImage, &other.Stack()));
    folder_.Write("Data/Activity/menu.pact", pactfile::PackFile(looseImage.GetBuffer()));

    // The order of the modes matters: a file saved in the development pass would still be on disk
    // and would break the check for its absence in the other pass.
    for (bool development : {false, true}) {
        CActivityDataList& list = List(development);
        // Drops the names of the previous pass; "dialog" and "menu" would otherwise be taken
        // already.
        list.Clear();
        list.Add("dialog");
        EXPECT_EQ(list.SaveActivityFile("dialog", "saved.pact", Parts()), development);
        EXPECT_EQ(OnDisk("Data/Activity/saved.pact"), development);
        // The loose file wins in development mode; the archive is asked under the name as given.
        ASSERT_TRUE(list.LoadActivityFile("menu", "Menu.pact", Parts())) << development;
        EXPECT_EQ(TagOf("menu"), development ? 8 : 7);
        // A file of 4 bytes is refused.
        EXPECT_FALSE(list.LoadActivityFile("short", "short.pact", Parts()));
        EXPECT_EQ(list.Find("short"), nullptr);
    }
    // The loop ended in development mode, so this read runs there. Clearing the lines first lets
    // the test count exactly one message, and the marker byte must be gone afterwards: a failed
    // read empties its output, unlike a failed unpack.
    DebugLines().clear();
    Bytes bytes{1};
    EXPECT_FALSE(files_.ReadFile("missing.pact", bytes));
    EXPECT_TRUE(bytes.empty());
    ASSERT_EQ(DebugLines().size(), 1u);
    EXPECT_NE(DebugLines()[0].find(platform::text::Sjis("アクティビティファイルが存在しません【missing.pact】")),
              std::string::npos);
}

TEST_F(ActivityFilesTest, AWriteMakesTheActivityFolder)
{
    CActivityDataList& list = List(true);
    // Takes away the folder the fixture made, so the save has to create both levels, Data and
    // Activity.
    std::filesystem::remove_all(folder_.Join("Data"));
    list.Add("dialog");
    EXPECT_TRUE(list.SaveActivityFile("dialog", "first.pact", Parts()));
    EXPECT_TRUE(OnDisk("Data/Activity/first.pact"));
    // Where a file stands in the folder's place, the write fails.
    std::filesystem::remove_all(folder_.Join("Data"));
    // A regular file named Data cannot hold a subfolder, so the folder cannot be made.
    folder_.Write("Data", "x");
    EXPECT_FALSE(list.SaveActivityFile("dialog", "first.pact", Parts()));
}

TEST_F(ActivityFilesTest, WritesStayInsideTheActivityFolder)
{
    // Development mode is on, so a refusal below comes from the name and not from the mode.
    List(true);
    const Bytes bytes{1, 2, 3, 4, 5};
    // The names cover steps upwards and subfolders with either separator, a drive prefix, a rooted
    // path, the parent folder itself and an extension without a stem.
    for (const char* name :
         {"..\\escape.pact", "sub\\x.pact", "../escape.pact", "a/b.pact", "C:x.pact", "..", ".pact", "\\root.pact"}) {
        EXPECT_FALSE(files_.WriteFile(name, bytes)) << name;
    }
    // One step up from Data/Activity would land in Data, and the game folder is checked as well.
    EXPECT_FALSE(OnDisk("Data/escape.pact"));
    EXPECT_FALSE(OnDisk("escape.pact"));
    // A two-byte character whose second byte is 0x5C is no separator.
    const std::string table = platform::text::Sjis("表");
    ASSERT_EQ(table[1], '\\');
    EXPECT_TRUE(files_.WriteFile(table + ".pact", bytes));
    // A name without an extension is stored with ".pact" added.
    EXPECT_TRUE(files_.WriteFile("plain", bytes));
    EXPECT_TRUE(OnDisk("Data/Activity/plain.pact"));
}

} // namespace
} // namespace partsengine
