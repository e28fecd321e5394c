// Loads arbitrary bytes as a script image. An odd first byte treats the rest
// as an image body and packs it first, so that the chunk readers are reached.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ui/message_box.h"
#include "tools/qinasm/image_writer.h"
#include "vm/image/debug_file.h"
#include "vm/image/jab_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        platform::ui::SetMessageAnswerProvider(
            [](const platform::ui::MessageBoxRequest&) { return platform::ui::MessageAnswer::Ok; });
        return true;
    }();
    (void)quiet;

    std::vector<unsigned char> image;
    if (size > 0 && (data[0] & 1))
        image = qinasm::PackImage(std::vector<unsigned char>(data + 1, data + size));
    else
        image.assign(data, data + size);

    kelp3vm::CJabFile jab;
    if (jab.Load(image.data(), image.size(), "fuzz.jab")) {
        // Touch every lookup over the whole loaded tables.
        for (int i = -1; i <= jab.GetFunctionCount(); ++i)
            jab.GetFunction(i);
        for (int i = -1; i <= jab.GetLayoutCount(); ++i)
            if (const kelp3vm::LayoutEntry* e = jab.GetLayout(i))
                e->GetVariables();
        for (int i = -1; i <= jab.GetMessageCount(); ++i)
            jab.GetMessage(i);
        jab.FindFunctionAt(jab.GetCodeSize() / 2);
    }
    kelp3vm::CDebugFile debug;
    debug.LoadHeader(data, size);
    return 0;
}
