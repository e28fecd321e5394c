#pragma once
// Shader managers over archives of the engine's own GLSL, packed by the
// project's archive writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/render3d/shader_manager.h"
#include "platform/fs/native_path.h"
#include "tests/support/build_paths.h"
#include "tests/support/test_support.h"
#include "tools/slkpack/slk_writer.h"

namespace shaderarchive {

// The text of one of the engine's GLSL files, its includes given as the
// archive writer gives them.
inline std::string Glsl(const std::string& name)
{
    std::string text, error;
    EXPECT_TRUE(slkpack::ReadShaderSource(testsupport::SourceDir() + "/engine3d/render3d/glsl/" + name, text, error))
        << error;
    return text;
}

inline std::vector<slkpack::Entry> MaterialEntries()
{
    return slkpack::MaterialShaderEntries(Glsl("material_vs.glsl"), Glsl("material_ps.glsl"));
}
// Two sources under their ids and, for each key, a variant of each stage
// over its source with the key's header (the pixel stage's key has bit 2 set).
inline std::vector<slkpack::Entry> KeyedEntries(std::int32_t vsId, const std::string& vs, std::int32_t psId,
                                                const std::string& ps, const std::vector<std::uint32_t>& keys,
                                                const std::function<std::string(std::uint32_t)>& header)
{
    std::vector<slkpack::Entry> entries = {{vsId, {vs.begin(), vs.end()}}, {psId, {ps.begin(), ps.end()}}};
    for (const std::uint32_t key : keys) {
        entries.push_back({static_cast<std::int32_t>(key), slkpack::VariantRecord(0, vsId, header(key)), true, true});
        entries.push_back(
            {static_cast<std::int32_t>(key | 4), slkpack::VariantRecord(1, psId, header(key)), true, true});
    }
    return entries;
}

// The material sources and the variants of the given keys alone.
inline std::vector<slkpack::Entry> MaterialEntries(const std::vector<std::uint32_t>& keys)
{
    const std::string vs = Glsl("material_vs.glsl"), ps = Glsl("material_ps.glsl");
    EXPECT_FALSE(vs.empty() || ps.empty());
    return KeyedEntries(slkpack::kMaterialVertexSource, vs, slkpack::kMaterialPixelSource, ps, keys,
                        sealengine::CShaderManager::BuildHeaderFromKey);
}

// One-letter sources and the variants of the given keys: enough for shaders
// that are recording fakes.
inline std::vector<slkpack::Entry> StubEntries(const std::vector<std::uint32_t>& keys)
{
    return KeyedEntries(-1, "v", -2, "p", keys, [](std::uint32_t) { return std::string("h"); });
}

inline std::vector<slkpack::Entry> ShadowEntries()
{
    return slkpack::ShadowShaderEntries(Glsl("shadow_caster_vs.glsl"), Glsl("shadow_ps.glsl"), Glsl("blur_ps.glsl"));
}
// Depth of field and SSAO.
inline std::vector<slkpack::Entry> PostEffectEntries()
{
    return slkpack::PostEffectEntries(Glsl("dof_ps.glsl"), Glsl("ssao_ps.glsl"));
}

inline std::vector<slkpack::Entry> Joined(std::initializer_list<std::vector<slkpack::Entry>> groups)
{
    std::vector<slkpack::Entry> all;
    for (const auto& group : groups)
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

// A manager over the entries, written as folder/Data/Shader.slk under tmp;
// the caller loads the archive.
// The same over an archive already written.
inline std::unique_ptr<sealengine::CShaderManager> Manager(IGraphEngine* engine, const testsupport::TempFolder& tmp,
                                                           const std::string& folder,
                                                           const std::vector<unsigned char>& archive)
{
    tmp.Write(folder + "/Data/Shader.slk", archive);
    return std::make_unique<sealengine::CShaderManager>(engine, false, platform::fs::FromNativePath(tmp.Join(folder)));
}
inline std::unique_ptr<sealengine::CShaderManager> Manager(IGraphEngine* engine, const testsupport::TempFolder& tmp,
                                                           const std::string& folder,
                                                           const std::vector<slkpack::Entry>& entries)
{
    return Manager(engine, tmp, folder, slkpack::WriteArchive(entries));
}

// The shaders a game ships: the material variants, the shadow map's and the
// post effects'. Packed once for the program: packing the thousands of
// variants takes seconds in the instrumented build.
inline const std::vector<unsigned char>& GameArchive()
{
    static const std::vector<unsigned char> archive =
        slkpack::WriteArchive(Joined({MaterialEntries(), ShadowEntries(), PostEffectEntries()}));
    return archive;
}

} // namespace shaderarchive
