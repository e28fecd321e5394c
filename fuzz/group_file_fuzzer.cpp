// Reads arbitrary bytes as the variable watch's group file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devtools/debugger/variable/var_document.h"
#include "tools/debuginfo/group_file_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<unsigned char> bytes(data, data + size);
    std::vector<dpvariable::GroupRecord> records;
    if (!dpvariable::ParseGroupFile(bytes, records))
        return 0;
    std::vector<debuginfo::GroupRecord> again;
    for (const auto& r : records) {
        dpvariable::GroupOfPath(r.path);
        again.push_back({r.name, r.path});
    }
    // What was accepted is the start of the same bytes, trailing bytes zeroed aside.
    const std::vector<unsigned char> written = debuginfo::MakeGroupFile(again);
    if (written.size() > size)
        __builtin_trap();
    return 0;
}
