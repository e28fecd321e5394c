// Reads arbitrary bytes as a binary EX file, then walks what was read with the lookups.
// The first byte chooses the input form: odd bytes wrap the rest as the unpacked
// records of a well-framed file (so the record readers see most inputs), even
// bytes hand the rest over as a whole file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include <zlib.h>

#include "data/ex/analyse_ex.h"
#include "data/ex/ex_scramble.h"

namespace {

void PutInt(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

std::vector<unsigned char> Frame(const std::uint8_t* records, std::size_t size)
{
    // The record count comes first in the input, the records after it.
    std::uint32_t count = 0;
    if (size >= 4) {
        std::memcpy(&count, records, 4);
        records += 4;
        size -= 4;
    }
    uLongf packedSize = compressBound(static_cast<uLong>(size));
    std::vector<unsigned char> packed(packedSize);
    compress2(packed.data(), &packedSize, records, static_cast<uLong>(size), 1);
    packed.resize(packedSize);
    exfile::ScrambleEXBlock(packed.data(), packed.size());
    std::vector<unsigned char> file{'H', 'E', 'A', 'D'};
    PutInt(file, 12);
    file.insert(file.end(), {'E', 'X', 'T', 'F'});
    PutInt(file, 1);
    PutInt(file, count % 64);
    file.insert(file.end(), {'D', 'A', 'T', 'A'});
    PutInt(file, static_cast<std::uint32_t>(packed.size()));
    PutInt(file, static_cast<std::uint32_t>(size));
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

void Walk(const exfile::CDefineDataList& list)
{
    list.CheckDuplicates();
    std::vector<std::string> names;
    for (std::int32_t h = 1; h <= list.GetCount(); ++h) {
        const exfile::CDefineData* d = list.Get(h);
        if (!d)
            continue;
        const std::string name = d->GetName();
        list.FindHandle(name);
        if (d->type == exfile::kEXTable) {
            list.FindRowByIntKey(*d, d->rows.empty() ? 0 : 1);
            list.FindRowByStringKey(*d, name);
            for (const auto& format : d->formats)
                list.FindColumnByName(*d, format.GetName());
        } else if (d->type == exfile::kEXTree && d->tree) {
            list.GetTreeBranchNames(name, names);
            for (const auto& child : d->tree->children)
                list.GetTreeLeafNames(name + "." + child->GetName(), names);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::vector<unsigned char> file =
        data[0] & 1 ? Frame(data + 1, size - 1) : std::vector<unsigned char>(data + 1, data + size);
    exfile::CDefineDataList list;
    exfile::CAnalyseEX::Read(file.data(), file.size(), list);
    Walk(list);
    return 0;
}
