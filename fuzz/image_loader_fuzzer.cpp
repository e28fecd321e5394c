// Loads arbitrary bytes as a script image. An odd first byte treats the rest
// as an image body and packs it first, so that the chunk readers are reached.
#include <zlib.h>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ui/message_box.h"
#include "vm/image/debug_file.h"
#include "vm/image/jab_file.h"

namespace {

std::vector<unsigned char> PackBody(const std::uint8_t* body, std::size_t size)
{
    uLongf packed = compressBound(static_cast<uLong>(size));
    std::vector<unsigned char> image(16 + packed);
    if (compress(image.data() + 16, &packed, body, static_cast<uLong>(size)) != Z_OK)
        return {};
    image.resize(16 + packed);
    const std::uint32_t fields[] = {0, static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(packed)};
    image[0] = 'Q';
    image[1] = 'I';
    image[2] = '2';
    image[3] = 0;
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < 4; ++i)
            image[4 + 4 * f + i] = static_cast<unsigned char>(fields[f] >> (8 * i));
    return image;
}

} // namespace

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
        image = PackBody(data + 1, size - 1);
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
