#include <cstdio>
#include <fstream>
#include <string>

#include "tools/slkpack/slk_writer.h"

// slkpack VERTEX.glsl PIXEL.glsl ARCHIVE.slk [REGISTRATION.cpp [BICUBIC.glsl]]
// Packs the sprite shader set into an "SLK" archive and, when asked, into C++
// source that builds the archive into the program as resource "SLK" 143 (and
// the presenter's bicubic pixel shader as resource "PSO" 106).
// slkpack --material VERTEX.glsl PIXEL.glsl ARCHIVE.slk
// Packs the 3D engine's material shaders, every key, as a game's "Data\Shader.slk", with the
// shadow map's caster, shadow and blur shaders and the depth-of-field and SSAO ones read from
// beside VERTEX.glsl.
namespace {

// A shader source with its includes; says why on stderr when it fails.
bool ReadText(const std::string& path, std::string& text)
{
    std::string error;
    if (slkpack::ReadShaderSource(path, text, error))
        return true;
    std::fprintf(stderr, "slkpack: %s\n", error.c_str());
    return false;
}

bool WriteBytes(const char* path, const void* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--material") {
        std::string vertex, pixel;
        if (argc != 5) {
            std::fprintf(stderr, "usage: slkpack --material VERTEX.glsl PIXEL.glsl ARCHIVE.slk\n");
            return 2;
        }
        if (!ReadText(argv[2], vertex) || !ReadText(argv[3], pixel)) {
            std::fprintf(stderr, "slkpack: cannot read the shader sources\n");
            return 1;
        }
        // The shadow sources sit beside the material ones.
        const std::string vertexPath = argv[2];
        const std::string folder = vertexPath.substr(0, vertexPath.find_last_of('/') + 1);
        std::string caster, shadow, blur;
        if (!ReadText(folder + "shadow_caster_vs.glsl", caster) || !ReadText(folder + "shadow_ps.glsl", shadow) ||
            !ReadText(folder + "blur_ps.glsl", blur)) {
            std::fprintf(stderr, "slkpack: cannot read the shadow shader sources beside %s\n", argv[2]);
            return 1;
        }
        auto entries = slkpack::MaterialShaderEntries(vertex, pixel);
        const auto shadowEntries = slkpack::ShadowShaderEntries(caster, shadow, blur);
        entries.insert(entries.end(), shadowEntries.begin(), shadowEntries.end());
        std::string dof, ssao;
        if (!ReadText(folder + "dof_ps.glsl", dof) || !ReadText(folder + "ssao_ps.glsl", ssao)) {
            std::fprintf(stderr, "slkpack: cannot read the post-effect shader sources beside %s\n", argv[2]);
            return 1;
        }
        const auto postEntries = slkpack::PostEffectEntries(dof, ssao);
        entries.insert(entries.end(), postEntries.begin(), postEntries.end());
        const auto archive = slkpack::WriteArchive(entries);
        if (!WriteBytes(argv[4], archive.data(), archive.size())) {
            std::fprintf(stderr, "slkpack: cannot write %s\n", argv[4]);
            return 1;
        }
        return 0;
    }
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: slkpack VERTEX.glsl PIXEL.glsl ARCHIVE.slk [REGISTRATION.cpp [BICUBIC.glsl]]\n");
        return 2;
    }
    std::string vertex, pixel;
    if (!ReadText(argv[1], vertex) || !ReadText(argv[2], pixel)) {
        std::fprintf(stderr, "slkpack: cannot read the shader sources\n");
        return 1;
    }
    const auto archive = slkpack::WriteArchive(slkpack::SpriteShaderEntries(vertex, pixel));
    if (!WriteBytes(argv[3], archive.data(), archive.size())) {
        std::fprintf(stderr, "slkpack: cannot write %s\n", argv[3]);
        return 1;
    }
    if (argc >= 5) {
        std::string bicubic;
        if (argc == 6 && !ReadText(argv[5], bicubic)) {
            std::fprintf(stderr, "slkpack: cannot read %s\n", argv[5]);
            return 1;
        }
        const std::string source = slkpack::RegistrationSource(archive, bicubic);
        if (!WriteBytes(argv[4], source.data(), source.size())) {
            std::fprintf(stderr, "slkpack: cannot write %s\n", argv[4]);
            return 1;
        }
    }
    return 0;
}
