// exc: compiles EX source text (one "txtex"/"txt" file, or a folder of them)
// into a binary EX file.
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
    std::fprintf(stderr, "usage: exc <source file or folder> <output.ex>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Usage();
    const std::string source = platform::fs::FromNativePath(argv[1]);
    const std::string output = platform::fs::FromNativePath(argv[2]);

    exfile::CDefineDataList list;
    exfile::CEXCompiler compiler;
    bool compiled = false;
    if (filesystem::FolderExists(source)) {
        compiled = compiler.CompileFolder(source, list);
    } else if (filesystem::FileExists(source)) {
        compiled = compiler.CompileFile(list, source);
    } else {
        std::fprintf(stderr, "exc: %s: no such file or folder\n", argv[1]);
        return 1;
    }
    if (!compiled) {
        // The compiler's reports have already gone to the debug output (standard error).
        std::fprintf(stderr, "exc: %s: compile failed\n", argv[1]);
        return 1;
    }

    std::vector<unsigned char> file;
    std::string error;
    if (!exc::WriteEXBinary(list, file, error)) {
        std::fprintf(stderr, "exc: %s: %s\n", argv[1], platform::text::CP932ToUTF8(error).c_str());
        return 1;
    }
    if (!filesystem::WriteBufferToFile(file, output)) {
        std::fprintf(stderr, "exc: %s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
