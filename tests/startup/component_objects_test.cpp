/*
 * Drives the component slots through their descriptors and checks what the getters, the reference
 * counts and the script library tables show at each stage. A shared fixture hooks an observer that
 * logs creations and releases into one global list, which the slot test compares with an exact
 * sequence. The slots are global too, so each test that fills one releases it again, and later
 * checks for an empty slot depend on that. The library tests look up function tables and need no
 * component to be created first.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <set>
#include <vector>

#include "base/component/component_slot.h"
#include "base/interfaces/draw_d3d_plugin.h"
#include "base/interfaces/i_debug_plugin.h"
#include "data/main_ex_file.h"
#include "data/qvk_factory.h"
#include "devtools/debugger/crayfish/crayfish_log_viewer.h"
#include "devtools/debugger/analysis/dp_analysis.h"
#include "devtools/debugger/variable/dp_variable.h"
#include "devtools/debugger/logviewer/output_log.h"
#include "devtools/monitors/parts/dp_parts.h"
#include "devtools/monitors/sound/dp_sound_system.h"
#include "engine3d/core/app.h"
#include "engine3d/core/marmot_model_engine.h"
#include "parts/engine/gui_engine.h"
#include "platform/text/sjis.h"
#include "render/cg_manager.h"
#include "render/draw_plugin_manager.h"
#include "render/graph.h"
#include "render/picture/decode_cg.h"
#include "render/sact_engine.h"
#include "render/surface_factory.h"
#include "services/input/ibis_input_engine.h"
#include "services/input/input_string.h"
#include "services/kiwi_sound_engine.h"
#include "services/libraries/clipboard.h"
#include "services/libraries/file_dialog.h"
#include "services/libraries/file_operation.h"
#include "services/libraries/m_rand.h"
#include "services/libraries/text_file_writer.h"
#include "services/libraries/vs_file.h"
#include "services/script/anteater_adv_engine.h"
#include "services/script/common_system_data.h"
#include "services/script/http_downloader.h"
#include "services/script/install_info.h"
#include "services/script/msg_skip.h"
#include "services/script/pass_register_manager.h"
#include "services/system_service.h"
#include "startup/component_manager.h"
#include "vm/image/hll_library_table.h"

namespace {

using Events = std::vector<std::pair<std::string, bool>>;
// Each entry is a component's name with true for a creation and false for a release, in the order
// they were reported.
Events g_events;

// The observer is passed as a plain function pointer and can carry no state, which is why the log
// it fills is global.
void Record(const char* name, bool created) { g_events.emplace_back(name, created); }

// Binds a slot's expected name to its descriptor and getter. The getter's result is reduced to
// void* because the tests using this table only ask whether an object is there.
struct ComponentCase {
    const char* name;
    const ComponentDescriptor& descriptor;
    void* (*get)();
};

// Pastes the last two arguments into identifiers: COMPONENT("PassRegister", PassRegister,
// PassRegisterManager) yields kPassRegisterComponent and a call to GetPassRegisterManager(). They
// are separate arguments because the getters don't follow one naming pattern. The lambda captures
// nothing, so it converts to the function pointer the struct holds.
#define COMPONENT(name, descriptor, getter)                                                                            \
    ComponentCase                                                                                                      \
    {                                                                                                                  \
        name, k##descriptor##Component, []() -> void* { return Get##getter(); }                                        \
    }

const ComponentCase kComponents[] = {
    COMPONENT("MainEXFile", MainEXFile, MainEXFileComponent),
    COMPONENT("SurfaceFactory", SurfaceFactory, SurfaceFactoryComponent),
    COMPONENT("Graph", Graph, GraphComponent),
    COMPONENT("QVKFactory", QVKFactory, QVKFactoryComponent),
    COMPONENT("DecodeCG", DecodeCG, DecodeCGComponent),
    COMPONENT("Math", Math, MathComponent),
    COMPONENT("SystemService", SystemService, SystemService),
    COMPONENT("MsgSkip", MsgSkip, MsgSkip),
    COMPONENT("MarmotModelEngine", MarmotModelEngine, MarmotModelEngineComponent),
    COMPONENT("DrawPluginManager", DrawPluginManager, DrawPluginManagerComponent),
    COMPONENT("InputString", InputString, InputString),
    COMPONENT("PassRegister", PassRegister, PassRegisterManager),
    COMPONENT("VSFile", VSFile, VSFileComponent),
    COMPONENT("IbisInputEngine", IbisInputEngine, IbisInputEngine),
    COMPONENT("CGManager", CGManager, CGManagerComponent),
    COMPONENT("ChipmunkSpriteEngine", ChipmunkSpriteEngine, ChipmunkSpriteEngineComponent),
    COMPONENT("KiwiSoundEngine", KiwiSoundEngine, KiwiSoundEngine),
    COMPONENT("SealEngine", SealEngine, SealEngineComponent),
    COMPONENT("PartsEngine", PartsEngine, PartsEngine),
    COMPONENT("AnteaterADVEngine", AnteaterADVEngine, AnteaterADVEngine),
    COMPONENT("CommonSystemData", CommonSystemData, CommonSystemData),
    COMPONENT("CrayfishLogViewer", CrayfishLogViewer, CrayfishLogViewer),
    COMPONENT("HTTPDownloader", HTTPDownloader, HTTPDownloader),
    COMPONENT("Clipboard", Clipboard, ClipboardComponent),
    COMPONENT("DPAnalysis", DPAnalysis, DPAnalysis),
    COMPONENT("DPVariable", DPVariable, DPVariable),
    COMPONENT("DPLogViewer", DPLogViewer, DPLogViewer),
    COMPONENT("DPParts", DPParts, DPParts),
    COMPONENT("DPSound", DPSound, DPSound),
};

class ComponentObjects : public ::testing::Test {
protected:
    // Empties the log before hooking the observer, so a test starts without events left by an
    // earlier one.
    void SetUp() override
    {
        g_events.clear();
        SetComponentObserver(&Record);
    }
    // The observer outlives the fixture object, so it is unhooked here; otherwise tests outside
    // this fixture would go on writing to the log.
    void TearDown() override { SetComponentObserver(nullptr); }
};

// Takes each slot through create, create again, release, and release while empty, then compares
// the whole event log. The slot is left empty for the next test.
TEST_F(ComponentObjects, CreateReplaceAndReleaseEverySlot)
{
    for (const ComponentCase& c : kComponents) {
        SCOPED_TRACE(c.name);
        // The expected events below are built from the row's name, so it has to match the one the
        // descriptor carries.
        EXPECT_STREQ(c.descriptor.name, c.name);
        // SetUp clears only once per test, while the comparison below wants this row's events
        // alone.
        g_events.clear();
        ASSERT_TRUE(c.descriptor.create({}));
        EXPECT_NE(c.get(), nullptr);
        // A second create lets the first object go and makes a new one (the
        // events say so: an address may be reused by the new object).
        ASSERT_TRUE(c.descriptor.create({}));
        EXPECT_NE(c.get(), nullptr);
        c.descriptor.release();
        EXPECT_EQ(c.get(), nullptr);
        // Releasing an empty slot must do nothing: a fifth event here would break the comparison
        // below.
        c.descriptor.release();
        // The order matters: the first object's release is reported before the second object's
        // creation, so the two never overlap in the log.
        const Events expected{{c.name, true}, {c.name, false}, {c.name, true}, {c.name, false}};
        EXPECT_EQ(g_events, expected);
    }
}

TEST_F(ComponentObjects, UnbuiltLibrariesServeNoFunction)
{
    std::vector<const ScriptLibrary*> libraries;
    // Components named here are left out of the call check, as are those whose descriptor has no
    // library.
    const std::set<std::string> built{
        "Math",    "VSFile",           "Clipboard",      "CGManager",       "AnteaterADVEngine", "PassRegister",
        "MsgSkip", "CommonSystemData", "HTTPDownloader", "KiwiSoundEngine", "DrawPluginManager", "SealEngine",
        "MarmotModelEngine", "DPLogViewer", "CrayfishLogViewer"};
    for (const ComponentCase& c : kComponents)
        if (c.descriptor.library && !built.count(c.name))
            libraries.push_back(c.descriptor.library);
    for (const ScriptLibrary* library : libraries) {
        SCOPED_TRACE(library->name);
        std::intptr_t args[4] = {};
        // A non-zero start value reveals a handler that writes a result, even zero, although the
        // call reports failure.
        std::intptr_t result = 77;
        EXPECT_FALSE(library->Call(0, args, &result));
        EXPECT_EQ(result, 77);
    }
    // No text file writer has been created in this test, so its getter has nothing to return.
    EXPECT_EQ(GetTextFileWriter(), nullptr);
}

// Every built-in name the machine knows, and how many functions the main
// system's library for it serves: -1 for names no library serves.
TEST_F(ComponentObjects, LibraryNamesResolveToTablesInNumberOrder)
{
    const std::pair<const char*, int> names[] = {
        {"MainSystem", -1},
        {"SurfaceFactory", -1},
        {"Math", 25},
        {"MarmotModelEngine", 1},
        {"FileOperation", 12},
        {"Graph", -1},
        {"DecodeCG", -1},
        {"DecodeOGG", -1},
        {"EncodeCG", -1},
        {"XXILoader", -1},
        {"IbisInputEngine", 12},
        {"DrawPluginManager", 2},
        {"ViewTransition", -1},
        {"VSFile", 11},
        {"SystemService", 46},
        {"PassRegister", 8},
        {"CommonSystemData", 10},
        {"InputString", 10},
        {"OutputLog", 6},
        {"MsgSkip", 2},
        {"KiwiSoundEngine", 39},
        {"CrayfishLogViewer", 7},
        {"QVKLoader", -1},
        {"AnteaterADVEngine", 20},
        {"DecodeQFF", -1},
        {"ChipmunkSpriteEngine", 34},
        {"PartsEngine", 365},
        {"QVKFactory", 9},
        {"MainEXFile", 45},
        {"InstallInfo", 1},
        {"FileDialog", 2},
        {"SealEngine", 315},
        {"HTTPDownloader", 10},
        {"Clipboard", 2},
        {"Kelp3VM", 5},
        {"TextFileWriter", 3},
        {"CGManager", 2},
    };
    for (const auto& [name, count] : names) {
        SCOPED_TRACE(name);
        // Checked for the -1 rows too: a name can be known to the machine while the lookup below
        // finds no table for it.
        EXPECT_TRUE(kelp3vm::IsBuiltInHLLLibrary(name));
        // The lookup is static, so the tables can be read without a main system or a component
        // manager object.
        const ScriptLibrary* library = kelp0::CComponentManager::FindScriptLibrary(name);
        if (count < 0) {
            EXPECT_EQ(library, nullptr);
            continue;
        }
        ASSERT_NE(library, nullptr);
        EXPECT_STREQ(library->name, name);
        // Served functions are numbered 0 to count-1 (PartsEngine: a part of
        // its numbers so far), each row once, in order.
        ASSERT_EQ(library->functions.size(), static_cast<std::size_t>(count));
        // The string_view makes this compare the text; two plain char pointers would compare
        // addresses.
        const bool dense = std::string_view(name) != "PartsEngine";
        for (int i = 0; i < count; ++i) {
            // Has to stay a reference: the Find check below compares addresses, and a copy would
            // never match.
            const LibraryFunction& row = library->functions[i];
            if (dense) {
                EXPECT_EQ(row.number, i);
            } else if (i > 0) {
                // Gaps are allowed here, but numbers must strictly rise, which also rules out
                // duplicates.
                EXPECT_GT(row.number, library->functions[i - 1].number);
            }
            EXPECT_NE(row.handler, nullptr);
            // Looking up a row's own number must lead back to that very row, not just to one with
            // an equal number.
            EXPECT_EQ(library->Find(row.number), &row);
        }
    }
    // Names are matched with their case: "Math" has a table, "math" has none.
    EXPECT_EQ(kelp0::CComponentManager::FindScriptLibrary("math"), nullptr);
}

TEST_F(ComponentObjects, DebugPluginsAnswerWithTheirCaptions)
{
    // Unlike the component table above, the getter here returns the interface, since the test
    // calls methods through it.
    struct PluginCase {
        const char* name;
        const char* caption;
        const ComponentDescriptor& descriptor;
        IJaffaDebugPlugin* (*get)();
        bool initAlone; // the debugger and the watch need a main system and a machine
        bool opens = false; // makes its window (headless here)
    };
    const PluginCase plugins[] = {
        {"DPAnalysis", "ﾃﾞﾊﾞｯｶﾞ(&D)", kDPAnalysisComponent, []() -> IJaffaDebugPlugin* { return GetDPAnalysis(); }, false},
        {"DPVariable", "変数(&V)", kDPVariableComponent, []() -> IJaffaDebugPlugin* { return GetDPVariable(); }, false},
        {"DPLogViewer", "ﾛｸﾞﾋﾞｭｰﾜ(&L)", kDPLogViewerComponent, []() -> IJaffaDebugPlugin* { return GetDPLogViewer(); }, true,
         true},
        {"DPParts", "ﾊﾟｰﾂ(&P)", kDPPartsComponent, []() -> IJaffaDebugPlugin* { return GetDPParts(); }, true, true},
        {"DPSound", "ｻｳﾝﾄﾞ(&S)", kDPSoundComponent, []() -> IJaffaDebugPlugin* { return GetDPSound(); }, true, true},
    };
    for (const PluginCase& p : plugins) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(p.descriptor.create({}));
        // This pointer is borrowed: the getter adds no reference, as the count at the end of the
        // loop shows.
        IJaffaDebugPlugin* plugin = p.get();
        ASSERT_NE(plugin, nullptr);
        // Runs with no main system present, so the plug-ins that depend on one are expected to
        // return false.
        EXPECT_EQ(plugin->Init(), p.initAlone);
        // A plug-in without a window yet claims none is open.
        EXPECT_EQ(plugin->Open(), p.opens);
        EXPECT_TRUE(plugin->Close());
        // The menu caption is held in Shift-JIS, so the literal is converted before the bytes are
        // compared.
        const char* caption = platform::text::Sjis(p.caption);
        EXPECT_STREQ(plugin->GetMenuCaption(), caption);
        // A holder's reference keeps the plug-in alive past its slot.
        plugin->AddRef();
        p.descriptor.release();
        EXPECT_STREQ(plugin->GetMenuCaption(), caption);
        // The slot's reference and the one added above make two; the slot's release leaves one,
        // and this call drops it to 0. The plug-in must not be touched afterwards.
        EXPECT_EQ(plugin->Release(), 0);
    }
}

// These getters differ from the borrowed ones: the caller receives a reference and has to release
// it.
TEST_F(ComponentObjects, HandedOutComponentsCarryTheirOwnReference)
{
    struct SharedCase {
        const char* name;
        const ComponentDescriptor& descriptor;
        IInterface* (*take)();
    };
    const SharedCase cases[] = {
        {"SurfaceFactory", kSurfaceFactoryComponent, []() -> IInterface* { return GetSurfaceFactory(); }},
        {"MainEXFile", kMainEXFileComponent, []() -> IInterface* { return GetMainEXFile(); }},
    };
    for (const SharedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Holds only if earlier tests have emptied this slot.
        EXPECT_EQ(c.take(), nullptr);
        ASSERT_TRUE(c.descriptor.create({}));
        IInterface* held = c.take();
        ASSERT_NE(held, nullptr);
        c.descriptor.release();
        // Under the sanitizers a missing reference shows up as a use after free here.
        EXPECT_EQ(held->Release(), 0);
        EXPECT_EQ(c.take(), nullptr);
    }
}

TEST_F(ComponentObjects, StartOperationsNeedTheirComponent)
{
    // With both slots empty, the start operations must report failure instead of reaching for an
    // object.
    EXPECT_FALSE(InitChipmunkSpriteEngine());
    EXPECT_FALSE(LoadMainEXFile());
    ASSERT_TRUE(kChipmunkSpriteEngineComponent.create({}));
    ASSERT_TRUE(kMainEXFileComponent.create({}));
    // The sprite engine also needs the main system's services.
    EXPECT_FALSE(InitChipmunkSpriteEngine());
    // The main EX file also needs the start-up settings, which no main system offers here.
    EXPECT_FALSE(LoadMainEXFile());
    // The plug-in manager lives in the engine from its creation, with a count of its own.
    auto* manager = static_cast<IDrawD3DPluginManager*>(
        ChipmunkQueryDrawD3DPluginManager(MakeGUID("E8E1172B-49C5-4DF7-8527-D0F140E344EE")));
    ASSERT_NE(manager, nullptr);
    // The query handed out a reference of its own; giving it back leaves 1, the engine's.
    EXPECT_EQ(manager->Release(), 1);
    // The engine exists at this point, so the null comes from the identifier, which it doesn't
    // answer to.
    EXPECT_EQ(ChipmunkQueryDrawD3DPluginManager(MakeGUID("AA3ACE45-1AE3-4ED6-A50C-458353403842")), nullptr);
    kChipmunkSpriteEngineComponent.release();
    kMainEXFileComponent.release();
    // The same identifier succeeded above; now the engine is gone and the query has to cope with
    // an empty slot.
    EXPECT_EQ(ChipmunkQueryDrawD3DPluginManager(MakeGUID("E8E1172B-49C5-4DF7-8527-D0F140E344EE")), nullptr);
}

// A repeated Initialize still returns true but changes nothing, so callers can't tell from the
// result that their count and file name were ignored.
TEST_F(ComponentObjects, MsgSkipKeepsItsFirstInitialisation)
{
    ASSERT_TRUE(kMsgSkipComponent.create({}));
    msgskip::CMsgSkip* skip = GetMsgSkip();
    EXPECT_TRUE(skip->Initialize(12, "/tmp/a.msk"));
    EXPECT_TRUE(skip->Initialize(99, "/tmp/b.msk"));
    EXPECT_EQ(skip->MessageCount(), 12);
    EXPECT_EQ(skip->FileName(), "/tmp/a.msk");
    // The pointer taken above is borrowed from the slot, so it is read only before this release.
    kMsgSkipComponent.release();
}

} // namespace
