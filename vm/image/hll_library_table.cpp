#include "vm/image/hll_library_table.h"

namespace kelp3vm {

namespace {

struct BuiltInName {
    const char* name;
    HLLDispatcher replaced; // a test's dispatcher in place of the library
};

// The run-time's own library names, in the order they are tested. Which of
// them a component serves is the main system's business (the resolver).
BuiltInName kBuiltIn[] = {
    {"MainSystem", nullptr},
    {"SurfaceFactory", nullptr},
    {"Math", nullptr},
    {"MarmotModelEngine", nullptr},
    {"FileOperation", nullptr},
    {"Graph", nullptr},
    {"DecodeCG", nullptr},
    {"DecodeOGG", nullptr},
    {"EncodeCG", nullptr},
    {"XXILoader", nullptr},
    {"IbisInputEngine", nullptr},
    {"DrawPluginManager", nullptr},
    {"ViewTransition", nullptr},
    {"VSFile", nullptr},
    {"SystemService", nullptr},
    {"PassRegister", nullptr},
    {"CommonSystemData", nullptr},
    {"InputString", nullptr},
    {"OutputLog", nullptr},
    {"MsgSkip", nullptr},
    {"KiwiSoundEngine", nullptr},
    {"CrayfishLogViewer", nullptr},
    {"QVKLoader", nullptr},
    {"AnteaterADVEngine", nullptr},
    {"DecodeQFF", nullptr},
    {"ChipmunkSpriteEngine", nullptr},
    {"PartsEngine", nullptr},
    {"QVKFactory", nullptr},
    {"MainEXFile", nullptr},
    {"InstallInfo", nullptr},
    {"FileDialog", nullptr},
    {"SealEngine", nullptr},
    {"HTTPDownloader", nullptr},
    {"Clipboard", nullptr},
    {"Kelp3VM", nullptr},
    {"TextFileWriter", nullptr},
    {"CGManager", nullptr},
};

ScriptLibraryResolver g_resolver = nullptr;

BuiltInName* Find(const std::string& name)
{
    // Exact bytes: a name differing in letter case is a loaded library's name.
    for (BuiltInName& entry : kBuiltIn)
        if (name == entry.name)
            return &entry;
    return nullptr;
}

} // namespace

void SetScriptLibraryResolver(ScriptLibraryResolver resolver) { g_resolver = resolver; }

bool IsBuiltInHLLLibrary(const std::string& name) { return Find(name) != nullptr; }

const ScriptLibrary* GetBuiltInLibrary(const std::string& name)
{
    const BuiltInName* entry = Find(name);
    return entry && g_resolver ? g_resolver(entry->name) : nullptr;
}

HLLDispatcher GetHLLDispatcher(const std::string& name)
{
    const BuiltInName* entry = Find(name);
    return entry ? entry->replaced : nullptr;
}

HLLDispatcher ReplaceHLLDispatcher(const std::string& name, HLLDispatcher dispatcher)
{
    BuiltInName* entry = Find(name);
    if (!entry)
        return nullptr;
    const HLLDispatcher previous = entry->replaced;
    entry->replaced = dispatcher;
    return previous;
}

} // namespace kelp3vm
