#pragma once
// What the tests that drive the SealEngine rows through the dispatcher share:
// the argument words, the row call, a scene over an archive written by the
// project's own writers, and the models such archives hold.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/component/script_library.h"
#include "base/thread/worker_thread.h"
#include "engine3d/core/app.h"
#include "engine3d/core/seal_engine_library.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/scene/instance_list.h"
#include "engine3d/scene/seal_model.h"
#include "platform/fs/native_path.h"
#include "render/surface_factory.h"
#include "tests/engine3d/render3d/fake_shaders.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/fake_view_device.h"
#include "tests/support/seal_engine_rig.h"
#include "tests/support/seal_error_capture.h"
#include "tests/support/test_support.h"
#include "tools/polc/pol_writer.h"
#include "tools/qarpack/qar_writer.h"

namespace sealengine::rowtest {

// What a result word holds until a row writes it.
constexpr std::intptr_t kUntouched = 0x5A5A;

inline std::intptr_t F(float value) { return FloatWord(value); }
inline float AsFloat(std::intptr_t word) { return std::bit_cast<float>(std::uint32_t(word)); }
// The word of a reference argument.
inline std::intptr_t Ref(float& slot) { return reinterpret_cast<std::intptr_t>(&slot); }
inline std::intptr_t Ref(std::int32_t& slot) { return reinterpret_cast<std::intptr_t>(&slot); }

// A row through the dispatcher, its arguments closed by a null word.
inline std::intptr_t CallRow(std::uint32_t number, std::vector<std::intptr_t> args)
{
    args.push_back(0);
    std::intptr_t result = kUntouched;
    EXPECT_TRUE(CallSealEngineFunction(number, args.data(), &result)) << number;
    return result;
}

inline std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The cube without its pictures: the rigs have no picture decoder.
inline std::vector<unsigned char> PlainCube()
{
    polfile::Model cube = polfile::Cube(5);
    cube.materials[0].textures.clear();
    for (auto& child : cube.materials[0].children)
        child.textures.clear();
    return polfile::Write(cube);
}

// One square floor 25.4 across at height 2.54, in a collision mesh.
inline std::vector<unsigned char> CollisionFloor()
{
    polfile::Model model = polfile::Floors(5, 1);
    model.materials[0].textures.clear();
    polfile::Object& o = model.slots[0].object;
    o.name = "collision";
    for (polfile::Vertex& v : o.vertices)
        v.x *= 100, v.z *= 100, v.y = 100;
    return polfile::Write(model);
}

// A chain of bones (ids 10, 11, ..., each the child of the one before, the
// first named rootName, the others "bone" and their place), one triangle
// bound to each; nothing to draw with.
inline std::vector<unsigned char> ChainModel(int bones, const std::string& rootName = "bone0")
{
    polfile::Model model;
    model.materials.emplace_back().name = "skin";
    polfile::Object& o = model.slots.emplace_back().object;
    o.name = "skin";
    o.uv1 = {0, 0};
    o.colours.emplace_back();
    o.alphas = {0xFF};
    o.corners = {0};
    for (int b = 0; b < bones; ++b) {
        for (int c = 0; c < 3; ++c)
            o.vertices.push_back({float(c == 1), float(b), float(c == 2), {{10 + b, 1.0f}}});
        polfile::Face& f = o.faces.emplace_back();
        for (int c = 0; c < 3; ++c)
            f.v[c] = 3 * b + c;
        polfile::Bone& bone = model.bones.emplace_back();
        bone.name = b == 0 ? rootName : "bone" + std::to_string(b);
        bone.id = 10 + b;
        bone.parent = b == 0 ? -1 : 10 + b - 1;
    }
    return polfile::Write(model);
}

// Enough of a device for scene views to be made and read back off screen.
// A fixture lists it before the rig, so that it outlives the scenes.
class OffscreenViews {
protected:
    void EquipViews(testsupport::SealEngineRig& rig)
    {
        rig.graphEngine.makeTexture = [this] { return &table_; };
        viewDevice_.Equip(rig.graphEngine);
        rig.surfaceFactory = factory_.Get();
    }

    RefPtr<ISurfaceFactory> factory_ = RefPtr<ISurfaceFactory>::Adopt(new surfacefactory::CSurfaceFactory);
    shadertest::FakeTexture table_;
    testsupport::FakeViewDevice viewDevice_;
};

// The archive written as the data folder's 3DData.red under tmp, the rig's
// main system pointed at that folder.
inline void InstallArchive(const qarpack::CArchiveWriter& writer, const testsupport::TempFolder& tmp,
                           testsupport::SealEngineRig& rig)
{
    std::vector<unsigned char> image;
    std::string error;
    EXPECT_TRUE(writer.Build(image, error)) << error;
    tmp.Write("base/Data/3DData.red", image);
    rig.mainSystem.folder = platform::fs::FromNativePath(tmp.Join("base"));
}

// One scene over an archive, with its objects made and loaded by rows, and
// a gate to hold the worker's loads back.
class SceneRows {
protected:
    // The rows that make and load objects.
    static constexpr std::uint32_t kNewInstance = 8, kLoadInstance = 10, kSetType = 14, kSetThreadLoading = 306;

    ~SceneRows()
    {
        gateOpen_ = true;
        if (p_ >= 0)
            List().ReleaseAll();
    }

    // Installs the archive and adds the scene (the first), loading on the
    // worker or at once.
    void Open(const qarpack::CArchiveWriter& writer, bool threadLoading)
    {
        InstallArchive(writer, tmp_, rig_.rig);
        p_ = rig_.App().AddPlugin();
        EXPECT_EQ(p_, 0);
        Call(kSetThreadLoading, {p_, threadLoading ? 1 : 0});
    }

    std::intptr_t Call(std::uint32_t number, std::vector<std::intptr_t> args)
    {
        return CallRow(number, std::move(args));
    }
    // A row whose last argument is a string.
    std::intptr_t Call(std::uint32_t number, std::vector<std::intptr_t> args, const std::string& text)
    {
        testsupport::FakeString word(text);
        args.push_back(word.Word());
        return Call(number, std::move(args));
    }
    CInstanceList& List() { return rig_.Scene(p_).instances; }
    CInstance& Object(int i) { return *List().Get(i); }
    // A new object of a kind: its number.
    int New(int kind)
    {
        const int i = int(Call(kNewInstance, {p_}));
        EXPECT_EQ(Call(kSetType, {p_, i, kind}), 1);
        return i;
    }
    // A new object of a kind with its resource loaded and every job run.
    int New(int kind, const std::string& name)
    {
        const int i = New(kind);
        EXPECT_EQ(Call(kLoadInstance, {p_, i}, name), 1) << name;
        Settle();
        return i;
    }
    // Every posted job has run; the worker's messages are shown.
    void Settle()
    {
        rig_.App().Worker().WaitIdle();
        FlushSealEngineErrors();
    }
    // Holds the worker until OpenGate, so that loads posted after it stay
    // pending.
    void CloseGate()
    {
        gateOpen_ = false;
        rig_.App().Worker().Post(new thread::CWorkerThread<SceneRows, void>(this, &SceneRows::HoldWorker));
    }
    void OpenGate()
    {
        gateOpen_ = true;
        Settle();
    }

    testsupport::TempFolder tmp_;
    std::atomic<bool> gateOpen_{true}; // read by the worker until the rig is gone
    testsupport::SealEngineTargetRig rig_;
    testsupport::SealErrorCapture errors_;
    int p_ = -1;

private:
    void HoldWorker()
    {
        while (!gateOpen_.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// The name of a case of thread loading, for parameterised suites.
inline std::string LoadingName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "OnTheWorker" : "AtOnce";
}

} // namespace sealengine::rowtest
