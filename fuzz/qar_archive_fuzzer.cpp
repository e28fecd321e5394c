// Opens arbitrary bytes as a "QAR" archive file and reads every entry its
// index lists, by name and through the alias look-ups. Seeds: archives of
// every version and each damaged form, written by tools/qarpack.
// fuzz-runs: 6000
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/interfaces/memory.h"
#include "engine3d/foundation/qar_loader.h"
#include "platform/fs/native_path.h"

namespace {

const std::string& ArchivePath()
{
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qarfuzz-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        return std::string(made ? made : "/tmp") + "/Fuzz.red";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(ArchivePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    sealengine::CQARLoader loader;
    loader.LoadIndex(platform::fs::FromNativePath(ArchivePath()));
    std::vector<std::string> names;
    for (const auto& [key, entry] : loader.GetIndex()) {
        names.push_back(entry.name);
        names.push_back(entry.alias);
    }
    for (const std::string& name : names) {
        if (IMemory* bytes = loader.Load(name))
            bytes->Release();
        loader.IsAlias(name);
        loader.GetAliasTarget(name);
    }
    return 0;
}
