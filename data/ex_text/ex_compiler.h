#pragma once
#include <string>
#include <string_view>

#include "data/ex/debug_output_wrapper.h"
#include "data/ex/define_data_list.h"

// Compiles EX source text ("txtex" and "txt" files, a folder of them, or
// bytes in memory) into a definition list, which it never clears. One
// compiler serves one load; its log collects every report in order.
namespace exfile {

class CEXCompiler {
public:
    // Sub-folders first (depth first, in listing order), then the folder's own files.
    bool CompileFolder(const std::string& folder, CDefineDataList& list);
    // Files of other extensions pass with success and add nothing.
    bool CompileFile(CDefineDataList& list, const std::string& path);
    // "#include" has no effect here; a repeated name fails without a report of its own.
    bool CompileMemory(CDefineDataList& list, std::string_view bytes);

    // The message and a line feed, to the debug output and the log.
    void Report(const char* message);
    const std::string& GetLog() const { return log_; }

private:
    bool CompileFolder(const std::string& folder, CDefineDataList& list, int depth);

    [[maybe_unused]] CDebugOutputWrapper debug_;
    std::string log_;
};

} // namespace exfile
