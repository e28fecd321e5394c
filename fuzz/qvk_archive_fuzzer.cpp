// Opens arbitrary bytes as an archive file and reads every entry it lists.
// The first byte picks the form: even, the rest is the archive file itself;
// odd, the rest is an entry table (a count word, then records) that the
// fuzzer packs into a well-formed header, so record parsing is reached.
// fuzz-runs: 6000
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/bytes/byte_order.h"
#include "base/filesystem/base_folder.h"
#include "data/qvk/qvk_file.h"
#include "platform/fs/native_path.h"
#include "tools/qvkpack/qvk_writer.h"

namespace {

const std::string& Folder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvkfuzz-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        filesystem::SetBaseFolder(platform::fs::FromNativePath(made ? made : "/tmp"));
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

std::vector<unsigned char> WrapTable(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t count = 0;
    if (size >= 4) {
        count = bytes::LoadU32(data);
        data += 4;
        size -= 4;
    }
    // Entry data for records to point into.
    return qvkpack::BuildArchiveImage(1, std::vector<unsigned char>(data, data + size),
                                      static_cast<std::int32_t>(count % 64), std::vector<unsigned char>(256, 0x5A));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::vector<unsigned char> image;
    if (data[0] & 1)
        image = WrapTable(data + 1, size - 1);
    else
        image.assign(data + 1, data + size);
    {
        std::ofstream out(Folder() + "/Fuzz.qvk", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }

    auto* archive = new qvkfactory::CQVKFile;
    archive->OpenByName("Fuzz");
    for (int i = 0; i < archive->GetNumofFile(); ++i) {
        const std::string name = archive->GetFileName(i);
        if (IMemory* bytes = archive->Load(name.c_str()))
            bytes->Release();
        archive->Exist(name.c_str());
    }
    archive->FindFiles("a");
    archive->FindFilesByPrefix("\\");
    archive->FindFilesBySuffix("");
    for (int i = -1; i <= archive->GetNumofFound(); ++i)
        archive->GetFoundName(i);
    archive->Release();
    return 0;
}
