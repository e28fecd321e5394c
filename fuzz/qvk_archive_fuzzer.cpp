// Opens arbitrary bytes as an archive file and reads every entry it lists.
// The first byte picks the form: even, the rest is the archive file itself;
// odd, the rest is an entry table (a count word, then records) that the
// fuzzer packs into a well-formed header, so record parsing is reached.
// fuzz-runs: 6000
#include <stdlib.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/filesystem/base_folder.h"
#include "data/qvk/qvk_file.h"
#include "platform/fs/native_path.h"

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

void PutWord(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

std::vector<unsigned char> WrapTable(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t count = 0;
    if (size >= 4) {
        std::memcpy(&count, data, 4);
        data += 4;
        size -= 4;
    }
    uLongf packedSize = compressBound(static_cast<uLong>(size));
    std::vector<unsigned char> packed(packedSize);
    const unsigned char none = 0;
    compress(packed.data(), &packedSize, size ? data : &none, static_cast<uLong>(size));
    packed.resize(packedSize);

    std::vector<unsigned char> image(8, 0);
    image.insert(image.end(), {'T', 'o', 'b', 'i', 'A', 'r', 'c', 'h'});
    PutWord(image, 2);
    PutWord(image, 1);
    PutWord(image, static_cast<std::uint32_t>(44 + packed.size()));
    PutWord(image, 0);
    PutWord(image, static_cast<std::uint32_t>(16 + packed.size()));
    PutWord(image, static_cast<std::uint32_t>(size));
    PutWord(image, count % 64);
    image.insert(image.end(), packed.begin(), packed.end());
    image.insert(image.end(), 256, 0x5A); // entry data for records to point into
    return image;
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
