#pragma once
#include <cstddef>
#include <cstdint>

#include "data/ex/define_data_list.h"

namespace exfile {

// Turns the bytes of a whole binary EX file into definitions of a list. The
// caller clears the list first; a failed read leaves the definitions made so far.
class CAnalyseEX {
public:
    static bool Read(const void* bytes, std::size_t size, CDefineDataList& list);

    // Largest unpacked data block accepted, checked before it is allocated.
    static constexpr std::int32_t kMaxUnpackedSize = 512 * 1024 * 1024;
};

} // namespace exfile
