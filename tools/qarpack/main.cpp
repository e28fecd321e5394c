// qarpack: "QAR" archives of the 3D engine, to make fixtures and look inside.
//   qarpack pack <folder> <out.qar> [--version 0|1|2] [--store] [--alias NAME=TARGET]... [--damage KIND]
//       every file below the folder, packed as "ZLB" blocks (stored with --store);
//       aliases (version 2) come after the files; KIND as ParseDamage names it
//   qarpack list <archive.qar>             one line per entry in the reader's order:
//       name, type, bytes read (or "unreadable"), "-> target" for an alias
//   qarpack unpack <archive.qar> <folder>  every entry (aliases followed) into a file below the folder
// list and unpack go through the engine's own reader and exit with 1 when an entry cannot be read.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/interfaces/memory.h"
#include "engine3d/foundation/qar_loader.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "tools/qarpack/qar_writer.h"
#include "tools/qvkpack/qvk_writer.h"

namespace {

int Usage()
{
    std::fputs("usage: qarpack pack <folder> <out.qar> [--version 0|1|2] [--store] [--alias NAME=TARGET]...\n"
               "                    [--damage long-magic|version-3|cut-index|offset-at-end|bad-zlb|reserved|type-3]\n"
               "       qarpack list <archive.qar>\n"
               "       qarpack unpack <archive.qar> <folder>\n",
               stderr);
    return 2;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "qarpack: %s\n", message.c_str());
    return 1;
}

int Pack(int argc, char** argv)
{
    qarpack::CArchiveWriter writer;
    std::uint32_t type = 0;
    std::vector<std::pair<std::string, std::string>> aliases;
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--store") {
            type = 1;
        } else if (option == "--version" && i + 1 < argc && std::string(argv[i + 1]).size() == 1 &&
                   argv[i + 1][0] >= '0' && argv[i + 1][0] <= '2') {
            writer.SetVersion(static_cast<std::uint32_t>(argv[++i][0] - '0'));
        } else if (option == "--alias" && i + 1 < argc) {
            const std::string pair = platform::text::UTF8ToCP932(argv[++i]);
            const std::size_t equals = pair.find('=');
            if (equals == std::string::npos)
                return Usage();
            aliases.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        } else if (option == "--damage" && i + 1 < argc) {
            qarpack::Damage damage;
            if (!qarpack::ParseDamage(argv[++i], damage))
                return Usage();
            writer.SetDamage(damage);
        } else {
            return Usage();
        }
    }
    std::string error;
    if (!qarpack::AddFolder(writer, argv[2], type, error))
        return Fail(error);
    for (const auto& [name, target] : aliases)
        writer.AddAlias(name, target);
    return writer.Write(argv[3], error) ? 0 : Fail(error);
}

bool Open(sealengine::CQARLoader& loader, const std::string& hostPath)
{
    const std::string gamePath = platform::fs::FromNativePath(std::filesystem::absolute(hostPath).string());
    if (loader.LoadIndex(gamePath))
        return true;
    std::fprintf(stderr, "qarpack: cannot read the index of %s\n", hostPath.c_str());
    return false;
}

int List(const std::string& input)
{
    sealengine::CQARLoader loader;
    if (!Open(loader, input))
        return 1;
    int status = 0;
    for (const auto& [key, entry] : loader.GetIndex()) {
        IMemory* bytes = loader.Load(key);
        std::printf("%s\t%u\t", platform::text::CP932ToUTF8(entry.name).c_str(), entry.type);
        if (bytes)
            std::printf("%d", bytes->GetSize());
        else
            std::printf("unreadable");
        if (!entry.alias.empty())
            std::printf("\t-> %s", platform::text::CP932ToUTF8(entry.alias).c_str());
        std::printf("\n");
        if (bytes)
            bytes->Release();
        else
            status = 1;
    }
    return status;
}

int Unpack(const std::string& input, const std::string& folder)
{
    sealengine::CQARLoader loader;
    if (!Open(loader, input))
        return 1;
    int status = 0;
    for (const auto& [key, entry] : loader.GetIndex()) {
        std::string relative;
        // Names come from the archive: none may climb out of the target folder.
        if (!qvkpack::ToSafeHostPath(entry.name, relative)) {
            std::fprintf(stderr, "qarpack: skipping unsafe entry name %s\n",
                         platform::text::CP932ToUTF8(entry.name).c_str());
            status = 1;
            continue;
        }
        IMemory* bytes = loader.Load(key);
        if (!bytes) {
            std::fprintf(stderr, "qarpack: cannot read %s\n", platform::text::CP932ToUTF8(entry.name).c_str());
            status = 1;
            continue;
        }
        const std::filesystem::path target = std::filesystem::path(folder) / relative;
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (bytes->GetSize() > 0)
            out.write(reinterpret_cast<const char*>(bytes->GetData()), bytes->GetSize());
        out.close();
        bytes->Release();
        if (!out) {
            std::fprintf(stderr, "qarpack: cannot write %s\n", target.string().c_str());
            status = 1;
        }
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "pack" && argc >= 4)
        return Pack(argc, argv);
    if (command == "list" && argc == 3)
        return List(argv[2]);
    if (command == "unpack" && argc == 4)
        return Unpack(argv[2], argv[3]);
    return Usage();
}
