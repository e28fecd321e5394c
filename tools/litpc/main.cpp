// litpc: light-parameter files (one "LITP" block), to make and damage fixtures.
//   litpc pack <text> <litp>               "<position> <value>" lines -> block
//   litpc dump <litp>                      the 41 values as the engine reads them, as text
//   litpc defaults <litp>                  the block of a new list (the defaults)
//   litpc damage <kind> <litp> <out>       a damaged copy: bad-tag, bad-version, short
#include <cstdio>
#include <string>
#include <vector>

#include "base/filesystem/file_ops.h"
#include "engine3d/model/light_param_list.h"
#include "platform/fs/native_path.h"
#include "tools/litpc/litp_writer.h"

namespace {

// Command-line paths are in the platform's native form and are converted before the file layer
// sees them; WriteHostFile does the same.
bool ReadHostFile(const char* path, std::vector<unsigned char>& bytes)
{
    return filesystem::ReadFileToBuffer(platform::fs::FromNativePath(path), bytes);
}

bool WriteHostFile(const char* path, const std::vector<unsigned char>& bytes)
{
    return filesystem::WriteBufferToFile(bytes, platform::fs::FromNativePath(path));
}

// Returns the exit code 1, so a command can report and leave in one statement.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "litpc: %s\n", message.c_str());
    return 1;
}

// Why the engine's reader refused the block, for the message.
std::string Diagnose(const std::vector<unsigned char>& block)
{
    // The checks follow the block's layout from front to back, each size test guarding the bytes
    // read after it.
    if (block.size() < 4 || std::string(block.begin(), block.begin() + 4) != "LITP")
        return "no \"LITP\" tag";
    if (block.size() < 8)
        return "the version is cut off";
    // Compared byte by byte, so the result does not depend on the machine's byte order.
    if (block[4] != 0 || block[5] != 0 || block[6] != 0 || block[7] != 0)
        return "a version other than 0";
    // Reached by elimination: tag and version are good, so the values must have run out. An
    // 88-byte block gives (88 - 8) / 4 = 20; a partly present value is not counted.
    return "the block ends after " + std::to_string((block.size() - 8) / 4) + " of 41 values";
}

int Dump(const char* path)
{
    std::vector<unsigned char> block;
    if (!ReadHostFile(path, block))
        return Fail(std::string("cannot read ") + path);
    sealengine::CLightParamList list;
    fileimage::CFileImageAnalyser image(block.data(), block.size());
    // Diagnose runs only after a refusal, since its last answer assumes that the block is bad.
    if (!list.Load(image))
        return Fail(std::string(path) + ": " + Diagnose(block));
    std::fputs(litpfile::FormatText(list.Values()).c_str(), stdout);
    // Extra bytes do not fail the dump. The note starts with '#', so ParseText skips it and the
    // output can be packed again.
    if (image.GetRemaining() != 0)
        std::printf("# %zu bytes after the block\n", image.GetRemaining());
    return 0;
}

int Pack(const char* textPath, const char* out)
{
    std::vector<unsigned char> bytes;
    if (!ReadHostFile(textPath, bytes))
        return Fail(std::string("cannot read ") + textPath);
    std::vector<float> values;
    std::string error;
    // A successful parse has set each position, so WriteBlock below gets a full list.
    if (!litpfile::ParseText(std::string(bytes.begin(), bytes.end()), values, error))
        return Fail(std::string(textPath) + ": " + error);
    return WriteHostFile(out, litpfile::WriteBlock(values)) ? 0 : Fail(std::string("cannot write ") + out);
}

int Defaults(const char* out)
{
    // A freshly constructed list supplies the defaults; no input file is involved.
    sealengine::CLightParamList list;
    return WriteHostFile(out, litpfile::WriteBlock(list.Values())) ? 0 : Fail(std::string("cannot write ") + out);
}

int Damage(const char* kind, const char* in, const char* out)
{
    std::vector<unsigned char> block, damaged;
    if (!ReadHostFile(in, block))
        return Fail(std::string("cannot read ") + in);
    // An unknown kind and a block too short for the damage both come back as false, so one message
    // covers both. The input's tag and version are not checked.
    if (!litpfile::Damage(kind, block, damaged))
        return Fail(std::string("cannot damage ") + in + " as " + kind);
    // The input was read completely before this, so out may name the same file.
    return WriteHostFile(out, damaged) ? 0 : Fail(std::string("cannot write ") + out);
}

int Usage()
{
    std::fputs("usage: litpc pack <text> <litp> | dump <litp> | defaults <litp> | damage <kind> <litp> <out>\n"
               "       kinds: bad-tag, bad-version, short\n",
               stderr);
    // Wrong usage exits with 2, while a command that fails exits with 1.
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    // Each command tests the exact argument count before it touches its arguments; a wrong count
    // falls through to Usage.
    if (command == "pack" && argc == 4)
        return Pack(argv[2], argv[3]);
    if (command == "dump" && argc == 3)
        return Dump(argv[2]);
    if (command == "defaults" && argc == 3)
        return Defaults(argv[2]);
    if (command == "damage" && argc == 5)
        return Damage(argv[2], argv[3], argv[4]);
    return Usage();
}
