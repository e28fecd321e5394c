// Feeds arbitrary bytes to the ".mot" motion reader; a motion it takes must
// hold a frame count of 0 or more, exactly that many keys in every track, and
// read the same again. The bytes after the motion are its material-track
// text: the motion data then loads both (failing only on parent links that
// loop) and samples and blends at any time, NaN and huge ones included.
// Input the reader refuses goes to the text parser alone.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "engine3d/foundation/error_report.h"
#include "engine3d/model/mot_data.h"
#include "engine3d/model/motion.h"
#include "platform/ui/message_box.h"

namespace {

// Where the motion's own bytes end: the header, then per track its name,
// NUL, id, parent id and frames.
std::size_t MotionBytes(const sealengine::CMOTData& motion)
{
    std::size_t used = 16;
    for (const sealengine::MOTTrack& track : motion.tracks)
        used += track.name.size() + 1 + 8 + track.keys.size() * sealengine::CMOTData::kFrameRecordBytes;
    return used;
}

struct Held {
    sealengine::CMotionData* data = new sealengine::CMotionData;
    ~Held() { data->Release(); }
};

void CheckMotion(const std::uint8_t* data, std::size_t size, std::size_t used)
{
    const char* text = reinterpret_cast<const char*>(data) + used;
    Held held;
    sealengine::CMotionData& motion = *held.data;
    // Only parent links that loop refuse an image the reader took.
    if (!motion.LoadMOT(data, used, text, size - used)) {
        if (motion.ResolveParents())
            __builtin_trap();
        return;
    }
    for (const sealengine::CMotionBoneTrack& track : motion.tracks) {
        if (track.keys.size() != static_cast<std::size_t>(motion.frameCount) || track.parentTrack < -1 ||
            track.parentTrack >= motion.GetTrackCount())
            __builtin_trap();
    }
    const float times[] = {-3.0f, 0.0f, 0.5f, 12.25f, 1e30f, std::numeric_limits<float>::quiet_NaN()};
    std::vector<sealengine::CSQT> pose;
    std::vector<math::Matrix4> matrices;
    for (float t : times) {
        motion.SampleFrame(pose, t);
        if (pose.size() != motion.tracks.size())
            __builtin_trap();
        BlendMotions(matrices, t, motion, motion, 1.5f, 0.5f);
        if (matrices.size() != motion.tracks.size())
            __builtin_trap();
        motion.GetObjectMulDiffuse(t);
        motion.GetObjectAddAmbient(t);
    }
    for (const auto& [mesh, keys] : motion.meshTextureAnime)
        sealengine::GetFrameIndexAt(keys, 7.5f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Messages show at once into a box that answers itself, so none pile up.
    static const bool quiet = [] {
        platform::ui::SetMessageAnswerProvider(
            [](const platform::ui::MessageBoxRequest&) { return platform::ui::MessageAnswer::Ok; });
        sealengine::SetSealEngineMainThread(std::this_thread::get_id());
        return true;
    }();
    (void)quiet;
    sealengine::CMOTData motion;
    motion.unitScale = 0.0254f;
    if (!motion.Read(data, size)) {
        Held held;
        held.data->ParseMPR(reinterpret_cast<const char*>(data), size);
        return 0;
    }
    if (motion.version != 0 || motion.frameCount < 0)
        __builtin_trap();
    for (const sealengine::MOTTrack& track : motion.tracks) {
        if (track.keys.size() != static_cast<std::size_t>(motion.frameCount))
            __builtin_trap();
    }
    sealengine::CMOTData again;
    again.unitScale = 0.0254f;
    if (!again.Read(data, size) || again.tracks.size() != motion.tracks.size())
        __builtin_trap();
    const std::size_t used = MotionBytes(motion);
    if (used > size)
        __builtin_trap();
    CheckMotion(data, size, used);
    return 0;
}
