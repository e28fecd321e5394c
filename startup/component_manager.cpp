/*
 * Keeps the ordered table of engine components, runs their creation and release, and answers
 * look-ups by name. CreateComponents sets up the registry and then calls each create from the top
 * of the table; ReleaseComponents cuts links between the engines, walks the table backwards and
 * drops the registry last. The look-ups for names and script libraries read constant tables, so
 * they work before creation too, while FindDebugPlugin asks a getter for the current object.
 */
#include "startup/component_manager.h"

#include <cstring>
#include <iterator>
#include <span>

#include "base/component/component_descriptor.h"
#include "base/interfaces/i_debug_plugin.h"
#include "base/interfaces/i_main_system.h"
#include "base/mainsystem/main_system_registry.h"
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
#include "parts/core/parts_controller.h"
#include "parts/engine/gui_engine.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/layer_3d_sprite.h"
#include "parts/sprites/sounds.h"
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
#include "vm/kelp3vm_library.h"

namespace kelp0 {
namespace {

// The creation order: a component may rely on every one above it while it
// lives. Release walks the list backwards. The text-file writer's place
// deletes a writer left over from the previous run; the debugger plug-ins
// come last.
const ComponentDescriptor* const kComponents[] = {
    &kMainEXFileComponent,
    &kSurfaceFactoryComponent,
    &kGraphComponent,
    &kQVKFactoryComponent,
    &kDecodeCGComponent,
    &kMathComponent,
    &kSystemServiceComponent,
    &kMsgSkipComponent,
    &kMarmotModelEngineComponent,
    &kDrawPluginManagerComponent,
    &kInputStringComponent,
    &kPassRegisterComponent,
    &kVSFileComponent,
    &kIbisInputEngineComponent,
    &kCGManagerComponent,
    &kChipmunkSpriteEngineComponent,
    &kKiwiSoundEngineComponent,
    &kSealEngineComponent,
    &kPartsEngineComponent,
    &kAnteaterADVEngineComponent,
    &kCommonSystemDataComponent,
    &kCrayfishLogViewerComponent,
    &kHTTPDownloaderComponent,
    &kClipboardComponent,
    &kTextFileWriterComponent,
    &kDPAnalysisComponent,
    &kDPVariableComponent,
    &kDPLogViewerComponent,
    &kDPPartsComponent,
    &kDPSoundComponent,
};

// The machine's own library, served like the components' ones.
const ComponentDescriptor kKelp3VM{"Kelp3VM", nullptr, nullptr, &kKelp3VMLibrary};

// Libraries without a component of their own.
const ComponentDescriptor* const kLibrariesOnly[] = {
    &kFileOperationLibrary,
    &kFileDialogLibrary,
    &kInstallInfoLibrary,
    &kKelp3VM,
};

// The debugger plug-ins among the components, found by their names.
IJaffaDebugPlugin* (*const kPlugins[])() = {
    [] { return static_cast<IJaffaDebugPlugin*>(GetDPAnalysis()); },
    [] { return static_cast<IJaffaDebugPlugin*>(GetDPVariable()); },
    [] { return static_cast<IJaffaDebugPlugin*>(GetDPLogViewer()); },
    [] { return static_cast<IJaffaDebugPlugin*>(GetDPParts()); },
    [] { return static_cast<IJaffaDebugPlugin*>(GetDPSound()); },
};
// The plug-ins must stay the last entries of kComponents, in the same order as kPlugins, because
// the two tables are matched by position. With 30 components and 5 plug-ins this is 25, the index
// of kDPAnalysisComponent. A component appended after them would make it 26 and pair the name of
// kDPVariableComponent with GetDPAnalysis.
constexpr std::size_t kFirstPlugin = std::size(kComponents) - std::size(kPlugins);

} // namespace

// Stops at the first create that fails and returns false without undoing the earlier ones. They
// stay until the next ReleaseComponents, which the destructor calls at the latest.
bool CComponentManager::CreateComponents(InstanceHandle instance, IComponentSupplier* supplier, IMainSystem* mainSystem)
{
    // A repeated call starts by taking down the previous run's components and registry.
    ReleaseComponents();
    CreateMainSystemRegistry();
    // Registered before the first create, so that a component can already reach the main system
    // while it is being created.
    RegisterMainSystemObject(mainSystem);

    const ComponentContext context{instance, supplier};
    for (const ComponentDescriptor* component : kComponents)
        if (!component->create(context))
            return false;
    return true;
}

void CComponentManager::ReleaseComponents()
{
    // The input and sound engines go before the parts engine could reach them again.
    partsengine::CIbisInputWrapper::SetInput(nullptr);
    partsengine::SetPartsSoundChannels(nullptr);
    // The engine can be missing here, since CreateComponents also calls this function before it
    // has created anything.
    if (sealengine::CApp* app = GetSealEngineComponent())
        app->SetEffectSoundChannels(nullptr);
    // Each entry is released whether or not its create ran or succeeded, so a component's release
    // must cope with having nothing to free. The parts engine stands directly after
    // kSealEngineComponent in the table and so goes first in this walk; moving it ahead of that
    // entry would clear the plug-in list while its layers still need it.
    for (auto it = std::rbegin(kComponents); it != std::rend(kComponents); ++it) {
        // The parts engine, released before the 3D engine, removed its layers'
        // plug-ins through this list while it went.
        if (*it == &kSealEngineComponent)
            partsengine::C3DLayerSprite::SetPlugins(nullptr);
        (*it)->release();
    }
    // Comes last so that the registry outlives the release of the components.
    ReleaseMainSystemRegistry();
}

int CComponentManager::ComponentCount() { return int(std::size(kComponents)); }

const char* CComponentManager::ComponentName(int index)
{
    if (index < 0 || index >= ComponentCount())
        return nullptr;
    return kComponents[index]->name;
}

// Two results tell two failures apart: known is false for a name outside the table, while a known
// name with a null return means that the plug-in object does not exist. CDebugPlugin::Load shows a
// different message for each. Both name and known must be non-null.
IJaffaDebugPlugin* CComponentManager::FindDebugPlugin(const char* name, bool* known)
{
    for (std::size_t i = 0; i < std::size(kPlugins); ++i)
        if (std::strcmp(kComponents[kFirstPlugin + i]->name, name) == 0) {
            *known = true;
            return kPlugins[i]();
        }
    *known = false;
    return nullptr;
}

const ScriptLibrary* CComponentManager::FindScriptLibrary(std::string_view name)
{
    using List = std::span<const ComponentDescriptor* const>;
    // The components are searched first, so their library wins if a name appears in both tables.
    // The comparison is exact, including case, and uses the library's own name, not the
    // descriptor's; descriptors without a library are passed over.
    for (List list : {List(kComponents), List(kLibrariesOnly)})
        for (const ComponentDescriptor* component : list)
            if (component->library && name == component->library->name)
                return component->library;
    return nullptr;
}

} // namespace kelp0
