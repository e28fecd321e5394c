// polc: ".pol" model files, to make fixtures and look into models.
//   polc compile <text> <pol>                model text -> file (version from its "pol" line)
//   polc dump <pol>                          the file as model text, once the engine's reader takes it
//   polc cube <version> <pol>                a cube bound to one bone
//   polc floors <version> <count> <pol>      flat floors stacked 2.5 apart
//   polc broken <kind> <version> <pol>       a broken cube (kinds below)
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/filesystem/file_ops.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/model/pol_data.h"
#include "platform/fs/native_path.h"
#include "tools/common/text_numbers.h"
#include "tools/polc/pol_writer.h"

namespace {

bool ReadHostFile(const char* path, std::vector<unsigned char>& bytes)
{
    return filesystem::ReadFileToBuffer(platform::fs::FromNativePath(path), bytes);
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "polc: %s\n", message.c_str());
    return 1;
}

int Save(const char* path, const std::vector<unsigned char>& bytes)
{
    return filesystem::WriteBufferToFile(bytes, platform::fs::FromNativePath(path))
        ? 0
        : Fail(std::string("cannot write ") + path);
}

bool ParseVersion(const char* text, std::int32_t& version) { return textnumbers::ToIntWithin(text, 0, 5, version); }

int Compile(const char* textPath, const char* out)
{
    std::vector<unsigned char> bytes;
    if (!ReadHostFile(textPath, bytes))
        return Fail(std::string("cannot read ") + textPath);
    polfile::Model model;
    std::string error;
    if (!polfile::ParseText(std::string(bytes.begin(), bytes.end()), model, error))
        return Fail(std::string(textPath) + ": " + error);
    return Save(out, polfile::Write(model));
}

int Dump(const char* path)
{
    std::vector<unsigned char> bytes;
    if (!ReadHostFile(path, bytes))
        return Fail(std::string("cannot read ") + path);
    polfile::Model model;
    std::string error;
    const bool decoded = polfile::Decode(bytes, model, error);
    // The reader's one message (an unbound vertex) is shown at once, not queued.
    sealengine::SetSealEngineMainThread(std::this_thread::get_id());
    sealengine::CPOLData data;
    if (!data.Load(bytes.data(), bytes.size()))
        return Fail(std::string(path) + ": the model reader refuses it" + (decoded ? "" : " (" + error + ")"));
    if (!decoded)
        return Fail(std::string(path) + ": " + error);
    std::fputs(polfile::FormatText(model).c_str(), stdout);
    return 0;
}

int Usage()
{
    std::string kinds;
    for (const std::string& kind : polfile::BrokenKinds())
        kinds += (kinds.empty() ? "" : ", ") + kind;
    std::fprintf(stderr,
                 "usage: polc compile <text> <pol> | dump <pol> | cube <version> <pol> |\n"
                 "       floors <version> <count> <pol> | broken <kind> <version> <pol>\n"
                 "       versions 0 to 5; kinds: %s\n",
                 kinds.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    std::int32_t version = 0;
    if (command == "compile" && argc == 4)
        return Compile(argv[2], argv[3]);
    if (command == "dump" && argc == 3)
        return Dump(argv[2]);
    if (command == "cube" && argc == 4 && ParseVersion(argv[2], version))
        return Save(argv[3], polfile::Write(polfile::Cube(version)));
    if (command == "floors" && argc == 5 && ParseVersion(argv[2], version)) {
        std::int32_t count = 0;
        if (!textnumbers::ToIntWithin(argv[3], 1, 1000, count))
            return Fail("a floor count of 1 to 1000");
        return Save(argv[4], polfile::Write(polfile::Floors(version, count)));
    }
    if (command == "broken" && argc == 5 && ParseVersion(argv[3], version)) {
        std::vector<unsigned char> bytes;
        if (!polfile::Broken(argv[2], version, bytes))
            return Fail(std::string("no broken kind \"") + argv[2] + "\" for version " + argv[3]);
        return Save(argv[4], bytes);
    }
    return Usage();
}
