/*
 * Runs source text through its stages: tokens, includes, numeral check, defines, parser, then a
 * search for repeated names. A folder is walked recursively and feeds its files one at a time into
 * the same list, and the first failure ends the whole walk. The token list and the parser write to
 * this object's log, so their reports and its own stand in one sequence.
 */
#include "data/ex_text/ex_compiler.h"

#include <vector>

#include "base/common/path.h"
#include "base/debug/debug_print.h"
#include "base/filesystem/file_ops.h"
#include "data/ex_text/analyse_file.h"
#include "data/ex_text/token_list.h"
#include "platform/text/sjis.h"

namespace exfile {

namespace {
using platform::text::Sjis;
}

void CEXCompiler::Report(const char* message)
{
    DebugPrint("%s\n", message);
    log_ += message;
    log_ += '\n';
}

bool CEXCompiler::CompileFolder(const std::string& folder, CDefineDataList& list)
{
    return CompileFolder(folder, list, 0);
}

bool CEXCompiler::CompileFolder(const std::string& folder, CDefineDataList& list, int depth)
{
    const std::string base = common::AddBackslashIfMissing(folder);
    // A folder linked into itself would otherwise recurse without end.
    if (depth >= kMaxEXNesting) {
        const std::string message = Sjis("外部定義ファイル【") + folder + Sjis("】の解析に失敗しました");
        Report(message.c_str());
        return false;
    }
    std::vector<std::string> names;
    filesystem::ListSubfolders(base, names);
    for (const std::string& name : names) {
        // Definitions from files compiled before a failure are not taken out of the list.
        if (!CompileFolder(base + name, list, depth + 1))
            return false;
    }
    names.clear();
    filesystem::ListFiles(base, names);
    for (const std::string& name : names) {
        if (!CompileFile(list, base + name)) {
            const std::string message = Sjis("外部定義ファイル【") + name + Sjis("】の解析に失敗しました");
            Report(message.c_str());
            return false;
        }
    }
    return true;
}

bool CEXCompiler::CompileFile(CDefineDataList& list, const std::string& path)
{
    const std::string extension = common::GetLowerCaseExtension(path);
    if (extension != "txtex" && extension != "txt")
        return true;
    CTokenList tokens(&log_);
    tokens.LoadFile(path);
    // Starts empty for each file, so what one file includes doesn't affect the next.
    std::vector<std::string> seen;
    // The stages run left to right and stop at the first that fails; the parser then never sees
    // the tokens.
    if (!tokens.ExpandIncludes(seen) || !tokens.CheckNumerals() || !tokens.ApplyDefines())
        return false;
    CAnalyseFile parser(&log_);
    if (!parser.Parse(tokens, list))
        return false;
    // Checks the list after each file, so a name that clashes with an earlier file is caught at
    // the file that brings it in.
    if (list.CheckDuplicates()) {
        Report(Sjis("外部定義ファイルに重複がありました"));
        return false;
    }
    return true;
}

bool CEXCompiler::CompileMemory(CDefineDataList& list, std::string_view bytes)
{
    CTokenList tokens(&log_);
    tokens.Tokenize(bytes);
    if (!tokens.CheckNumerals() || !tokens.ApplyDefines())
        return false;
    CAnalyseFile parser(&log_);
    if (!parser.Parse(tokens, list))
        return false;
    return !list.CheckDuplicates();
}

} // namespace exfile
