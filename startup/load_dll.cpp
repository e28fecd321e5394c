/*
 * Loads the listed plug-in libraries in list order, trying the DLL folder before the base folder,
 * and hands each one the component supplier if it exports the function for it. Two entries with
 * the same bare name bring up a message but do not stop the load; an entry found in neither folder
 * does. The handles stay in modules_ until FreeAll closes them.
 */
#include "startup/load_dll.h"

#include "base/common/path.h"
#include "base/interfaces/i_main_system.h"
#include "base/usernotice/message_box.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis.h"

namespace kelp0 {
namespace {

// The file name without folder and extension, as the duplicate check compares it.
std::string BareName(const std::string& entry) { return common::RemoveExtension(common::GetFileNamePart(entry)); }

platform::dynlib::Module LoadFrom(const std::string& folder, const std::string& entry)
{
    // An empty folder counts as not found, so LoadAll goes on to its next choice.
    if (folder.empty())
        return nullptr;
    return platform::dynlib::Open(platform::fs::ToNativePath(common::AddBackslashIfMissing(folder) + entry));
}

} // namespace

bool CLoadDLL::LoadAll(const std::string& dllFolder, const std::string& baseFolder, IComponentSupplier* supplier,
                       const std::vector<std::string>& dllList, const std::string& /*dllText*/)
{
    using platform::text::Sjis;
    // Compares each pair once, so a name listed three times is reported three times.
    for (std::size_t i = 0; i < dllList.size(); ++i)
        for (std::size_t j = i + 1; j < dllList.size(); ++j)
            if (BareName(dllList[i]) == BareName(dllList[j]))
                ShowErrorMessage(Sjis("DLL【 %s 】は重複してロードされています"), dllList[i].c_str());

    // Overwrites old handles without closing them, so FreeAll has to run before a second load.
    // Entries after a failed one stay null.
    modules_.assign(dllList.size(), nullptr);
    for (std::size_t i = 0; i < dllList.size(); ++i) {
        const std::string& entry = dllList[i];
        // Only from the game's own folders: never through a library search path.
        platform::dynlib::Module module = LoadFrom(dllFolder, entry);
        if (!module)
            module = LoadFrom(baseFolder, entry);
        if (!module) {
            ShowErrorMessage(Sjis("DLL【 %s 】の読み込みに失敗しました"), entry.c_str());
            return false;
        }
        modules_[i] = module;
        using SetSupplier = void (*)(IComponentSupplier*);
        if (auto set = reinterpret_cast<SetSupplier>(platform::dynlib::Symbol(module, "SetComponentSupplier")))
            set(supplier);
    }
    return true;
}

void CLoadDLL::FreeAll()
{
    for (auto it = modules_.rbegin(); it != modules_.rend(); ++it)
        platform::dynlib::Close(*it);
    modules_.clear();
}

// Counts the non-null handles, which after a failed load are fewer than the listed entries.
std::size_t CLoadDLL::LoadedCount() const
{
    std::size_t count = 0;
    for (auto module : modules_)
        count += module != nullptr;
    return count;
}

} // namespace kelp0
