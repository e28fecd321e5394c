// Parses arbitrary texts as property definitions and applies them to a few
// meshes; nothing may crash, and a failed parse applies nothing.
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine3d/foundation/error_report.h"
#include "engine3d/model/prp_data.h"
#include "engine3d/model/prp_mesh_settings.h"
#include "platform/ui/message_box.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace sealengine;
    const char* text = reinterpret_cast<const char*>(data);
    // Messages show at once into a box that answers itself, so none pile up.
    static const bool quiet = [] {
        platform::ui::SetMessageAnswerProvider(
            [](const platform::ui::MessageBoxRequest&) { return platform::ui::MessageAnswer::Ok; });
        SetSealEngineMainThread(std::this_thread::get_id());
        return true;
    }();
    (void)quiet;
    CPRPData prp;
    const bool parsed = prp.Parse(text, size);

    std::vector<CPRPMeshSettings> settings(3);
    const std::vector<PRPMeshTarget> targets = {{"body", &settings[0]}, {"leftarm", &settings[1]}, {"", &settings[2]}};
    ApplyPRPProperties(text, size, targets);
    if (!parsed) {
        for (const CPRPMeshSettings& mesh : settings) {
            if (!(mesh == CPRPMeshSettings()))
                __builtin_trap();
        }
    }
    return 0;
}
