// The CG manager over an archive made by the project's packer, with pictures
// made by the project's encoder and difference pictures by its DCF writer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/mainsystem/main_system_registry.h"
#include "data/qvk_factory.h"
#include "platform/text/sjis.h"
#include "render/cg_manager.h"
#include "render/cgmanager/cg_cache.h"
#include "render/cgmanager/dcf_file.h"
#include "tests/data/qvk/qvk_test_archives.h"
#include "tests/render/picture/picture_test_support.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/message_capture.h"
#include "tools/cgconv/picture_writers.h"
#include "tools/dcfpack/dcf_writer.h"

namespace {

using picturetest::Pixel;
using picturetest::Surface;
using platform::text::Sjis;

// A flat colour per picture, so that every pixel tells which picture it came from.
Pixel Flat(std::uint8_t v) { return {v, std::uint8_t(v + 1), std::uint8_t(v + 2), std::uint8_t(v + 3)}; }

// Builds a registry with a fake main system and four live components around each test. Tests write
// their files first and then call Start, since Init is what opens the archive.
class CGManagerTest : public ::testing::Test {
protected:
    CGManagerTest()
    {
        system_.folder = game_.GamePath("");
        // The archive name comes from this one without its extension: game.jab leads to
        // gameCG.qvk, the file WriteArchive makes.
        system_.codeName = "game.jab";
        // The registry has to exist before the main system can be entered in it, and both are in
        // place before the components are created.
        CreateMainSystemRegistry();
        RegisterMainSystemObject(&system_);
        for (const ComponentDescriptor* c : kComponents)
            c->create(ComponentContext{});
    }
    ~CGManagerTest() override
    {
        // Release runs against the order of creation, so the manager goes before the decoder and
        // factories listed ahead of it. The registry goes last.
        for (auto it = std::rbegin(kComponents); it != std::rend(kComponents); ++it)
            (*it)->release();
        ReleaseMainSystemRegistry();
    }

    cgmanager::CCGManager& Manager() { return *GetCGManagerComponent(); }
    cgmanager::CCGManager& Start()
    {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(Manager().Init());
        return Manager();
    }
    // A picture that cannot be served becomes an empty Surface, which tests as false.
    Surface Get(const char* name) { return Surface(Manager().GetCG(name)); }

    // A QNT picture of one flat colour; alpha false makes one without alpha.
    std::string Picture(int width, int height, Pixel colour, bool alpha = true)
    {
        ISurfaceFactory* factory = GetSurfaceFactoryComponent();
        Surface surface(alpha ? factory->CreateSurfaceWithAlpha(width, height, 32)
                              : factory->CreateSurface(width, height, 32));
        picturetest::Fill(*surface, [&](int, int) { return colour; });
        const auto bytes = cgconv::EncodeQNT(*surface);
        // Built from iterators, not from a C string, so that zero bytes inside the encoded picture
        // are kept.
        return {bytes.begin(), bytes.end()};
    }
    // One flag per 16 x 16 block: a non-zero flag takes the block from the base, zero keeps the
    // one in the picture. The remaining parts stay at the writer's defaults.
    static std::string DCF(const std::string& base, const std::string& picture, std::vector<std::uint8_t> flags)
    {
        dcfpack::DCFParts parts;
        parts.baseName = base;
        parts.picture.assign(picture.begin(), picture.end());
        parts.blockFlags = std::move(flags);
        return DCF(parts);
    }
    static std::string DCF(const dcfpack::DCFParts& parts)
    {
        const auto bytes = dcfpack::EncodeDCF(parts);
        return {bytes.begin(), bytes.end()};
    }
    // Must run before Start or a repeated Init. With rebuilt false, AreAllQVKArchivesRebuilt
    // answers false once the archive is open.
    void WriteArchive(const std::vector<std::pair<std::string, std::string>>& entries, bool rebuilt = true)
    {
        game_.Write("gameCG.qvk", qvktest::Archive(entries, rebuilt));
    }

    // The order matters: the constructor creates from front to back and the destructor releases
    // from back to front.
    static constexpr const ComponentDescriptor* kComponents[] = {&kSurfaceFactoryComponent, &kDecodeCGComponent,
                                                                 &kQVKFactoryComponent, &kCGManagerComponent};
    qvktest::GameFolder game_;
    // The interfaces the fake answers for. A test withdraws one with Answer(id, false) and
    // restores it with Answer(id).
    testsupport::FakeMainSystem system_{{guids::IKelp0Ini2, guids::IDebugMode}};
};

TEST_F(CGManagerTest, ServesTheCodeNamedArchiveAsArchiveTwoThroughTheCache)
{
    // Besides one good picture, the archive holds an entry of two bytes and one that does not
    // begin like a picture, for the failing loads below.
    WriteArchive({{"bg\\hall.qnt", Picture(4, 3, Flat(7))}, {"bg\\short.qnt", "QN"}, {"bg\\junk.qnt", "junk"}},
                 /*rebuilt=*/false);
    cgmanager::CCGManager& manager = Start();
    EXPECT_TRUE(GetQVKFactoryComponent()->Get(2)->Exist("bg\\hall"));
    EXPECT_FALSE(AreAllQVKArchivesRebuilt()) << "the main system warns about it after start-up";

    Surface first = Get("bg\\hall");
    ASSERT_TRUE(first);
    EXPECT_TRUE(picturetest::SamePixels(*first, 4, 3, [](int, int) { return Flat(7); }));
    // Comparing pointers proves the cache hit; equal pixels could also come from decoding a second
    // time.
    Surface again = Get("bg\\hall");
    EXPECT_EQ(again.get(), first.get()) << "decoded once, then served from the cache";
    // The archive finds the entry in spite of case and extension, but under a new cache key, so it
    // is decoded again. The first surface is still held, so its address cannot have been reused.
    Surface otherCase = Get("BG\\Hall.qnt");
    ASSERT_TRUE(otherCase);
    EXPECT_NE(otherCase.get(), first.get()) << "the cache compares letter case";

    EXPECT_TRUE(manager.Exist("BG\\HALL"));
    EXPECT_FALSE(manager.Exist("bg\\none"));
    for (const char* missing : {"bg\\none", "bg\\short", "bg\\junk"})
        EXPECT_FALSE(Get(missing)) << missing;

    // LoadCGFile takes a full path and reads a loose file that is not in the archive.
    game_.Write("loose.qnt", Picture(3, 2, Flat(40)));
    Surface loose(manager.LoadCGFile(game_.GamePath("loose.qnt").c_str()));
    ASSERT_TRUE(loose);
    EXPECT_TRUE(picturetest::SamePixels(*loose, 3, 2, [](int, int) { return Flat(40); }));
    EXPECT_FALSE(manager.LoadCGFile(game_.GamePath("absent.qnt").c_str()));
}

TEST_F(CGManagerTest, StartsWithoutAnArchiveAndReportsABrokenOne)
{
    testsupport::MessageCapture boxes;
    EXPECT_TRUE(Manager().Init()) << "no archive: no message";
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_FALSE(Manager().Exist("anything"));

    // Init runs again on the same manager. A file that exists but cannot be read brings a message,
    // yet Init still succeeds, so start-up goes on without pictures.
    game_.Write("gameCG.qvk", "not an archive at all, but long enough to have a header");
    EXPECT_TRUE(Manager().Init());
    // ASSERT, because back() on an empty vector is undefined.
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back(), "CGQVKファイル【 " + game_.GamePath("gameCG.qvk") + " 】の読み込みに失敗しました");

    system_.Answer(guids::IKelp0Ini2, false);
    EXPECT_FALSE(Manager().Init()) << "no start-up settings";
    system_.Answer(guids::IKelp0Ini2);
    // The fixture's destructor releases this component once more, so release has to bear a second
    // call.
    kDecodeCGComponent.release();
    EXPECT_FALSE(Manager().Init()) << "no decoder";
    EXPECT_FALSE(Get("anything"));
}

TEST_F(CGManagerTest, CacheKeepsWithinItsBudgetByLeastRecentUse)
{
    ISurfaceFactory* factory = GetSurfaceFactoryComponent();
    // 16 x 4 pixels: pitch 64, cost 256.
    Surface pictures[4];
    for (Surface& p : pictures)
        p.reset(factory->CreateSurface(16, 4, 32));
    // The budget of 768 holds exactly three of these pictures. The cache is let go through Release
    // at the end, not by delete.
    auto* cache = new cgmanager::CCGCache(3 * 256);
    EXPECT_EQ(cgmanager::CCGCache::Cost(pictures[0].get()), 256);
    cache->Add("a", pictures[0].get());
    cache->Add("b", pictures[1].get());
    cache->Add("c", pictures[2].get());
    // Find counts as a use, so the order from oldest to newest becomes b, c, a.
    Surface a(cache->Find("a"));
    EXPECT_EQ(a.get(), pictures[0].get());
    // A fourth picture would bring the total to 1024, so the oldest entry is dropped and the total
    // returns to 768.
    cache->Add("d", pictures[3].get());
    EXPECT_FALSE(cache->Contains("b")) << "b was the least recently used";
    EXPECT_EQ(cache->Find("b"), nullptr);
    EXPECT_TRUE(cache->Contains("a") && cache->Contains("c") && cache->Contains("d"));
    EXPECT_EQ(cache->GetTotalCost(), 3 * 256);

    // One picture above the budget stays until the next addition.
    Surface big(factory->CreateSurface(64, 64, 32));
    // 64 x 64 pixels cost 256 * 64 = 16384, more than the whole budget. All older entries go, but
    // the one just added is spared.
    cache->Add("big", big.get());
    EXPECT_EQ(cache->GetCount(), 1u);
    EXPECT_TRUE(cache->Contains("big"));
    // The picture was evicted under the name c and comes back as c2. Now big is the older entry
    // and still over the budget, so it goes and c2 remains alone.
    cache->Add("c2", pictures[2].get());
    EXPECT_FALSE(cache->Contains("big"));
    EXPECT_EQ(cache->GetCount(), 1u);
    cache->Release();
}

TEST_F(CGManagerTest, DifferencePicturesTakeFlaggedBlocksFromTheirBase)
{
    // 32 x 16 pixels make two blocks side by side, so two flags describe the picture.
    const std::string base = Picture(32, 16, Flat(50));
    const std::string next = Picture(32, 16, Flat(90));
    dcfpack::DCFParts version2{"base", {1, 0}, {next.begin(), next.end()}, 2};
    // The stored count of 3 goes past the two flags that are present.
    dcfpack::DCFParts countPastList{"base", {1, 0}, {next.begin(), next.end()}, 1, 3};
    dcfpack::DCFParts shortStream{"base", {1, 0}, {next.begin(), next.end()}, 1, -1, 64};
    std::string truncated = DCF("base", next, {1, 0});
    // Valid except for its missing last byte.
    truncated.resize(truncated.size() - 1);
    std::string badTag = DCF("base", next, {1, 0});
    badTag[0] = 'D';
    // Apart from base, tiny, diff and chain, the entries must fail. The sizes of odd and other
    // differ from their base; small matches its base but has no whole block; opaque lacks alpha;
    // count has three flags for two blocks; orphan names a base that is absent. The entry self
    // names itself in another case and with its extension, and ping, pong and sub\pang form a
    // ring, one link of it written with a forward slash.
    WriteArchive({
        {"base.qnt", base},
        {"diff.dcf", DCF("base", next, {7, 0})},
        {"chain.dcf", DCF("diff", Picture(32, 16, Flat(20)), {0, 1})},
        {"odd.dcf", DCF("base", Picture(24, 16, Flat(90)), {1, 0})},
        {"other.dcf", DCF("base", Picture(16, 16, Flat(90)), {1})},
        {"small.dcf", DCF("tiny", Picture(8, 8, Flat(90)), {1})},
        {"tiny.qnt", Picture(8, 8, Flat(50))},
        {"opaque.dcf", DCF("base", Picture(32, 16, Flat(90), /*alpha=*/false), {1, 0})},
        {"count.dcf", DCF("base", next, {1, 0, 0})},
        {"orphan.dcf", DCF("nothing", next, {1, 0})},
        {"version.dcf", DCF(version2)},
        {"pastlist.dcf", DCF(countPastList)},
        {"short.dcf", DCF(shortStream)},
        {"truncated.dcf", truncated},
        {"badtag.dcf", badTag},
        {"self.dcf", DCF("SELF.dcf", next, {1, 0})},
        {"ping.dcf", DCF("pong", next, {1, 0})},
        {"pong.dcf", DCF("sub/pang", next, {1, 0})},
        {"sub\\pang.dcf", DCF("ping", next, {1, 0})},
    });
    Start();
    // Flags {7, 0}: any non-zero value counts as set, so the left block is the base's 50 and the
    // right one the picture's 90.
    Surface diff = Get("diff");
    ASSERT_TRUE(diff);
    EXPECT_TRUE(picturetest::SamePixels(*diff, 32, 16, [](int x, int) { return x < 16 ? Flat(50) : Flat(90); }));
    // The base is itself a difference picture and is rebuilt first. Flags {0, 1} keep the left 20
    // and take the right block from diff, which is 90.
    Surface chain = Get("chain");
    ASSERT_TRUE(chain);
    EXPECT_TRUE(picturetest::SamePixels(*chain, 32, 16, [](int x, int) { return x < 16 ? Flat(20) : Flat(90); }));
    // Rebuilding diff loaded base as well. Copying blocks the wrong way would show here as 90 in
    // the left or right half.
    Surface basePicture = Get("base");
    ASSERT_TRUE(basePicture);
    EXPECT_TRUE(picturetest::SamePixels(*basePicture, 32, 16, [](int, int) { return Flat(50); }))
        << "the base picture in the cache is not written";

    // Each fails without touching anything else; a base leading back to the
    // picture being rebuilt ends instead of recursing.
    for (const char* broken : {"odd", "other", "small", "opaque", "count", "orphan", "version", "pastlist", "short",
                               "truncated", "badtag", "self", "ping", "pong", "sub\\pang"})
        EXPECT_FALSE(Get(broken)) << broken;
}

TEST_F(CGManagerTest, DebugModePrefersTheCGFolderWithCompanionAlpha)
{
    // The archive and the folder use the same names with different colours, so the colour tells
    // where a picture came from.
    WriteArchive({{"title.qnt", Picture(2, 2, Flat(1))}, {"logo.qnt", Picture(2, 2, Flat(2))}});
    game_.Write("CG/title.qnt", Picture(2, 2, Flat(100)));
    game_.Write("CG/Menu/Logo.qnt", Picture(2, 2, Flat(110), /*alpha=*/false));
    ISurfaceFactory* factory = GetSurfaceFactoryComponent();
    Surface mask(factory->CreateAlphaSurface(2, 2));
    // The four alphas are 30, 31, 32 and 33, so swapped rows or columns would show.
    picturetest::Fill(*mask, [](int x, int y) { return Pixel{0, 0, 0, std::uint8_t(30 + x + 2 * y)}; });
    const auto maskFile = cgconv::EncodePMSMask(*mask);
    game_.Write("CG/Menu/SP/logo.bmp", std::string(maskFile.begin(), maskFile.end()));
    // Clashes with CG/title.qnt although folder and case differ, because the folder's pictures are
    // known by bare name without regard to case.
    game_.Write("CG/Other/TITLE.qnt", Picture(2, 2, Flat(120)));
    game_.Write("CG/sp/alone.qnt", Picture(2, 2, Flat(130)));
    game_.Write("CG/Menu/extra.qnt", Picture(2, 2, Flat(140)));

    // Set before Start, because Init decides whether the folder is used.
    system_.debugMode = true;
    cgmanager::CCGManager& manager = Start();
    // One report only: the mask SP/logo.bmp is not taken for a duplicate of Logo.qnt.
    ASSERT_EQ(qvktest::DebugLines().size(), 1u);
    EXPECT_EQ(qvktest::DebugLines()[0], Sjis("デバッグＣＧフォルダ内で重複が発生しています【title】\n"));
    Surface title = Get("title");
    ASSERT_TRUE(title);
    EXPECT_TRUE(picturetest::SamePixels(*title, 2, 2, [](int, int) { return Flat(100); }))
        << "the first file found stays";
    Surface logo = Get("logo");
    ASSERT_TRUE(logo);
    EXPECT_TRUE(logo->HasAlpha());
    // Colour comes from the picture and alpha from the mask, since the picture itself was written
    // without alpha.
    EXPECT_TRUE(picturetest::SamePixels(*logo, 2, 2, [](int x, int y) {
        return Pixel{110, 111, 112, std::uint8_t(30 + x + 2 * y)};
    }));
    EXPECT_FALSE(manager.Exist("alone")) << "files in an sp folder are not pictures";
    EXPECT_TRUE(manager.Exist("EXTRA.qnt"));

    // A new Init forgets the folder and the cached pictures: title, cached a moment ago as 100, is
    // now the archive's 1.
    system_.debugMode = false;
    EXPECT_TRUE(manager.Init());
    Surface archived = Get("title");
    ASSERT_TRUE(archived);
    EXPECT_TRUE(picturetest::SamePixels(*archived, 2, 2, [](int, int) { return Flat(1); }));
    EXPECT_FALSE(manager.Exist("EXTRA.qnt"));
}

TEST_F(CGManagerTest, ScriptLibraryAnswersExistenceAndMetrics)
{
    WriteArchive({{"face.qnt", Picture(6, 5, Flat(3))}});
    Start();
    const ScriptLibrary& library = *kCGManagerComponent.library;
    EXPECT_STREQ(library.name, "CGManager");
    testsupport::FakeString name("face"), missing("none");
    std::intptr_t result = -1;
    std::intptr_t exist[] = {reinterpret_cast<std::intptr_t>(&name)};
    // Call returns whether the function number is served; the function's own answer goes to
    // result.
    ASSERT_TRUE(library.Call(0, exist, &result));
    EXPECT_EQ(result, 1);
    exist[0] = reinterpret_cast<std::intptr_t>(&missing);
    ASSERT_TRUE(library.Call(0, exist, &result));
    EXPECT_EQ(result, 0);

    std::int32_t values[5] = {-7, -7, -7, -7, -7};
    // The name comes first, followed by five addresses that receive the metrics.
    std::intptr_t args[6] = {reinterpret_cast<std::intptr_t>(&missing)};
    for (int i = 0; i < 5; ++i)
        args[i + 1] = reinterpret_cast<std::intptr_t>(&values[i]);
    ASSERT_TRUE(library.Call(1, args, &result));
    EXPECT_EQ(result, 0);
    // For a missing picture the outputs are left alone, so the -7 marks survive.
    EXPECT_EQ(std::vector<int>(values, values + 5), (std::vector<int>{-7, -7, -7, -7, -7}));
    args[0] = reinterpret_cast<std::intptr_t>(&name);
    ASSERT_TRUE(library.Call(1, args, &result));
    EXPECT_EQ(result, 1);
    // Width 6, height 5 and 32 bits per pixel, then two values that are 1 for this picture with
    // alpha.
    EXPECT_EQ(std::vector<int>(values, values + 5), (std::vector<int>{6, 5, 32, 1, 1}));
    EXPECT_FALSE(library.Call(2, args, &result));
}

} // namespace
