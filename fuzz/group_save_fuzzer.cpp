// Parses arbitrary group-save payloads: every count, size and offset is checked
// before use, so no input crashes the reader or makes it allocate without bound.
#include <cstddef>
#include <cstdint>

#include "platform/ui/message_box.h"
#include "vm/save/global_loader.h"
#include "vm/save/memory_file.h"
#include "vm/save/memory_file_compress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        platform::ui::SetMessageAnswerProvider(
            [](const platform::ui::MessageBoxRequest&) { return platform::ui::MessageAnswer::Ok; });
        return true;
    }();
    (void)quiet;
    static kelp3vm::CMemoryFileCompress compress;
    if (size > (1u << 20))
        return 0;
    kelp3vm::CReadFile in;
    in.SetData(data, static_cast<int>(size));
    kelp3vm::CGlobalLoader loader(compress);
    loader.ReadPayload("k", "fuzz", in);
    return 0;
}
