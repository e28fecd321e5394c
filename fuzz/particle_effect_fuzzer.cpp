// Loads arbitrary bytes as a particle-effect file and saves what was read:
// nothing may crash; a definition read whole is written, and its text reads
// back to the same text.
// fuzz-runs: 10000
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

#include "engine3d/foundation/error_report.h"
#include "engine3d/model/particle_effect.h"
#include "platform/fs/native_path.h"
#include "platform/ui/message_box.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace sealengine;
    // Messages show at once into a box that answers itself, so none pile up.
    static const std::string native = "/tmp/particle_effect_fuzzer_" + std::to_string(getpid()) + ".3de";
    static const std::string path = [] {
        platform::ui::SetMessageAnswerProvider(
            [](const platform::ui::MessageBoxRequest&) { return platform::ui::MessageAnswer::Ok; });
        SetSealEngineMainThread(std::this_thread::get_id());
        std::atexit([] { std::remove(native.c_str()); });
        return platform::fs::FromNativePath(native);
    }();
    auto* effect = new CParticleEffect("", path);
    const bool loaded = effect->Load(data, static_cast<int>(size));
    std::string text;
    const bool written = CParticleEffect::MakeText(*effect, text);
    if (written != CParticleEffect::Save(*effect))
        __builtin_trap();
    if (loaded && written) {
        // The written text is read again and written the same.
        std::string again;
        if (!effect->Load(text.data(), static_cast<int>(text.size())) || !CParticleEffect::MakeText(*effect, again) ||
            again != text)
            __builtin_trap();
    }
    effect->ReleaseReference();
    return 0;
}
