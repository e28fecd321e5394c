#include "startup/component_manager.h"

#include <cstring>
#include <iterator>

#include "base/interfaces/debug_plugin.h"
#include "base/interfaces/main_system.h"
#include "base/mainsystem/main_system_registry.h"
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
#include "services/kiwi_sound_engine.h"
#include "services/msg_skip.h"
#include "services/pass_register_manager.h"
#include "services/system_service.h"
#include "startup/libraries/clipboard.h"
#include "startup/libraries/m_rand.h"
#include "startup/libraries/text_file_writer.h"
#include "startup/libraries/vs_file.h"

namespace kelp0 {
namespace {

struct CreateContext {
    InstanceHandle instance;
    IComponentSupplier* supplier;
};

struct ComponentEntry {
    const char* name;
    bool (*create)(const CreateContext&);
    void (*release)();
};

// The creation order: a component may rely on every one above it while it lives.
const ComponentEntry kComponents[] = {
    {"MainEXFile", [](const CreateContext&) { return CreateMainEXFileComponent(); }, ReleaseMainEXFileComponent},
    {"SurfaceFactory", [](const CreateContext&) { return CreateSurfaceFactoryComponent(); },
     ReleaseSurfaceFactoryComponent},
    {"Graph", [](const CreateContext&) { return CreateGraphComponent(); }, ReleaseGraphComponent},
    {"QVKFactory", [](const CreateContext&) { return CreateQVKFactoryComponent(); }, ReleaseQVKFactoryComponent},
    {"DecodeCG", [](const CreateContext&) { return CreateDecodeCGComponent(); }, ReleaseDecodeCGComponent},
    {"Math", [](const CreateContext&) { return CreateMathComponent(); }, ReleaseMathComponent},
    {"SystemService", [](const CreateContext&) { return CreateSystemService(); }, ReleaseSystemService},
    {"MsgSkip", [](const CreateContext&) { return CreateMsgSkip(); }, ReleaseMsgSkip},
    {"MarmotModelEngine", [](const CreateContext&) { return CreateMarmotModelEngineComponent(); },
     ReleaseMarmotModelEngineComponent},
    {"DrawPluginManager", [](const CreateContext&) { return CreateDrawPluginManagerComponent(); },
     ReleaseDrawPluginManagerComponent},
    {"InputString", [](const CreateContext&) { return CreateInputString(); }, ReleaseInputString},
    {"PassRegister", [](const CreateContext&) { return CreatePassRegisterManager(); }, ReleasePassRegisterManager},
    {"VSFile", [](const CreateContext&) { return CreateVSFileComponent(); }, ReleaseVSFileComponent},
    {"IbisInputEngine", [](const CreateContext&) { return CreateIbisInputEngine(); }, ReleaseIbisInputEngine},
    {"CGManager", [](const CreateContext&) { return CreateCGManagerComponent(); }, ReleaseCGManagerComponent},
    {"ChipmunkSpriteEngine", [](const CreateContext&) { return CreateChipmunkSpriteEngineComponent(); },
     ReleaseChipmunkSpriteEngineComponent},
    {"KiwiSoundEngine", [](const CreateContext&) { return CreateKiwiSoundEngine(); }, ReleaseKiwiSoundEngine},
    {"SealEngine", [](const CreateContext& c) { return CreateSealEngineComponent(c.supplier); },
     ReleaseSealEngineComponent},
    {"PartsEngine", [](const CreateContext&) { return CreatePartsEngine(); }, ReleasePartsEngine},
    {"AnteaterADVEngine", [](const CreateContext&) { return CreateAnteaterADVEngine(); }, ReleaseAnteaterADVEngine},
    {"CommonSystemData", [](const CreateContext&) { return CreateCommonSystemData(); }, ReleaseCommonSystemData},
    {"CrayfishLogViewer", [](const CreateContext& c) { return CreateCrayfishLogViewer(c.instance); },
     ReleaseCrayfishLogViewer},
    {"HTTPDownloader", [](const CreateContext&) { return CreateHTTPDownloader(); }, ReleaseHTTPDownloader},
    {"Clipboard", [](const CreateContext&) { return CreateClipboardComponent(); }, ReleaseClipboardComponent},
};

struct PluginEntry {
    const char* name;
    bool (*create)(InstanceHandle);
    void (*release)();
    IJaffaDebugPlugin* (*get)();
};

const PluginEntry kPlugins[] = {
    {"DPAnalysis", CreateDPAnalysis, ReleaseDPAnalysis,
     [] { return static_cast<IJaffaDebugPlugin*>(GetDPAnalysis()); }},
    {"DPVariable", CreateDPVariable, ReleaseDPVariable,
     [] { return static_cast<IJaffaDebugPlugin*>(GetDPVariable()); }},
    {"DPLogViewer", CreateDPLogViewer, ReleaseDPLogViewer,
     [] { return static_cast<IJaffaDebugPlugin*>(GetDPLogViewer()); }},
    {"DPParts", CreateDPParts, ReleaseDPParts, [] { return static_cast<IJaffaDebugPlugin*>(GetDPParts()); }},
    {"DPSound", CreateDPSound, ReleaseDPSound, [] { return static_cast<IJaffaDebugPlugin*>(GetDPSound()); }},
};

} // namespace

bool CComponentManager::CreateComponents(InstanceHandle instance, IComponentSupplier* supplier, IMainSystem* mainSystem)
{
    ReleaseComponents();
    CreateMainSystemRegistry();
    RegisterMainSystemObject(mainSystem);

    const CreateContext context{instance, supplier};
    for (const ComponentEntry& entry : kComponents)
        if (!entry.create(context))
            return false;
    DeleteTextFileWriter();
    for (const PluginEntry& plugin : kPlugins)
        if (!plugin.create(instance))
            return false;
    return true;
}

void CComponentManager::ReleaseComponents()
{
    for (auto it = std::rbegin(kPlugins); it != std::rend(kPlugins); ++it)
        it->release();
    DeleteTextFileWriter();
    for (auto it = std::rbegin(kComponents); it != std::rend(kComponents); ++it)
        it->release();
    ReleaseMainSystemRegistry();
}

int CComponentManager::ComponentCount() { return int(std::size(kComponents) + std::size(kPlugins)); }

const char* CComponentManager::ComponentName(int index)
{
    const int components = int(std::size(kComponents));
    if (index < 0 || index >= ComponentCount())
        return nullptr;
    return index < components ? kComponents[index].name : kPlugins[index - components].name;
}

IJaffaDebugPlugin* CComponentManager::FindDebugPlugin(const char* name, bool* known)
{
    for (const PluginEntry& plugin : kPlugins)
        if (std::strcmp(plugin.name, name) == 0) {
            *known = true;
            return plugin.get();
        }
    *known = false;
    return nullptr;
}

} // namespace kelp0
