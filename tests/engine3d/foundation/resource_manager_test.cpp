/*
 * Runs the resource manager over a temporary base folder that holds loose files, an archive at
 * Data\3DData.red, or both. Open makes a new manager in the wanted mode, and files, models,
 * effects, light parameters and pictures are then fetched through it by game name. The error
 * reporter is set to show at once, so messages land in boxes_, and many tests check that an
 * ordinary absence stays silent. Models are built as FakePoly, which records its source bytes and
 * counts builds and destructions. The last test goes through the engine component instead of
 * making the manager itself.
 */
#include "engine3d/foundation/resource_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/interfaces/main_system_services.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/foundation/model_cache.h"
#include "engine3d/model/light_param_list.h"
#include "engine3d/model/particle_effect.h"
#include "platform/fs/native_path.h"
#include "render/picture/decode_cg.h"
#include "render/surface_factory.h"
#include "tests/support/message_capture.h"
#include "tests/support/seal_engine_rig.h"
#include "tests/support/test_support.h"
#include "tools/cgconv/picture_writers.h"
#include "tools/litpc/litp_writer.h"
#include "tools/qarpack/qar_writer.h"

namespace sealengine {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes Text(const std::string& text) { return {text.begin(), text.end()}; }

// The switch is set by Open before the manager is made.
class FakeDebugMode final : public IDebugMode {
public:
    bool IsDebugMode() override { return on; }
    bool on = false;
};

// A model as the model cache builds it: what it was built from.
class FakePoly final : public CCachedResource<FakePoly> {
public:
    // The running test's counts.
    static inline int* builds = nullptr;
    static inline int* destroyed = nullptr;

    // The model cache calls this with nothing but the source and the owner, so the counters have
    // to be static. They are null until the fixture's Open points them at the running test, and a
    // build before that would dereference null.
    static FakePoly* FromSource(const CModelSource& source, Cache* owner)
    {
        ++*builds;
        return new FakePoly(source, owner);
    }
    // Copies the bytes, so the model does not depend on the source's buffers after the build. A
    // model without an opr file ends up with an empty string.
    FakePoly(const CModelSource& source, Cache* owner)
        : CCachedResource(source.name, owner),
          pol(source.pol, source.pol + source.polSize),
          opr(source.opr, source.opr + source.oprSize),
          polFileName(source.polFileName)
    {}
    ~FakePoly() override { ++*destroyed; }

    std::string pol;
    std::string opr;
    std::string polFileName;
};

class ResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory component comes first, because the decoder makes its pictures through it.
        ASSERT_TRUE(kSurfaceFactoryComponent.create(ComponentContext{}));
        decoder_ = new decodecg::CDecodeCG;
        // An error reported on this thread is shown at once only if it is known as the main thread
        // and showing is on. Otherwise it would wait in the queue and boxes_ would look empty.
        SetSealEngineMainThread(std::this_thread::get_id());
        SetSealEngineShowNow(true);
    }
    void TearDown() override
    {
        // The manager goes first, since it was given the decoder and the factory and its caches
        // may still hold pictures. The decoder follows, then the factory component.
        manager_.reset();
        decoder_->Release();
        kSurfaceFactoryComponent.release();
        // A default thread id stands for no thread, so the next test does not inherit this one as
        // the main thread.
        SetSealEngineMainThread(std::thread::id());
    }

    // Writes a file below the base folder; name uses '\'.
    void Loose(std::string name, const Bytes& bytes)
    {
        // Replaces bytes one by one, so the name must not hold a two-byte character whose second
        // byte is '\'; that character would be torn apart.
        for (char& c : name)
            if (c == '\\')
                c = '/';
        tmp_.Write("base/" + name, bytes);
    }
    void Archive(const qarpack::CArchiveWriter& writer)
    {
        Bytes image;
        std::string error;
        // A failed ASSERT leaves this helper but not the test that called it, which then goes on
        // without an archive.
        ASSERT_TRUE(writer.Build(image, error)) << error;
        Loose("Data\\3DData.red", image);
    }
    bool Open(bool debug)
    {
        debug_.on = debug;
        // Each call makes a new manager with empty caches, so a test can open one folder several
        // times in different modes. The previous manager is destroyed only after the new one has
        // been made.
        manager_ = std::make_unique<CResourceManager>(nullptr, decoder_, GetSurfaceFactoryComponent(), &debug_);
        FakePoly::builds = &builds_;
        FakePoly::destroyed = &destroyed_;
        return manager_->Open(platform::fs::FromNativePath(tmp_.Join("base")));
    }
    // Fetched anew at each use, because the next Open replaces the manager that holds the store.
    CModelCache<FakePoly>& Models() { return manager_->Store<CModelCache<FakePoly>>(); }
    // The file's bytes as text, "" for no data, nothing for a failed read.
    std::optional<std::string> Read(const std::string& name)
    {
        CResourceData data;
        // A missing file is not a failed read: ReadFile returns true without data, and the result
        // is "". Only Exists tells it from an empty file.
        if (!manager_->ReadFile(name, data))
            return std::nullopt;
        return data.HasData() ? std::string(data.GetData(), data.GetData() + data.GetSize()) : std::string();
    }

    // A PNG of a width x height picture; pixel(x, y, p) fills B, G, R, A.
    static Bytes Picture(int width, int height, bool alpha, const std::function<void(int, int, unsigned char*)>& pixel)
    {
        // The alpha choice decides what the encoder sees as the picture's form, and with it which
        // branch of the manager's alpha handling a test reaches.
        ISurfaceFactory* factory = GetSurfaceFactoryComponent();
        ISurface* surface =
            alpha ? factory->CreateSurfaceWithAlpha(width, height, 32) : factory->CreateSurface(width, height, 32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixel(x, y, surface->GetPixelAddress(x, y));
        Bytes png = cgconv::EncodePNG(*surface);
        surface->Release();
        return png;
    }
    static Bytes Gradient(int width, int height, bool alpha)
    {
        // For a width of 3 the blues are 10, 50 and 90. In wider pictures the casts wrap: at x =
        // 15 blue is 610, stored as 98.
        return Picture(width, height, alpha, [](int x, int y, unsigned char* p) {
            p[0] = static_cast<unsigned char>(10 + 40 * x), p[1] = static_cast<unsigned char>(20 * y), p[2] = 7,
            p[3] = static_cast<unsigned char>(200 - x);
        });
    }

    testsupport::TempFolder tmp_;
    testsupport::MessageCapture boxes_;
    FakeDebugMode debug_;
    // A counted object held by a plain pointer, so TearDown has to release it by hand.
    decodecg::CDecodeCG* decoder_ = nullptr;
    std::unique_ptr<CResourceManager> manager_;
    int builds_ = 0;
    int destroyed_ = 0;
};

TEST_F(ResourceManagerTest, LooseFilesCountOnlyInDebugModeAndWinThere)
{
    qarpack::CArchiveWriter writer;
    writer.AddBytes("Model\\Both.txt", Text("archive both"));
    writer.AddBytes("Model\\Case.txt", Text("first variant"));
    writer.AddBytes("MODEL\\case.TXT", Text("second variant"), 1);
    Archive(writer);
    Loose("Model\\Both.txt", Text("loose both"));
    Loose("Model\\Loose.txt", Text("loose only"));
    Loose("Model\\Empty.txt", {});

    struct Case {
        const char* name;
        bool debug;
        std::optional<std::string> expected;
        bool exists;
    };
    // Outside debug mode a loose file does not count even where the archive lacks the name; in
    // debug mode it wins over the archive's entry. The two Case records differ in spelling alone,
    // and the first of them answers for both.
    const Case cases[] = {
        {"Model\\Both.txt", false, "archive both", true},
        {"Model\\Both.txt", true, "loose both", true},
        {"Model\\Loose.txt", false, "", false},
        {"Model\\Loose.txt", true, "loose only", true},
        {"model\\LOOSE.txt", true, "loose only", true}, // game paths ignore ASCII case
        {"Model\\Case.txt", false, "first variant", true},
        {"model\\CASE.txt", false, "first variant", true},
        {"Model\\Missing.txt", true, "", false},
        {"Model\\Empty.txt", true, "", true},
        {"Model", true, "", false}, // a folder is no file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(c.debug ? " debug" : ""));
        ASSERT_TRUE(Open(c.debug));
        EXPECT_EQ(Read(c.name), c.expected);
        EXPECT_EQ(manager_->Exists(c.name), c.exists);
        RefPtr<IMemory> memory;
        // True for absent names too, with the memory left null. The test turns that into "" so
        // that it compares with the result of ReadFile.
        EXPECT_TRUE(manager_->ReadFileToMemory(c.name, memory));
        const std::string viaMemory =
            memory ? std::string(memory->GetData(), memory->GetData() + memory->GetSize()) : "";
        // The dereference relies on all cases above giving a text. A case that expects a failed
        // read would need nullopt and could not pass through here.
        EXPECT_EQ(viaMemory, *c.expected);
    }
    EXPECT_TRUE(boxes_.texts.empty());
}

TEST_F(ResourceManagerTest, OpeningWithAndWithoutTheArchive)
{
    // No archive: loose files alone, and outside debug mode nothing loads, silently.
    Loose("Fx\\Fire\\Fire.3de", Text("effect"));
    Loose("light.litp", litpfile::WriteBlock(std::vector<float>(41, 1.0f)));
    Loose("CG\\a.png", Gradient(2, 2, false));
    // The files exist on disk, so the nulls below come from the mode and not from an empty folder.
    ASSERT_TRUE(Open(false));
    EXPECT_EQ(ReadParticleEffect(*manager_, "Fx\\Fire"), nullptr);
    EXPECT_EQ(ReadLightParamList(*manager_, "light.litp"), nullptr);
    EXPECT_FALSE(manager_->GetSurface("CG\\a.png"));
    EXPECT_FALSE(Models().Get("Model\\Chara"));
    EXPECT_FALSE(manager_->MotionExists("Mot", "Walk"));
    EXPECT_TRUE(boxes_.texts.empty());

    // A folder in the archive's place is no archive.
    std::filesystem::create_directories(tmp_.Join("base/Data/3DData.red"));
    EXPECT_TRUE(Open(true));
    // Must go before Archive is called, which writes a file at this same path.
    std::filesystem::remove(tmp_.Join("base/Data/3DData.red"));

    // An archive whose index cannot be read fails the open.
    qarpack::CArchiveWriter writer;
    writer.AddBytes("a", Text("a"));
    writer.SetDamage(qarpack::Damage::CutIndex);
    Archive(writer);
    EXPECT_FALSE(Open(true));
}

TEST_F(ResourceManagerTest, FileNamesFollowEachKindsRule)
{
    struct Case {
        std::string made;
        std::string expected;
    };
    // The last component of a model's or effect's folder is repeated as the file name, so
    // "Model\Chara" gives "Model\Chara\Chara.pol". A motion is named apart from its folder, and a
    // separator is put in only if the folder does not end with one.
    const Case cases[] = {
        {CResourceManager::MakePolFileName("Model\\Chara"), "Model\\Chara\\Chara.pol"},
        {CResourceManager::MakePolFileName("Chara"), "Chara\\Chara.pol"},
        {CResourceManager::MakeOprFileName("Model\\Chara"), "Model\\Chara\\Chara.opr"},
        // A two-byte character whose second byte is '\' is no separator.
        {CResourceManager::MakePolFileName("M\\\x95\x5C"), "M\\\x95\x5C\\\x95\x5C.pol"},
        {CResourceManager::MakeEffectFileName("Fx\\Fire"), "Fx\\Fire\\Fire.3de"},
        {CResourceManager::MakeMotionFileName("Mot", "Walk"), "Mot\\Walk.mot"},
        {CResourceManager::MakeMotionFileName("Mot\\", "Walk"), "Mot\\Walk.mot"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.made, c.expected);
}

TEST_F(ResourceManagerTest, NamesReachingOutsideTheBaseFolderAreRefused)
{
    // Names come from scripts and saves: none may read beside or above the base.
    tmp_.Write("secret.txt", std::string("outside"));
    Loose("a\\..b", Text("inside"));
    ASSERT_TRUE(Open(true));
    // A real file outside the base. If one of the absolute forms were let through, the read could
    // find "outside" instead of nothing.
    const std::string absolute = platform::fs::FromNativePath(tmp_.Join("secret.txt"));
    struct Case {
        std::string name;
        bool safe;
    };
    // A ".." counts as a whole component, after either separator. "a\..\..\secret.txt" enters a,
    // returns to the base and then leaves it, so it is refused, while "..b" and "..a" merely begin
    // with dots. The absolute name is tried as it is, with '/' as its first character, and behind
    // a drive letter.
    const Case cases[] = {
        {"..\\secret.txt", false},
        {"a\\..\\..\\secret.txt", false},
        {"a/../../secret.txt", false},
        {"..", false},
        {absolute, false},
        {"/" + absolute.substr(1), false},
        {"C:" + absolute, false},
        {"a\\..b", true},
        {"..a\\b", true},
        {"a\\.\\b", true},
        {"\x95\x5C..\\b", true}, // the component is a two-byte character and "..", not ".."
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CResourceManager::IsSafeLooseName(c.name), c.safe);
        if (!c.safe) {
            // A refused name looks like a missing one to the caller: it does not exist, and
            // reading it succeeds without data. Debug mode is on, so loose files would otherwise
            // be found.
            EXPECT_FALSE(manager_->FileExists(c.name));
            EXPECT_EQ(Read(c.name), "");
        }
    }
    EXPECT_EQ(Read("a\\..b"), "inside");
}

TEST_F(ResourceManagerTest, ModelsNeedTheirPolFileAndShareOneCachedObject)
{
    qarpack::CArchiveWriter writer;
    writer.AddBytes("Model\\Full\\Full.pol", Text("pol full"));
    writer.AddBytes("Model\\Full\\Full.opr", Text("opr full"));
    writer.AddBytes("Model\\Bare\\Bare.pol", Text("pol bare"));
    writer.AddBytes("Model\\NoPol\\NoPol.opr", Text("opr only"));
    Archive(writer);
    ASSERT_TRUE(Open(false));

    // References taken by hand, to count them.
    FakePoly* full = Models().Get("Model\\Full").Release();
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->pol, "pol full");
    EXPECT_EQ(full->opr, "opr full");
    EXPECT_EQ(full->polFileName, "Model\\Full\\Full.pol");
    // Release on the RefPtr hands its reference to the plain pointer without dropping it, while
    // Release on the model itself drops one. The test therefore owns a reference for each such
    // fetch and has to give it back.
    FakePoly* bare = Models().Get("Model\\Bare").Release();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->opr, "");
    EXPECT_FALSE(Models().Get("Model\\NoPol"));
    // Only Full and Bare were built. The missing pol file stops NoPol before a build is tried,
    // although its opr file is there.
    EXPECT_EQ(builds_, 2);

    // Released and fetched again within a frame: the same object, not rebuilt.
    EXPECT_EQ(full->Release(), 1);
    // The reference returned here takes the place of the one just released, so full may be used
    // again below and needs one more Release.
    EXPECT_EQ(Models().Get("Model\\Full").Release(), full);
    EXPECT_EQ(builds_, 2);
    // Nothing may go: full was fetched again after it was queued, and bare was never released.
    manager_->TrimCaches();
    EXPECT_EQ(destroyed_, 0);

    // Once no one holds it, the frame's trim destroys it and a fetch rebuilds.
    full->Release();
    bare->Release();
    manager_->TrimCaches();
    EXPECT_EQ(destroyed_, 2);
    FakePoly* again = Models().Get("Model\\Full").Release();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(builds_, 3);

    // A clear lets a held model live on until its holder lets go.
    manager_->ClearCaches();
    EXPECT_EQ(Models().Entries().GetEntryCount(), 0u);
    // Clear has dropped the cache's reference, so the test's is the last one and the count goes
    // straight to 0 without a trim.
    EXPECT_EQ(again->Release(), 0);
    EXPECT_EQ(destroyed_, 3);
    EXPECT_TRUE(boxes_.texts.empty());
}

TEST_F(ResourceManagerTest, ParticleEffectsTakeTheirSoundWhenThereIsOne)
{
    qarpack::CArchiveWriter writer;
    writer.AddBytes("Fx\\Plain\\Plain.3de", Text("// plain"));
    writer.AddBytes("Fx\\Loud\\Loud.3de", Text("// loud"));
    writer.AddBytes("Fx\\Loud\\Loud.wav", Text("RIFF sound"));
    writer.AddBytes("Fx\\Broken\\Broken.3de", Text("// broken"));
    writer.AddBytes("Fx\\Empty\\Empty.3de", {});
    // The sound's record exists but its bytes cannot be read. This differs from Plain, which has
    // no sound at all and loads without one.
    qarpack::Entry unreadable;
    unreadable.name = "Fx\\Broken\\Broken.wav";
    unreadable.bytes = Text("RIFF");
    unreadable.type = 1;
    unreadable.declaredSize = 1u << 20; // runs past the archive's end
    writer.Add(unreadable);
    Archive(writer);
    ASSERT_TRUE(Open(false));

    CParticleEffect* plain = ReadParticleEffect(*manager_, "Fx\\Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetFileName(), "Fx\\Plain\\Plain.3de");
    EXPECT_EQ(plain->GetSound(), nullptr);
    plain->ReleaseReference();

    CParticleEffect* loud = ReadParticleEffect(*manager_, "Fx\\Loud");
    ASSERT_NE(loud, nullptr);
    ASSERT_NE(loud->GetSound(), nullptr);
    // "RIFF sound" is 10 bytes long. The effect carries the bytes as they are, without needing a
    // real wave file here.
    EXPECT_EQ(loud->GetSound()->GetSize(), 10);
    EXPECT_EQ(loud->GetSoundName(), "Fx\\Loud\\Loud.wav");
    loud->ReleaseReference();
    EXPECT_TRUE(boxes_.texts.empty());

    // An unreadable sound fails the whole effect and shows one message that names the sound file,
    // not the effect.
    EXPECT_EQ(ReadParticleEffect(*manager_, "Fx\\Broken"), nullptr);
    ASSERT_EQ(boxes_.texts.size(), 1u);
    EXPECT_NE(boxes_.texts[0].find("Fx\\Broken\\Broken.wav"), std::string::npos) << boxes_.texts[0];
    EXPECT_EQ(ReadParticleEffect(*manager_, "Fx\\Missing"), nullptr);

    // An empty file is an effect without emitters.
    CParticleEffect* empty = ReadParticleEffect(*manager_, "Fx\\Empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->GetEmitters().empty());
    EXPECT_EQ(empty->GetLoadCount(), 1);
    empty->ReleaseReference();
}

TEST_F(ResourceManagerTest, LightParametersNeedAWholeBlock)
{
    qarpack::CArchiveWriter writer;
    // 41 values fill the block, so index 40 below is the last. Three values, an empty file and a
    // missing file all give null.
    writer.AddBytes("good.litp", litpfile::WriteBlock(std::vector<float>(41, 2.5f)));
    writer.AddBytes("empty.litp", {});
    writer.AddBytes("short.litp", litpfile::WriteBlock(std::vector<float>(3, 1.0f)));
    Archive(writer);
    ASSERT_TRUE(Open(false));
    CLightParamList* list = ReadLightParamList(*manager_, "good.litp");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Values()[40], 2.5f);
    list->ReleaseReference();
    EXPECT_EQ(ReadLightParamList(*manager_, "empty.litp"), nullptr);
    EXPECT_EQ(ReadLightParamList(*manager_, "short.litp"), nullptr);
    EXPECT_EQ(ReadLightParamList(*manager_, "missing.litp"), nullptr);
}

TEST_F(ResourceManagerTest, AliasesShareOneCachedPictureUntilTheTrim)
{
    qarpack::CArchiveWriter writer;
    writer.AddBytes("CG\\a.png", Gradient(3, 2, false));
    writer.AddAlias("CG\\b.png", "CG\\a.png");
    writer.AddBytes("CG\\junk.png", Text("no picture"));
    Archive(writer);
    ASSERT_TRUE(Open(false));

    // References taken by hand, to count them.
    CResourceSurface* a = manager_->GetSurface("CG\\a.png").Release();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetWidth(), 3);
    EXPECT_EQ(a->GetKey(), "CG\\a.png");
    // The alias is resolved before the cache is asked, so both names meet under the key of the
    // real file and share one picture.
    CResourceSurface* b = manager_->GetSurface("CG\\b.png").Release();
    EXPECT_EQ(b, a);
    // The form with alpha is a picture of its own and is cached beside the plain one, under the
    // file's key with ":A" added.
    CResourceSurface* alpha = manager_->GetSurfaceWithAlpha("CG\\b.png").Release();
    ASSERT_NE(alpha, nullptr);
    EXPECT_NE(alpha, a);
    EXPECT_EQ(alpha->GetKey(), "CG\\a.png:A");
    alpha->Release();

    // Released by every user and fetched within the frame: the same picture.
    ISurface* decoded = a->GetSurface();
    decoded->AddRef();
    a->Release();
    // Two users and the cache made 3. With both users gone the cache's reference is left, and the
    // entry waits for the trim.
    EXPECT_EQ(b->Release(), 1);
    EXPECT_EQ(manager_->GetSurface("CG\\a.png").Release(), a);
    a->Release();
    // The trim destroys it: the decoded picture is then held by this test alone.
    manager_->TrimCaches();
    // The alpha form was released earlier and goes in the same trim, so no entry remains.
    EXPECT_EQ(manager_->PictureCache().GetEntryCount(), 0u);
    EXPECT_EQ(decoded->Release(), 0);

    EXPECT_FALSE(manager_->GetSurface("CG\\junk.png"));
    EXPECT_FALSE(manager_->GetSurface("CG\\missing.png"));
    EXPECT_TRUE(boxes_.texts.empty());
}

TEST_F(ResourceManagerTest, PictureMergesSetTheAlpha)
{
    qarpack::CArchiveWriter writer;
    writer.AddBytes("opaque.png", Gradient(3, 2, false));
    writer.AddBytes("alpha.png", Gradient(3, 2, true));
    writer.AddBytes("small.png", Gradient(2, 2, false));
    // Blue runs from 0 to 101 and differs at each of the six pixels, so a merge that swapped rows
    // or columns would show.
    writer.AddBytes("mask.png", Picture(3, 2, false, [](int x, int y, unsigned char* p) {
                        p[0] = static_cast<unsigned char>(50 * x + y), p[1] = p[2] = 0;
                    }));
    Archive(writer);
    ASSERT_TRUE(Open(false));

    // expected(x, y, result pixel) for every pixel of the merge.
    struct Case {
        const char* what;
        std::function<RefPtr<CResourceSurface>()> get;
        std::function<int(int, int)> alpha;
    };
    // Take the pixel (2, 1). The picture with alpha has blue 90 there and gets 255 - 90 = 165; the
    // 198 in its own alpha channel is not used. The mask's blue is 101, which the alpha map takes
    // over as it is and the combined form turns into 255 - 101 = 154.
    const Case cases[] = {
        {"no alpha: 0 everywhere", [&] { return manager_->GetSurfaceWithAlpha("opaque.png"); },
         [](int, int) { return 0; }},
        {"alpha: 255 - blue", [&] { return manager_->GetSurfaceWithAlpha("alpha.png"); },
         [](int x, int) { return 255 - (10 + 40 * x); }},
        {"alpha map: its blue", [&] { return manager_->GetSurfaceWithAlphaMap("opaque.png", "mask.png"); },
         [](int x, int y) { return 50 * x + y; }},
        {"combined: 255 - second's blue", [&] { return manager_->GetCombinedSurface("opaque.png", "mask.png"); },
         [](int x, int y) { return 255 - (50 * x + y); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RefPtr<CResourceSurface> merged = c.get();
        ASSERT_TRUE(merged);
        ASSERT_EQ(merged->GetBitsPerPixel(), 32);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // Blue and green must still be those of the first picture: the second contributes
                // alpha and no colour.
                const unsigned char* p = merged->GetPixelAddress(x, y);
                EXPECT_EQ(p[0], 10 + 40 * x);
                EXPECT_EQ(p[1], 20 * y);
                EXPECT_EQ(p[3], c.alpha(x, y)) << x << "," << y;
            }
    }
    EXPECT_TRUE(boxes_.texts.empty());

    // Sizes that differ are named; a missing second picture gives null quietly.
    EXPECT_FALSE(manager_->GetSurfaceWithAlphaMap("opaque.png", "small.png"));
    ASSERT_EQ(boxes_.texts.size(), 1u);
    EXPECT_NE(boxes_.texts[0].find("3 x 2 != 2 x 2"), std::string::npos) << boxes_.texts[0];
    // The count of boxes stays at 1, which shows that the missing picture added no message.
    EXPECT_FALSE(manager_->GetSurfaceWithAlphaMap("opaque.png", "missing.png"));
    EXPECT_EQ(boxes_.texts.size(), 1u);
    EXPECT_FALSE(manager_->GetCombinedSurface("opaque.png", "small.png"));
    ASSERT_EQ(boxes_.texts.size(), 2u);
    EXPECT_NE(boxes_.texts[1].find("small.png"), std::string::npos) << boxes_.texts[1];
}

TEST_F(ResourceManagerTest, ALooseFirstPictureWantsALooseSecond)
{
    qarpack::CArchiveWriter writer;
    writer.AddBytes("mask.png", Gradient(3, 2, false));
    Archive(writer);
    Loose("pic.png", Gradient(3, 2, false));
    Loose("mask2.png", Gradient(3, 2, false));
    ASSERT_TRUE(Open(true));
    // mask.png exists, but only in the archive. A first picture found loose does not fall back to
    // it, and the message names the second picture.
    EXPECT_FALSE(manager_->GetSurfaceWithAlphaMap("pic.png", "mask.png"));
    ASSERT_EQ(boxes_.texts.size(), 1u);
    EXPECT_NE(boxes_.texts[0].find("mask.png"), std::string::npos) << boxes_.texts[0];
    const RefPtr<CResourceSurface> merged = manager_->GetSurfaceWithAlphaMap("pic.png", "mask2.png");
    ASSERT_TRUE(merged);
    // A merged picture is keyed by both names joined with '/', which keeps it apart from either
    // picture alone and from merges with another mask.
    EXPECT_EQ(merged->GetKey(), "pic.png/mask2.png");
}

TEST_F(ResourceManagerTest, LoadsOfOnePictureOnTwoThreadsShareIt)
{
    qarpack::CArchiveWriter writer;
    writer.AddBytes("a.png", Gradient(16, 16, true));
    Archive(writer);
    ASSERT_TRUE(Open(false));
    RefPtr<CResourceSurface> seen[2];
    // The two threads write different elements, and seen[0] is not read until the join. Whichever
    // load comes second must end up with the picture already cached, not with a copy of its own.
    std::thread worker([&] { seen[0] = manager_->GetSurfaceWithAlpha("a.png"); });
    seen[1] = manager_->GetSurfaceWithAlpha("a.png");
    worker.join();
    ASSERT_TRUE(seen[0]);
    EXPECT_EQ(seen[0].Get(), seen[1].Get());
}

} // namespace
} // namespace sealengine

namespace sealengine {
namespace {

TEST(ResourceManagerOfTheComponent, OpensUnderTheBaseFolderInTheMainSystemsMode)
{
    testsupport::TempFolder tmp;
    tmp.Write("Model/Note.txt", std::string("loose"));
    // A fresh rig for each mode. The folder and the mode are set before the manager is created,
    // which is when the component hands them on.
    for (bool debug : {false, true}) {
        testsupport::SealEngineRig rig;
        rig.mainSystem.folder = platform::fs::FromNativePath(tmp.Path());
        rig.mainSystem.debugMode = debug;
        ASSERT_TRUE(rig.App().CreateResourceManager());
        CResourceManager* manager = rig.App().ResourceManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->IsDevelopment(), debug);
        // The note is a loose file, so it is found in debug mode and not otherwise.
        EXPECT_EQ(manager->FileExists("Model\\Note.txt"), debug);
    }

    // An archive whose index cannot be read leaves the component without a
    // manager, and so without scenes.
    qarpack::CArchiveWriter writer;
    writer.AddBytes("a", Text("a"));
    writer.SetDamage(qarpack::Damage::CutIndex);
    Bytes image;
    std::string error;
    ASSERT_TRUE(writer.Build(image, error)) << error;
    // Goes into the folder used above, so the next rig meets the cut archive where the earlier two
    // found none.
    tmp.Write("Data/3DData.red", image);
    testsupport::SealEngineRig rig;
    rig.mainSystem.folder = platform::fs::FromNativePath(tmp.Path());
    EXPECT_FALSE(rig.App().CreateResourceManager());
    EXPECT_EQ(rig.App().ResourceManager(), nullptr);
    // Without a manager no scene can be made, and adding a plugin answers -1.
    EXPECT_EQ(rig.AddPlugin(), -1);
}

} // namespace
} // namespace sealengine
