#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <set>
#include <vector>

#include "base/component/component_slot.h"
#include "base/interfaces/debug_plugin.h"
#include "data/main_ex_file.h"
#include "data/qvk_factory.h"
#include "devtools/debugger/crayfish_log_viewer.h"
#include "devtools/debugger/dp_analysis.h"
#include "devtools/debugger/dp_variable.h"
#include "devtools/debugger/output_log.h"
#include "devtools/monitors/dp_parts.h"
#include "devtools/monitors/dp_sound_system.h"
#include "engine3d/core/marmot_model_engine.h"
#include "engine3d/core/seal_engine.h"
#include "parts/core/gui_engine.h"
#include "render/cg_manager.h"
#include "render/decode_cg.h"
#include "render/draw_plugin_manager.h"
#include "render/graph.h"
#include "render/sact_engine.h"
#include "render/surface_factory.h"
#include "services/anteater_adv_engine.h"
#include "services/common_system_data.h"
#include "services/http_downloader.h"
#include "services/ibis_input_engine.h"
#include "services/input_string.h"
#include "services/install_info.h"
#include "services/kiwi_sound_engine.h"
#include "services/msg_skip.h"
#include "services/pass_register_manager.h"
#include "services/system_service.h"
#include "startup/libraries/clipboard.h"
#include "startup/libraries/file_dialog.h"
#include "startup/libraries/file_operation.h"
#include "startup/libraries/m_rand.h"
#include "startup/libraries/text_file_writer.h"
#include "startup/libraries/vs_file.h"

namespace {

using Events = std::vector<std::pair<std::string, bool>>;
Events g_events;

void Record(const char* name, bool created) { g_events.emplace_back(name, created); }

// Creators differ only in what they are given; the tests give nothing.
bool Make(bool (*create)()) { return create(); }
bool Make(bool (*create)(InstanceHandle)) { return create(nullptr); }
bool Make(bool (*create)(IComponentSupplier*)) { return create(nullptr); }

struct ComponentCase {
    const char* name;
    bool (*create)();
    void* (*get)();
    void (*release)();
    HLLDispatcher dispatcher;
};

#define COMPONENT(name, suffix, dispatcher)                                                                            \
    ComponentCase                                                                                                      \
    {                                                                                                                  \
        name, [] { return Make(&Create##suffix); }, []() -> void* { return Get##suffix(); },                           \
            [] { Release##suffix(); }, dispatcher                                                                      \
    }

const ComponentCase kComponents[] = {
    COMPONENT("MainEXFile", MainEXFileComponent, CallMainEXFileFunction),
    COMPONENT("SurfaceFactory", SurfaceFactoryComponent, nullptr),
    COMPONENT("Graph", GraphComponent, nullptr),
    COMPONENT("QVKFactory", QVKFactoryComponent, CallQVKFactoryFunction),
    COMPONENT("DecodeCG", DecodeCGComponent, nullptr),
    COMPONENT("Math", MathComponent, CallMathFunction),
    COMPONENT("SystemService", SystemService, CallSystemServiceFunction),
    COMPONENT("MsgSkip", MsgSkip, CallMsgSkipFunction),
    COMPONENT("MarmotModelEngine", MarmotModelEngineComponent, CallMarmotModelEngineFunction),
    COMPONENT("DrawPluginManager", DrawPluginManagerComponent, CallDrawPluginManagerFunction),
    COMPONENT("InputString", InputString, CallInputStringFunction),
    COMPONENT("PassRegister", PassRegisterManager, CallPassRegisterFunction),
    COMPONENT("VSFile", VSFileComponent, CallVSFileFunction),
    COMPONENT("IbisInputEngine", IbisInputEngine, CallIbisInputEngineFunction),
    COMPONENT("CGManager", CGManagerComponent, CallCGManagerFunction),
    COMPONENT("ChipmunkSpriteEngine", ChipmunkSpriteEngineComponent, CallChipmunkSpriteEngineFunction),
    COMPONENT("KiwiSoundEngine", KiwiSoundEngine, KiwiSoundEngineCall),
    COMPONENT("SealEngine", SealEngineComponent, CallSealEngineFunction),
    COMPONENT("PartsEngine", PartsEngine, CallPartsEngineFunction),
    COMPONENT("AnteaterADVEngine", AnteaterADVEngine, CallAnteaterADVEngineFunction),
    COMPONENT("CommonSystemData", CommonSystemData, CallCommonSystemDataFunction),
    COMPONENT("CrayfishLogViewer", CrayfishLogViewer, CallCrayfishLogViewerFunction),
    COMPONENT("HTTPDownloader", HTTPDownloader, CallHTTPDownloaderFunction),
    COMPONENT("Clipboard", ClipboardComponent, CallClipboardFunction),
    COMPONENT("DPAnalysis", DPAnalysis, nullptr),
    COMPONENT("DPVariable", DPVariable, nullptr),
    COMPONENT("DPLogViewer", DPLogViewer, CallOutputLogFunction),
    COMPONENT("DPParts", DPParts, nullptr),
    COMPONENT("DPSound", DPSound, nullptr),
};

class ComponentObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_events.clear();
        SetComponentObserver(&Record);
    }
    void TearDown() override { SetComponentObserver(nullptr); }
};

TEST_F(ComponentObjects, CreateReplaceAndReleaseEverySlot)
{
    for (const ComponentCase& c : kComponents) {
        SCOPED_TRACE(c.name);
        g_events.clear();
        ASSERT_TRUE(c.create());
        const auto first = reinterpret_cast<std::uintptr_t>(c.get());
        ASSERT_NE(first, 0u);
        // The new object is made before the old one goes, so the two cannot share an address.
        ASSERT_TRUE(c.create());
        const auto second = reinterpret_cast<std::uintptr_t>(c.get());
        EXPECT_NE(second, 0u);
        EXPECT_NE(second, first);
        c.release();
        EXPECT_EQ(c.get(), nullptr);
        c.release();
        const Events expected{{c.name, true}, {c.name, false}, {c.name, true}, {c.name, false}};
        EXPECT_EQ(g_events, expected);
    }
}

TEST_F(ComponentObjects, UnbuiltLibrariesServeNoFunction)
{
    std::vector<HLLDispatcher> dispatchers{CallInstallInfoFunction};
    const std::set<std::string> built{"Math", "VSFile", "Clipboard"};
    for (const ComponentCase& c : kComponents)
        if (c.dispatcher && !built.count(c.name))
            dispatchers.push_back(c.dispatcher);
    for (HLLDispatcher dispatcher : dispatchers) {
        std::intptr_t args[4] = {};
        std::intptr_t result = 77;
        EXPECT_FALSE(dispatcher(0, args, &result));
        EXPECT_EQ(result, 77);
    }
    EXPECT_EQ(GetTextFileWriter(), nullptr);
}

TEST_F(ComponentObjects, DebugPluginsAnswerWithTheirNames)
{
    struct PluginCase {
        const char* name;
        bool (*create)(InstanceHandle);
        IJaffaDebugPlugin* (*get)();
        void (*release)();
    };
    const PluginCase plugins[] = {
        {"DPAnalysis", CreateDPAnalysis, []() -> IJaffaDebugPlugin* { return GetDPAnalysis(); }, ReleaseDPAnalysis},
        {"DPVariable", CreateDPVariable, []() -> IJaffaDebugPlugin* { return GetDPVariable(); }, ReleaseDPVariable},
        {"DPLogViewer", CreateDPLogViewer, []() -> IJaffaDebugPlugin* { return GetDPLogViewer(); }, ReleaseDPLogViewer},
        {"DPParts", CreateDPParts, []() -> IJaffaDebugPlugin* { return GetDPParts(); }, ReleaseDPParts},
        {"DPSound", CreateDPSound, []() -> IJaffaDebugPlugin* { return GetDPSound(); }, ReleaseDPSound},
    };
    for (const PluginCase& p : plugins) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(p.create(nullptr));
        IJaffaDebugPlugin* plugin = p.get();
        ASSERT_NE(plugin, nullptr);
        EXPECT_TRUE(plugin->Init());
        plugin->Open();
        plugin->Close();
        EXPECT_STREQ(plugin->GetMenuCaption(), p.name);
        // A holder's reference keeps the plug-in alive past its slot.
        plugin->AddRef();
        p.release();
        EXPECT_STREQ(plugin->GetMenuCaption(), p.name);
        EXPECT_EQ(plugin->Release(), 0);
    }
}

TEST_F(ComponentObjects, HandedOutComponentsCarryTheirOwnReference)
{
    struct SharedCase {
        const char* name;
        bool (*create)();
        IInterface* (*take)();
        void (*release)();
    };
    const SharedCase cases[] = {
        {"SurfaceFactory", CreateSurfaceFactoryComponent, []() -> IInterface* { return GetSurfaceFactory(); },
         ReleaseSurfaceFactoryComponent},
        {"MainEXFile", CreateMainEXFileComponent, []() -> IInterface* { return GetMainEXFile(); },
         ReleaseMainEXFileComponent},
    };
    for (const SharedCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.take(), nullptr);
        ASSERT_TRUE(c.create());
        IInterface* held = c.take();
        ASSERT_NE(held, nullptr);
        c.release();
        // Under the sanitizers a missing reference shows up as a use after free here.
        EXPECT_EQ(held->Release(), 0);
        EXPECT_EQ(c.take(), nullptr);
    }
}

TEST_F(ComponentObjects, StartOperationsNeedTheirComponent)
{
    EXPECT_FALSE(InitChipmunkSpriteEngine());
    EXPECT_FALSE(LoadMainEXFile());
    ASSERT_TRUE(CreateChipmunkSpriteEngineComponent());
    ASSERT_TRUE(CreateMainEXFileComponent());
    EXPECT_TRUE(InitChipmunkSpriteEngine());
    // The main EX file also needs the start-up settings, which no main system offers here.
    EXPECT_FALSE(LoadMainEXFile());
    EXPECT_EQ(ChipmunkQueryDrawD3DPluginManager(MakeGUID("E8E1172B-49C5-4DF7-8527-D0F140E344EE")), nullptr);
    ReleaseChipmunkSpriteEngineComponent();
    ReleaseMainEXFileComponent();
}

TEST_F(ComponentObjects, MsgSkipKeepsItsFirstInitialisation)
{
    ASSERT_TRUE(CreateMsgSkip());
    msgskip::CMsgSkip* skip = GetMsgSkip();
    EXPECT_TRUE(skip->Initialize(12, "/tmp/a.msk"));
    EXPECT_TRUE(skip->Initialize(99, "/tmp/b.msk"));
    EXPECT_EQ(skip->MessageCount(), 12);
    EXPECT_EQ(skip->FileName(), "/tmp/a.msk");
    ReleaseMsgSkip();
}

} // namespace
