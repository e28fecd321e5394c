/*
 * Wraps dlopen and keeps a list of what it opened, so that a module can later be found by its bare
 * file name. Open adds an entry, Close removes one and FindLoaded searches them; one mutex guards
 * the list and the error text.
 */
#include "platform/dynlib/dynlib.h"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform::dynlib {
namespace {

struct Loaded {
    std::string stem;
    Module module;
};

std::mutex g_lock;
std::vector<Loaded> g_loaded;
std::string g_lastError;

// Both kinds of slash separate folders, and only the last extension goes: "C:\Game\Foo.Bar.DLL"
// gives "foo.bar".
std::string LowerStem(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.resize(dot);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : char(c); });
    return name;
}

} // namespace

Module Open(const std::string& nativePath)
{
    std::lock_guard lock(g_lock);
    if (nativePath.empty() || nativePath[0] != '/') {
        g_lastError = "not an absolute path: " + nativePath;
        return nullptr;
    }
    Module module = dlopen(nativePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        g_lastError = why ? why : "dlopen failed";
        return nullptr;
    }
    g_loaded.push_back({LowerStem(nativePath), module});
    return module;
}

void Close(Module module)
{
    if (!module)
        return;
    std::lock_guard lock(g_lock);
    // Forget one registration only: the same file may be open twice.
    auto it = std::find_if(g_loaded.rbegin(), g_loaded.rend(), [&](const Loaded& l) { return l.module == module; });
    // The search runs backwards, so the newest registration goes first. A reverse iterator's base
    // lies one element further on, hence the step before base().
    if (it != g_loaded.rend())
        g_loaded.erase(std::next(it).base());
    dlclose(module);
}

void* Symbol(Module module, const char* name) { return module ? dlsym(module, name) : nullptr; }

Module FindLoaded(const std::string& name)
{
    std::lock_guard lock(g_lock);
    const std::string stem = LowerStem(name);
    // With equal stems the earliest opened module wins. The caller gets no reference of its own,
    // so a later Close can end the handle's use.
    for (const Loaded& l : g_loaded)
        if (l.stem == stem)
            return l.module;
    return nullptr;
}

std::string LastError()
{
    std::lock_guard lock(g_lock);
    return g_lastError;
}

} // namespace platform::dynlib
