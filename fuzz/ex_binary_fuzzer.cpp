// Reads arbitrary bytes as a binary EX file, then walks what was read with the lookups.
// The first byte chooses the input form: odd bytes wrap the rest as the unpacked
// records of a well-framed file (so the record readers see most inputs), even
// bytes hand the rest over as a whole file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/bytes/byte_order.h"
#include "data/ex/analyse_ex.h"
#include "tools/exc/ex_binary_writer.h"

namespace {

std::vector<unsigned char> Frame(const std::uint8_t* records, std::size_t size)
{
    // The record count comes first in the input, the records after it.
    std::uint32_t count = 0;
    if (size >= 4) {
        count = bytes::LoadU32(records);
        records += 4;
        size -= 4;
    }
    return exc::PackEXFile(std::vector<unsigned char>(records, records + size), static_cast<std::int32_t>(count % 64));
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
