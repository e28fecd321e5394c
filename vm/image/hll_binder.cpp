/*
 * Connects the libraries an image declares to code it can call. A built-in name gets a dispatcher
 * or a script library, while another name needs a loaded module that exports each declared
 * function. Failures are collected first, so one message lists them all.
 */
#include "vm/image/hll_binder.h"
#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "vm/image/hll_library_table.h"
#include "vm/image/jab_file.h"

namespace kelp3vm {

CHLLBinder::CHLLBinder(const std::string& name) : name_(name), module_(platform::dynlib::FindLoaded(name)) {}

void* CHLLBinder::FindExport(const std::string& function) const
{
    return module_ ? platform::dynlib::Symbol(module_, function.c_str()) : nullptr;
}

bool CJabFile::BindHLL()
{
    std::string report;
    for (HLLLibrary& library : libraries_) {
        if (IsBuiltInHLLLibrary(library.name)) {
            library.dispatcher = GetHLLDispatcher(library.name);
            // A dispatcher takes precedence over the script library. Both may be null for a
            // built-in name, which adds nothing to the report.
            library.library = library.dispatcher ? nullptr : GetBuiltInLibrary(library.name);
            continue;
        }
        CHLLBinder binder(library.name);
        if (!binder.HasModule()) {
            report += library.name + "\n";
            continue;
        }
        for (HLLFunction& function : library.functions) {
            function.nativeAddress = binder.FindExport(function.name);
            if (!function.nativeAddress)
                report += library.name + "." + function.name + "()\n";
        }
    }
    if (!report.empty())
        return ShowErrorMessage(platform::text::Sjis("以下のHLL関数アドレス取得に失敗しました\n\n%s"), report.c_str());
    return true;
}

} // namespace kelp3vm
