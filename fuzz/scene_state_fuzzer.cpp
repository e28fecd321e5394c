// Loads arbitrary scene state images into a scene whose resources come from a
// small archive (a cube model with two motions, a light parameter file), so
// that objects of a taken image reload by name. An image the scene takes must
// be written back as an image that loads again and is written the same.
// Seeds: the image tool's sample and its damaged copies.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "engine3d/core/seal_engine.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/foundation/resource_manager.h"
#include "engine3d/model/motion.h"
#include "engine3d/model/poly_data.h"
#include "platform/fs/native_path.h"
#include "platform/ui/message_box.h"
#include "tools/litpc/litp_writer.h"
#include "tools/motc/mot_writer.h"
#include "tools/polc/pol_writer.h"
#include "tools/qarpack/qar_writer.h"

namespace {

using namespace sealengine;

// The archive and its resource manager, made once for the process.
struct Resources {
    Resources()
    {
        platform::ui::SetMessageAnswerProvider(
            [](const platform::ui::MessageBoxRequest&) { return platform::ui::MessageAnswer::Ok; });
        SetSealEngineMainThread(std::this_thread::get_id());
        polfile::Model cube = polfile::Cube(5);
        cube.materials[0].textures.clear();
        for (auto& child : cube.materials[0].children)
            child.textures.clear();
        qarpack::CArchiveWriter writer;
        writer.AddBytes("Model\\Cube\\Cube.pol", polfile::Write(cube));
        writer.AddBytes("Model\\Cube\\walk.mot", motfile::Write(motfile::Swing(4)));
        writer.AddBytes("Model\\Cube\\run.mot", motfile::Write(motfile::Swing(6)));
        writer.AddBytes("Light\\sun.litp", litpfile::WriteBlock(std::vector<float>(41, 2.5f)));
        std::vector<unsigned char> image;
        std::string error;
        char pattern[] = "/tmp/scene_state_fuzzer.XXXXXX";
        if (!writer.Build(image, error) || !mkdtemp(pattern))
            std::abort();
        folder = pattern;
        std::filesystem::create_directories(folder / "base" / "Data");
        std::ofstream(folder / "base" / "Data" / "3DData.red", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        manager = std::make_unique<CResourceManager>();
        if (!manager->Open(platform::fs::FromNativePath((folder / "base").string())))
            std::abort();
    }
    ~Resources()
    {
        manager.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::unique_ptr<CResourceManager> manager;
};

Resources& Shared()
{
    static Resources resources;
    return resources;
}

// A scene without a worker: every reload runs at once.
struct Scene {
    Scene() { engine.Model().instances.SetResourceManager(Shared().manager.get()); }
    CSealEngine engine{nullptr, nullptr};
};

std::vector<unsigned char> Saved(const CSealEngine& engine)
{
    fileimage::CFileImageMaker image;
    if (!engine.SaveState(image))
        __builtin_trap();
    return image.GetBuffer();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Scene scene;
    fileimage::CFileImageAnalyser image(data, size);
    const bool loaded = scene.engine.LoadState(image);
    FlushSealEngineErrors();
    if (!loaded)
        return 0;
    const std::vector<unsigned char> first = Saved(scene.engine);
    Scene again;
    fileimage::CFileImageAnalyser reader(first.data(), first.size());
    if (!again.engine.LoadState(reader) || !reader.AtEnd() || Saved(again.engine) != first)
        __builtin_trap();
    return 0;
}
