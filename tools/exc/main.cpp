// exc: compiles EX source text (one "txtex"/"txt" file, or a folder of them)
// into a binary EX file. The compiler reads Shift-JIS; with --utf8 the one
// source file is UTF-8 (as the demo's is) and is converted first, includes
// not followed.
#include <cstdio>
#include <string>
#include <vector>

#include "base/filesystem/file_ops.h"
#include "data/ex/define_data_list.h"
#include "data/ex_text/ex_compiler.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "tools/exc/ex_binary_writer.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: exc [--utf8] <source file or folder> <output.ex>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const bool utf8 = argc == 4 && std::string(argv[1]) == "--utf8";
    if (argc != (utf8 ? 4 : 3))
        return Usage();
    const char* sourceArg = argv[argc - 2];
    const char* outputArg = argv[argc - 1];
    const std::string source = platform::fs::FromNativePath(sourceArg);
    const std::string output = platform::fs::FromNativePath(outputArg);

    exfile::CDefineDataList list;
    exfile::CEXCompiler compiler;
    bool compiled = false;
    if (utf8) {
        std::vector<unsigned char> text;
        if (!filesystem::FileExists(source) || !filesystem::ReadFileToBuffer(source, text)) {
            std::fprintf(stderr, "exc: %s: no such file\n", sourceArg);
            return 1;
        }
        compiled = compiler.CompileMemory(
            list,
            platform::text::UTF8ToCP932(std::string_view(reinterpret_cast<const char*>(text.data()), text.size())));
    } else if (filesystem::FolderExists(source)) {
        compiled = compiler.CompileFolder(source, list);
    } else if (filesystem::FileExists(source)) {
        compiled = compiler.CompileFile(list, source);
    } else {
        std::fprintf(stderr, "exc: %s: no such file or folder\n", sourceArg);
        return 1;
    }
    if (!compiled) {
        // The compiler's reports have already gone to the debug output (standard error).
        std::fprintf(stderr, "exc: %s: compile failed\n", sourceArg);
        return 1;
    }

    std::vector<unsigned char> file;
    std::string error;
    if (!exc::WriteEXBinary(list, file, error)) {
        std::fprintf(stderr, "exc: %s: %s\n", sourceArg, platform::text::CP932ToUTF8(error).c_str());
        return 1;
    }
    if (!filesystem::WriteBufferToFile(file, output)) {
        std::fprintf(stderr, "exc: %s: cannot write\n", outputArg);
        return 1;
    }
    return 0;
}
