// The 3D layer sprite over the 3D engine's stand-in plug-ins and the movie
// sprite, on the real sprite engine: making, binding, releasing, placing and
// their save records, alone and through a part.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/debug/debug_print.h"
#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "base/interfaces/layer_3d_plugins.h"
#include "base/interfaces/surface.h"
#include "parts/core/component_list.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/ll_parts.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/layer_3d_sprite.h"
#include "parts/sprites/movie_sprite.h"
#include "platform/text/sjis.h"
#include "render/graph.h"
#include "render/sact_engine.h"
#include "render/sprites/sprite.h"
#include "render/surface_factory.h"
#include "tests/support/parts_harness.h"
#include "tests/support/seal_engine_rig.h"
#include "tests/support/sprite_engine_fixture.h"

namespace {

using namespace partsengine;
using platform::text::Sjis;

// Shared by the whole file because the log sink is a plain function and can carry no state of its
// own.
std::vector<std::string> g_debugTexts;
void KeepDebugText(const char* text) { g_debugTexts.emplace_back(text); }

// Collects debug texts while it lives, starting from an empty list. Use one at a time: a second
// would clear the first one's texts, and whichever ends first takes the sink away from both.
struct DebugCapture {
    DebugCapture()
    {
        g_debugTexts.clear();
        SetDebugLogSink(KeepDebugText);
    }
    ~DebugCapture() { SetDebugLogSink(nullptr); }
};

// The plug-ins every layer of a test binds through.
struct ScopedPlugins {
    // The plug-ins are set for the class, so they reach every layer. Declare this before the
    // layers of a test: locals go in reverse order, so a layer then still finds the plug-ins when
    // it releases its own.
    explicit ScopedPlugins(I3DLayerPlugins* plugins) { C3DLayerSprite::SetPlugins(plugins); }
    ~ScopedPlugins() { C3DLayerSprite::SetPlugins(nullptr); }
};

// Counts the plug-ins made and removed through it: a new plug-in may take the
// freed one's address, so an address does not tell the two apart.
class CountingPlugins final : public I3DLayerPlugins {
public:
    // Keeps a reference, so the wrapped plug-ins must outlive this object. Adding and removing are
    // counted before they are passed on, so calls that fail count too; the other operations are
    // only forwarded.
    explicit CountingPlugins(I3DLayerPlugins& to) : to_(to) {}
    int AddPlugin() override
    {
        ++added;
        return to_.AddPlugin();
    }
    bool BindPlugin(int plugin, int spriteNumber) override { return to_.BindPlugin(plugin, spriteNumber); }
    bool UnbindPlugin(int plugin) override { return to_.UnbindPlugin(plugin); }
    bool RemovePlugin(int plugin) override
    {
        ++removed;
        return to_.RemovePlugin(plugin);
    }
    bool SavePluginState(int plugin, fileimage::CFileImageMaker& image) override
    {
        return to_.SavePluginState(plugin, image);
    }
    bool LoadPluginState(int plugin, fileimage::CFileImageAnalyser& image) override
    {
        return to_.LoadPluginState(plugin, image);
    }

    int added = 0;
    int removed = 0;

private:
    I3DLayerPlugins& to_;
};

// The stand-in list, with single operations made to fail.
class RefusingPlugins final : public I3DLayerPlugins {
public:
    int AddPlugin() override { return list.AddPlugin(); }
    // A refused operation returns false without reaching the list, so the list's own plug-ins and
    // bindings stay as they were.
    bool BindPlugin(int n, int sprite) override { return !refuse.count("bind") && list.BindPlugin(n, sprite); }
    bool UnbindPlugin(int n) override { return !refuse.count("unbind") && list.UnbindPlugin(n); }
    bool RemovePlugin(int n) override { return !refuse.count("remove") && list.RemovePlugin(n); }
    bool SavePluginState(int n, fileimage::CFileImageMaker& image) override { return list.SavePluginState(n, image); }
    bool LoadPluginState(int n, fileimage::CFileImageAnalyser& image) override
    {
        return list.LoadPluginState(n, image);
    }

    testsupport::SealEngineRig list;
    // The words that have an effect are "bind", "unbind" and "remove".
    std::set<std::string> refuse;
};

// Returns a value, so it reports a failed save with EXPECT, since a gtest ASSERT needs a void
// function. A test whose save is meant to fail has to call Save itself.
std::vector<unsigned char> Saved(const CSprite& s)
{
    fileimage::CFileImageMaker image;
    EXPECT_TRUE(s.Save(image));
    return image.GetBuffer();
}

bool LoadInto(CSprite& s, const std::vector<unsigned char>& record)
{
    fileimage::CFileImageAnalyser image(record.data(), record.size());
    return s.Load(image);
}

// Starts the sprite engine and passes its surfaces and pixel operations to both sprite kinds
// through services_. The tests' sprites are locals of the test bodies and go before the engine
// does.
class Layer3DAndMovieTest : public ::testing::Test {
protected:
    Layer3DAndMovieTest()
    {
        EXPECT_TRUE(fixture_.Start());
        surfaces_.Set(GetSurfaceFactoryComponent());
        graph_.Set(GetGraphComponent());
        services_.sprites = &sprites_;
        services_.spriteSurfaces = &surfaces_;
        services_.spriteGraph = &graph_;
    }
    chipmunk::CSprite* Engine(const CSprite& s) { return fixture_.Sprite(s.GetSpriteNumber()); }
    // The blue, green and red bytes of a pixel of the sprite's picture.
    std::vector<int> Pixel(const CSprite& s, int x, int y)
    {
        const unsigned char* p = Engine(s)->GetSurface()->GetPixelAddress(x, y);
        return {p[0], p[1], p[2]};
    }

    testsupport::SpriteEngineFixture fixture_;
    CSpriteEngineWrapper sprites_;
    CSurfaceFactory surfaces_;
    CGraph graph_;
    PartsServices services_;
    CProjection projection_{1024, 768};
};

TEST_F(Layer3DAndMovieTest, ALayerBindsAPluginToItsSpriteAndAgainAnewWhenRemade)
{
    testsupport::SealEngineRig plugins;
    CountingPlugins counted(plugins);
    ScopedPlugins installed(&counted);
    C3DLayerSprite s(&services_);
    s.SetShow(true);
    ASSERT_TRUE(s.CreateLayer());
    const int first = s.pluginNumber;
    EXPECT_EQ(first, 0);
    ASSERT_NE(Engine(s), nullptr);
    // The engine sprite gets a picture of only 1 x 1; what matters is the plug-in bound to it as
    // its draw plug-in.
    EXPECT_EQ(Engine(s)->GetSurface()->GetWidth(), 1);
    EXPECT_EQ(Engine(s)->GetSurface()->GetHeight(), 1);
    EXPECT_EQ(Engine(s)->show, 1) << "the settings given before reach the new sprite";
    EXPECT_EQ(Engine(s)->GetDrawPlugin(), plugins.Find(first));

    // Making the layer again releases the old plug-in first. That frees number 0 and the new
    // plug-in takes it, so the number is unchanged; added before the release, it would have got
    // another. The counters show the exchange: two added, one removed, one left.
    ASSERT_TRUE(s.CreateLayer());
    EXPECT_EQ(s.pluginNumber, first) << "the freed number, reused";
    EXPECT_EQ(counted.removed, 1);
    EXPECT_EQ(counted.added, 2) << "by a new plug-in";
    EXPECT_EQ(plugins.Count(), 1);
    EXPECT_EQ(Engine(s)->GetDrawPlugin(), plugins.Find(s.pluginNumber));

    const int number = s.GetSpriteNumber();
    EXPECT_TRUE(s.ReleaseLayer());
    EXPECT_EQ(s.pluginNumber, -1);
    EXPECT_FALSE(s.IsCreated());
    EXPECT_EQ(fixture_.Sprite(number), nullptr);
    EXPECT_EQ(plugins.Count(), 0);
}

TEST_F(Layer3DAndMovieTest, BothKindsSitAtThePositionAndAreNeverHit)
{
    testsupport::SealEngineRig plugins;
    ScopedPlugins installed(&plugins);
    C3DLayerSprite layer(&services_);
    CMovieSprite movie(&services_);
    ASSERT_TRUE(layer.CreateLayer());
    ASSERT_TRUE(movie.CreateFilledSurface(40, 30, 0, 0, 0));
    // Mode 5, scale 2 and the three angles would move, size or turn a sprite that followed them.
    // Both kinds here must stand at 12.5, 7 and remain untransformed.
    const CSpritePlacement centred{12.5f, 7, 5, 2, 2, 10, 20, 30, projection_};
    for (CSprite* s : {static_cast<CSprite*>(&layer), static_cast<CSprite*>(&movie)}) {
        SCOPED_TRACE(s->GetType());
        s->Update(centred);
        EXPECT_EQ(Engine(*s)->x, 12.5f) << "origin mode, scale and angles do not apply";
        EXPECT_EQ(Engine(*s)->y, 7.0f);
        EXPECT_EQ(Engine(*s)->transformed, 0);
        // The point lies inside the 40 x 30 movie placed at 12.5, 7 and still misses.
        EXPECT_FALSE(s->HitTest(13, 8, centred, false));
        EXPECT_EQ(s->GetLeft(centred), 12.5f);
        EXPECT_EQ(s->GetTop(centred), 7.0f);
    }
    EXPECT_EQ(layer.GetWidth(), 0);
    EXPECT_EQ(movie.GetWidth(), 40);
    EXPECT_EQ(movie.GetHeight(), 30);
}

TEST_F(Layer3DAndMovieTest, ALayerThatCannotBeMadeHoldsNothing)
{
    RefusingPlugins refusing;
    // The messages show the order of the steps: sprite, plug-in, binding. Without services the
    // sprite fails although plug-ins are there; with services and no plug-ins the next step fails;
    // with "bind" refused both are made before the failure.
    const struct {
        const char* name;
        bool services;
        I3DLayerPlugins* plugins;
        const char* refuse;
        const char* text;
    } cases[] = {
        {"no sprite engine", false, &refusing, "", "【３Ｄレイヤパーツ】スプライトの作成に失敗しました。"},
        {"no 3D engine", true, nullptr, "", "【３Ｄレイヤパーツ】プラグインの作成に失敗しました。"},
        {"no binding", true, &refusing, "bind", "【３Ｄレイヤパーツ】プラグインのバインドに失敗しました。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedPlugins installed(c.plugins);
        refusing.refuse = {c.refuse};
        DebugCapture debug;
        C3DLayerSprite s(c.services ? &services_ : nullptr);
        EXPECT_FALSE(s.CreateLayer());
        // Exactly one text is expected, so undoing the earlier steps must report nothing more.
        EXPECT_EQ(g_debugTexts, std::vector<std::string>{Sjis(c.text)});
        EXPECT_EQ(s.pluginNumber, -1);
        EXPECT_FALSE(s.IsCreated());
        // In the last case the plug-in was already added, so the failure has to remove it again;
        // the check after the loop asks the same of the engine sprites.
        EXPECT_EQ(refusing.list.Count(), 0) << "no plug-in is left with the 3D engine";
    }
    EXPECT_TRUE(fixture_.Engine().GetModel().GetCurrentScene().sprites.Numbers().empty());
}

TEST_F(Layer3DAndMovieTest, ARefusedReleaseKeepsTheLayer)
{
    RefusingPlugins refusing;
    ScopedPlugins installed(&refusing);
    for (const char* step : {"unbind", "remove"}) {
        SCOPED_TRACE(step);
        C3DLayerSprite s(&services_);
        ASSERT_TRUE(s.CreateLayer());
        const int plugin = s.pluginNumber;
        refusing.refuse = {step};
        DebugCapture debug;
        EXPECT_FALSE(s.ReleaseLayer());
        EXPECT_EQ(
            g_debugTexts,
            std::vector<std::string>{Sjis(*step == 'u' ? "【３Ｄレイヤパーツ】プラグインのアンバインドに失敗しました\n"
                                                       : "【３Ｄレイヤパーツ】プラグインの解放に失敗しました\n")});
        // The layer keeps its number and its sprite after either refusal. Were the number dropped,
        // the layer could not release the plug-in later.
        EXPECT_EQ(s.pluginNumber, plugin);
        EXPECT_TRUE(s.IsCreated());
        // Lifts the refusal before the layer goes out of scope, so that its destructor can release
        // the plug-in; the count of 0 after the loop depends on it.
        refusing.refuse.clear();
    }
    EXPECT_EQ(refusing.list.Count(), 0);
}

TEST_F(Layer3DAndMovieTest, ALayerRecordHoldsTheSceneAndRemakesTheLayer)
{
    testsupport::SealEngineRig plugins;
    ScopedPlugins installed(&plugins);
    C3DLayerSprite s(&services_);
    // A layer without a plug-in is saved as the single byte 0.
    EXPECT_EQ(Saved(s), std::vector<unsigned char>{0});
    ASSERT_TRUE(s.CreateLayer());
    // The flag, then the scene: version 0 first, thread loading on and not
    // suspended last.
    const std::vector<unsigned char> record = Saved(s);
    ASSERT_GT(record.size(), 7u);
    using Bytes = std::vector<unsigned char>;
    EXPECT_EQ(Bytes(record.begin(), record.begin() + 5), (Bytes{1, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(record.end() - 2, record.end()), (Bytes{1, 0}));

    C3DLayerSprite loaded(&services_);
    ASSERT_TRUE(LoadInto(loaded, record));
    EXPECT_GE(loaded.pluginNumber, 0);
    EXPECT_NE(loaded.pluginNumber, s.pluginNumber);
    EXPECT_EQ(Engine(loaded)->GetDrawPlugin(), plugins.Find(loaded.pluginNumber));
    // Both layers are alive and have plug-ins of their own, with different numbers. The records
    // still compare equal, so the plug-in number is not part of them.
    EXPECT_EQ(Saved(loaded), record) << "the same scene";
    ASSERT_TRUE(LoadInto(loaded, {0}));
    EXPECT_FALSE(loaded.IsCreated()) << "a record without a plug-in releases the layer";
    EXPECT_EQ(loaded.pluginNumber, -1);

    // The four refused records are an empty one, one that ends a byte after the version, one whose
    // version is 1, and the good one without its last byte.
    for (const std::vector<unsigned char>& bad :
         {std::vector<unsigned char>{}, {1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0},
          std::vector<unsigned char>(record.begin(), record.end() - 1)})
        EXPECT_FALSE(LoadInto(loaded, bad)) << bad.size();
    // A plug-in the 3D engine no longer has cannot be saved.
    ASSERT_TRUE(plugins.RemovePlugin(s.pluginNumber));
    fileimage::CFileImageMaker image;
    EXPECT_FALSE(s.Save(image));
}

TEST_F(Layer3DAndMovieTest, AMovieIsRefilledInPlaceAndMadeAnewForANewSize)
{
    CMovieSprite s(&services_);
    ASSERT_TRUE(s.CreateFilledSurface(8, 6, 300, -5, 7));
    // The fill holds 300 to 255 and -5 to 0, and the surface stores blue, green, red, so the last
    // pixel of the 8 x 6 picture reads 7, 0, 255.
    EXPECT_EQ(Pixel(s, 7, 5), (std::vector<int>{7, 0, 255})) << "components held to 0..255";
    EXPECT_EQ(s.color, (std::array<int, 3>{300, -5, 7})) << "the colour as given";
    const int number = s.GetSpriteNumber();
    ASSERT_TRUE(s.CreateFilledSurface(8, 6, 1, 2, 3));
    // The same size fills the same engine sprite again, so the number holds; the bytes 3, 2, 1
    // then show the new colour.
    EXPECT_EQ(s.GetSpriteNumber(), number);
    EXPECT_EQ(Pixel(s, 0, 0), (std::vector<int>{3, 2, 1}));
    ASSERT_TRUE(s.CreateFilledSurface(3, 9, 1, 2, 3));
    EXPECT_EQ(Engine(s)->GetSurface()->GetWidth(), 3);
    EXPECT_EQ(Engine(s)->GetSurface()->GetHeight(), 9);
    s.ReleaseSurface();
    EXPECT_FALSE(s.IsCreated());
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(fixture_.Sprite(number), nullptr);
}

TEST_F(Layer3DAndMovieTest, AMovieThatCannotBeMadeHoldsNothing)
{
    const char* const kMake = "【ムービーパーツ】スプライトの作成に失敗しました。";
    const char* const kFill = "【ムービーパーツ】スプライトの塗りつぶしに失敗しました。";
    // Sizes with just one side at 0 or below, and the width of 17000, fail when the sprite is
    // made, while 0 x 0 gets past that step and fails at the fill. The rows that hold a 4 x 4
    // picture first show that a failure also drops the old picture.
    const struct {
        int width, height;
        bool heldBefore;
        const char* text;
    } cases[] = {
        {0, 5, true, kMake},   {5, 0, true, kMake},  {-3, 5, false, kMake},
        {5, -1, false, kMake}, {0, 0, false, kFill}, {17000, 4, false, kMake},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        CMovieSprite s(&services_);
        if (c.heldBefore) {
            ASSERT_TRUE(s.CreateFilledSurface(4, 4, 9, 9, 9));
        }
        DebugCapture debug;
        EXPECT_FALSE(s.CreateFilledSurface(c.width, c.height, 1, 2, 3));
        EXPECT_EQ(g_debugTexts, std::vector<std::string>{Sjis(c.text)});
        EXPECT_FALSE(s.IsCreated());
        EXPECT_EQ(s.width, 0);
        EXPECT_EQ(s.height, 0);
        EXPECT_EQ(s.color, (std::array<int, 3>{}));
    }
    // Without the pixel operations a new picture cannot be filled, and goes.
    PartsServices noGraph = services_;
    // The sprite can still be made, but not filled. noGraph is declared before s, so it outlives
    // the sprite that is given its address.
    noGraph.spriteGraph = nullptr;
    CMovieSprite s(&noGraph);
    DebugCapture debug;
    EXPECT_FALSE(s.CreateFilledSurface(4, 4, 1, 2, 3));
    EXPECT_EQ(g_debugTexts, std::vector<std::string>{Sjis(kFill)});
    EXPECT_FALSE(s.IsCreated());
}

TEST_F(Layer3DAndMovieTest, AMovieRecordHoldsItsSizeAndColour)
{
    CMovieSprite s(&services_);
    ASSERT_TRUE(s.CreateFilledSurface(320, 240, 0, 0, 0));
    const std::vector<unsigned char> record = Saved(s);
    // A flag byte, then width, height and the three colour components as four-byte integers, low
    // byte first: 64 + 1 * 256 = 320, then 240, which makes 21 bytes in all.
    EXPECT_EQ(record, (std::vector<unsigned char>{1, 64, 1, 0, 0, 240, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    CMovieSprite loaded(&services_);
    ASSERT_TRUE(LoadInto(loaded, record));
    EXPECT_EQ(loaded.GetWidth(), 320);
    EXPECT_EQ(loaded.GetHeight(), 240);
    EXPECT_EQ(Engine(loaded)->GetSurface()->GetWidth(), 320);
    EXPECT_EQ(Pixel(loaded, 319, 239), (std::vector<int>{0, 0, 0}));

    // A first byte other than 1 loads as no surface, whatever the values say.
    std::vector<unsigned char> without = record;
    // Width and height still say 320 and 240 behind the changed byte, yet the load leaves no
    // surface and a size of 0.
    without[0] = 2;
    ASSERT_TRUE(LoadInto(loaded, without));
    EXPECT_FALSE(loaded.IsCreated());
    EXPECT_EQ(loaded.width, 0);
    EXPECT_EQ(loaded.height, 0);
    // A movie without a surface writes all 21 bytes as zeros, where a layer without a plug-in
    // writes one byte.
    EXPECT_EQ(Saved(loaded), std::vector<unsigned char>(21, 0));
    EXPECT_FALSE(LoadInto(loaded, std::vector<unsigned char>(record.begin(), record.end() - 1)));
}

// Both kinds come back through a part's record, and a whole load leaves the
// 3D engine with the loaded layers' plug-ins only.
TEST(Layer3DAndMoviePart, SavedAndLoadedThroughThePart)
{
    // The 3D engine goes before the sprite engine, as in the program.
    partstest::EngineHarness h;
    testsupport::SealEngineRig plugins;
    ScopedPlugins installed(&plugins);
    CLLParts& parts = h.stack().FindComponent(1)->MakePartsView()->Parts();
    ASSERT_TRUE(parts.Get3DLayerSprite(1)->CreateLayer());
    ASSERT_TRUE(parts.GetMovieSprite(2)->CreateFilledSurface(6, 4, 10, 20, 30));
    std::vector<std::int32_t> saved;
    ASSERT_TRUE(h.engine().SavePart(1, saved));
    h.stack().FindComponent(2)->MakePartsView();
    ASSERT_TRUE(h.engine().LoadPart(2, saved));
    CLLParts& loaded = h.stack().FindComponent(2)->GetPartsView()->Parts();
    C3DLayerSprite* layer = loaded.Get3DLayerSprite(1);
    ASSERT_GE(layer->pluginNumber, 0);
    EXPECT_NE(layer->pluginNumber, parts.Get3DLayerSprite(1)->pluginNumber);
    ASSERT_NE(h.Sprite(layer->GetSpriteNumber()), nullptr);
    EXPECT_EQ(h.Sprite(layer->GetSpriteNumber())->GetDrawPlugin(), plugins.Find(layer->pluginNumber));
    CMovieSprite* movie = loaded.GetMovieSprite(2);
    ASSERT_NE(h.Sprite(movie->GetSpriteNumber()), nullptr);
    // This is the last pixel of the 6 x 4 picture; byte 2 is red, the first component given.
    EXPECT_EQ(h.Sprite(movie->GetSpriteNumber())->GetSurface()->GetPixelAddress(5, 3)[2], 10);
    EXPECT_EQ(plugins.Count(), 2);

    ASSERT_TRUE(h.engine().SaveAll(SaveMode::All, saved));
    ASSERT_TRUE(h.engine().LoadAll(saved));
    EXPECT_EQ(plugins.Count(), 2) << "the layers replaced took their plug-ins with them";
    // The sprites are looked up again, since the whole load replaced the layers and pointers taken
    // before it must not be used.
    for (int number : {1, 2}) {
        C3DLayerSprite* s = h.stack().FindComponent(number)->GetPartsView()->Parts().Get3DLayerSprite(1);
        ASSERT_NE(h.Sprite(s->GetSpriteNumber()), nullptr) << number;
        EXPECT_EQ(h.Sprite(s->GetSpriteNumber())->GetDrawPlugin(), plugins.Find(s->pluginNumber)) << number;
    }
}

// A whole load sets the old parts aside before it reads the new ones: an old
// layer's plug-in must go then, not when its part is read again, or it
// unbinds by its old sprite number a new layer that took that number.
TEST(Layer3DAndMoviePart, ASetAsideLayerLeavesTheNewLayersBindingAlone)
{
    partstest::EngineHarness h;
    testsupport::SealEngineRig plugins;
    ScopedPlugins installed(&plugins);
    auto layerOf = [&](int part) { return h.stack().FindComponent(part)->MakePartsView()->Parts().Get3DLayerSprite(1); };
    ASSERT_TRUE(layerOf(1)->CreateLayer());
    std::vector<std::int32_t> saved;
    ASSERT_TRUE(h.engine().SaveAll(SaveMode::All, saved));
    // After the save the layer moves from part 1 to part 2. The load must therefore drop part 2's
    // layer and make one for part 1 again, which can take the sprite number just freed.
    ASSERT_TRUE(layerOf(1)->ReleaseLayer());
    ASSERT_TRUE(layerOf(2)->CreateLayer());
    const int oldNumber = layerOf(2)->GetSpriteNumber();

    ASSERT_TRUE(h.engine().LoadAll(saved));
    C3DLayerSprite* layer = h.stack().FindComponent(1)->GetPartsView()->Parts().Get3DLayerSprite(1);
    ASSERT_NE(h.Sprite(layer->GetSpriteNumber()), nullptr);
    // If the new layer had another number, the binding check below would pass without meeting the
    // case.
    EXPECT_EQ(layer->GetSpriteNumber(), oldNumber) << "the case that matters: the old layer's number taken";
    EXPECT_EQ(h.Sprite(layer->GetSpriteNumber())->GetDrawPlugin(), plugins.Find(layer->pluginNumber));
    EXPECT_EQ(plugins.Count(), 1);
}

} // namespace
