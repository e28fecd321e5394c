// Loads arbitrary script images and runs them for a bounded number of
// instructions: no input may crash the loader or the machine. An odd first
// byte treats the rest as an image body and packs it, so mutations reach the
// code and the tables instead of the compressed stream.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ui/message_box.h"
#include "tools/qinasm/image_writer.h"
#include "vm/jaffa_vm.h"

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

    auto* vm = new kelp3vm::CJaffaVM(nullptr);
    vm->SetStepLimit(20000);
    if (vm->InitFromImage(image.data(), image.size()))
        vm->RunSteps(20000);
    vm->Release();
    return 0;
}
