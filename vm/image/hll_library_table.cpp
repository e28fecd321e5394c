#include "vm/image/hll_library_table.h"
#include <cstring>

// Builds without the components (the fuzz targets) keep the names and bind no dispatcher.
#ifndef TOBIN_HLL_NAMES_ONLY
#include "data/main_ex_file.h"
#include "data/qvk_factory.h"
#include "devtools/debugger/crayfish_log_viewer.h"
#include "devtools/debugger/output_log.h"
#include "engine3d/core/marmot_model_engine.h"
#include "engine3d/core/seal_engine.h"
#include "parts/core/gui_engine.h"
#include "render/cg_manager.h"
#include "render/draw_plugin_manager.h"
#include "render/sact_engine.h"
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
#include "vm/kelp3vm_library.h"
#define DISPATCHER(f) (f)
#else
#define DISPATCHER(f) nullptr
#endif

namespace kelp3vm {

namespace {

struct BuiltInLibrary {
    const char* name;
    HLLDispatcher dispatcher;
};

// Names without a component of their own bind to no dispatcher. Not const:
// tests put dispatchers of their own behind a name (ReplaceHLLDispatcher).
BuiltInLibrary kBuiltIn[] = {
    {"MainSystem", nullptr},
    {"SurfaceFactory", nullptr},
    {"Math", DISPATCHER(CallMathFunction)},
    {"MarmotModelEngine", DISPATCHER(CallMarmotModelEngineFunction)},
    {"FileOperation", DISPATCHER(CallFileOperationFunction)},
    {"Graph", nullptr},
    {"DecodeCG", nullptr},
    {"DecodeOGG", nullptr},
    {"EncodeCG", nullptr},
    {"XXILoader", nullptr},
    {"IbisInputEngine", DISPATCHER(CallIbisInputEngineFunction)},
    {"DrawPluginManager", DISPATCHER(CallDrawPluginManagerFunction)},
    {"ViewTransition", nullptr},
    {"VSFile", DISPATCHER(CallVSFileFunction)},
    {"SystemService", DISPATCHER(CallSystemServiceFunction)},
    {"PassRegister", DISPATCHER(CallPassRegisterFunction)},
    {"CommonSystemData", DISPATCHER(CallCommonSystemDataFunction)},
    {"InputString", DISPATCHER(CallInputStringFunction)},
    {"OutputLog", DISPATCHER(CallOutputLogFunction)},
    {"MsgSkip", DISPATCHER(CallMsgSkipFunction)},
    {"KiwiSoundEngine", DISPATCHER(KiwiSoundEngineCall)},
    {"CrayfishLogViewer", DISPATCHER(CallCrayfishLogViewerFunction)},
    {"QVKLoader", nullptr},
    {"AnteaterADVEngine", DISPATCHER(CallAnteaterADVEngineFunction)},
    {"DecodeQFF", nullptr},
    {"ChipmunkSpriteEngine", DISPATCHER(CallChipmunkSpriteEngineFunction)},
    {"PartsEngine", DISPATCHER(CallPartsEngineFunction)},
    {"QVKFactory", DISPATCHER(CallQVKFactoryFunction)},
    {"MainEXFile", DISPATCHER(CallMainEXFileFunction)},
    {"InstallInfo", DISPATCHER(CallInstallInfoFunction)},
    {"FileDialog", DISPATCHER(CallFileDialogFunction)},
    {"SealEngine", DISPATCHER(CallSealEngineFunction)},
    {"HTTPDownloader", DISPATCHER(CallHTTPDownloaderFunction)},
    {"Clipboard", DISPATCHER(CallClipboardFunction)},
    {"Kelp3VM", DISPATCHER(CallKelp3VMFunction)},
    {"TextFileWriter", DISPATCHER(CallTextFileWriterFunction)},
    {"CGManager", DISPATCHER(CallCGManagerFunction)},
};

BuiltInLibrary* Find(const std::string& name)
{
    // Exact bytes: a name differing in letter case is a loaded library's name.
    for (BuiltInLibrary& library : kBuiltIn)
        if (name == library.name)
            return &library;
    return nullptr;
}

} // namespace

bool IsBuiltInHLLLibrary(const std::string& name) { return Find(name) != nullptr; }

HLLDispatcher GetHLLDispatcher(const std::string& name)
{
    const BuiltInLibrary* library = Find(name);
    return library ? library->dispatcher : nullptr;
}

HLLDispatcher ReplaceHLLDispatcher(const std::string& name, HLLDispatcher dispatcher)
{
    BuiltInLibrary* library = Find(name);
    if (!library)
        return nullptr;
    const HLLDispatcher previous = library->dispatcher;
    library->dispatcher = dispatcher;
    return previous;
}

} // namespace kelp3vm
