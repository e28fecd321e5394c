/*
 * Runs the text compiler on a folder, a file or a memory block and passes on its success flag and
 * log.
 */
#include "data/ex/ex_text_compile.h"

#include "data/ex_text/ex_compiler.h"

// Each load gets a fresh compiler; its log is handed back whatever the outcome.
namespace exfile {

bool CompileEXTextFolder(const std::string& folder, CDefineDataList& list, std::string& log)
{
    CEXCompiler compiler;
    const bool ok = compiler.CompileFolder(folder, list);
    // Appending keeps whatever text the caller already had in log.
    log += compiler.GetLog();
    return ok;
}

bool CompileEXTextFile(const std::string& path, CDefineDataList& list, std::string& log)
{
    CEXCompiler compiler;
    const bool ok = compiler.CompileFile(list, path);
    log += compiler.GetLog();
    return ok;
}

bool CompileEXTextMemory(const char* bytes, std::size_t size, CDefineDataList& list, std::string& log)
{
    CEXCompiler compiler;
    // Null bytes become an empty view and size is then ignored, because a string_view must not
    // pair a null pointer with a length.
    const bool ok = compiler.CompileMemory(list, std::string_view(bytes ? bytes : "", bytes ? size : 0));
    log += compiler.GetLog();
    return ok;
}

} // namespace exfile
