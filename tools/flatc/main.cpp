// flatc compile <in.txt> <out.flat> [--truncate N] [--trailing N]: the text form to a flat animation file.
// flatc dump <in.flat> [<out.txt>]: a flat animation file to its text form (standard output without a name).
// The text is UTF-8 here and Shift-JIS in the file; the form is in tools/flatc/README.md.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/filesystem/file_ops.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "tools/flatc/flat_text.h"

namespace {

// The exit code 2 marks a wrong command line, apart from the 1 that Compile and Dump return when a
// file cannot be read, compiled or written.
int Usage()
{
    std::fprintf(stderr,
                 "usage: flatc compile <in.txt> <out.flat> [--truncate N] [--trailing N]\n"
                 "       flatc dump <in.flat> [<out.txt>]\n");
    return 2;
}

bool ReadHostFile(const char* path, std::vector<unsigned char>& bytes)
{
    return filesystem::ReadFileToBuffer(platform::fs::FromNativePath(path), bytes);
}

// Relies on main having checked that argv[2] and argv[3] exist. The output is written only after
// the whole text has compiled, so a text with an error leaves an existing output file as it was.
int Compile(int argc, char** argv)
{
    std::vector<unsigned char> source;
    if (!ReadHostFile(argv[2], source)) {
        std::fprintf(stderr, "flatc: %s: cannot read\n", argv[2]);
        return 1;
    }
    std::string text = platform::text::UTF8ToCP932(std::string(source.begin(), source.end()));
    // Options come in pairs from argv[4] on. Each becomes a directive line at the end of the text,
    // in the order given: "--truncate 8" appends "truncate 8". The newline in front keeps the
    // directive off the last source line when that has no line end of its own.
    for (int i = 4; i < argc; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc || (option != "--truncate" && option != "--trailing"))
            return Usage();
        text += "\n" + option.substr(2) + " " + argv[i + 1] + "\n";
    }
    std::vector<unsigned char> file;
    std::string error;
    if (!flatc::CompileFlat(text, file, error)) {
        // The text was compiled as Shift-JIS, so the message is turned back to UTF-8 for the
        // terminal.
        std::fprintf(stderr, "flatc: %s: %s\n", argv[2], platform::text::CP932ToUTF8(error).c_str());
        return 1;
    }
    if (!filesystem::WriteBufferToFile(file, platform::fs::FromNativePath(argv[3]))) {
        std::fprintf(stderr, "flatc: %s: cannot write\n", argv[3]);
        return 1;
    }
    return 0;
}

int Dump(int argc, char** argv)
{
    std::vector<unsigned char> file;
    if (!ReadHostFile(argv[2], file)) {
        std::fprintf(stderr, "flatc: %s: cannot read\n", argv[2]);
        return 1;
    }
    const std::string text = platform::text::CP932ToUTF8(flatc::DecompileFlat(file.data(), file.size()));
    // main lets only 3 or 4 arguments through, so past this branch argv[3] is there.
    if (argc == 3) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (!filesystem::WriteBufferToFile(std::vector<unsigned char>(text.begin(), text.end()),
                                       platform::fs::FromNativePath(argv[3]))) {
        std::fprintf(stderr, "flatc: %s: cannot write\n", argv[3]);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The count is tested before argv[1] is read, and it also covers the fixed arguments that
    // Compile and Dump use unchecked.
    if (argc >= 4 && std::string(argv[1]) == "compile")
        return Compile(argc, argv);
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "dump")
        return Dump(argc, argv);
    return Usage();
}
