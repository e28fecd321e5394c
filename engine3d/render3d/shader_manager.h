#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/i_graph_engine.h"
#include "base/shaderarchive/shader_archive.h"

namespace sealengine {

// The result of one compile from source.
struct CShaderImage {
    std::vector<unsigned char> code;
    std::string errors;
};

// Turns shader keys into the graphics engine's shader objects and keeps each
// one until ClearShaders. Normally the bytes come from "Data\Shader.slk"
// under the base folder; in compile mode (debug mode, the compiler library
// already loaded, a Data\Shader folder present) the key's variant is
// assembled from the source files and compiled on the spot.
class CShaderManager {
public:
    CShaderManager(IGraphEngine* engine, bool development, std::string baseFolder = {});
    virtual ~CShaderManager();
    CShaderManager(const CShaderManager&) = delete;
    CShaderManager& operator=(const CShaderManager&) = delete;

    // Needs a device with shader model 2.0 (made here when there is none
    // yet); then forgets every kept shader and opens the archive when there
    // is one. False when either fails.
    bool LoadArchive();
    // A kept or newly made shader with a reference of the caller's; null on failure.
    RefPtr<IVertexShader> GetVertexShader(std::uint32_t key);
    RefPtr<IPixelShader> GetPixelShader(std::uint32_t key);
    static std::string BuildHeaderFromKey(std::uint32_t key);
    void ClearShaders();

    bool IsDevelopment() const { return development_; }
    bool IsCompileMode() const { return compileMode_; }

private:
    template <class Shader>
    RefPtr<Shader> GetShader(std::uint32_t key, bool vertex, std::map<std::uint32_t, RefPtr<Shader>>& table);
    // The key's class files, prefix first, and the path named in messages; false when the class has none.
    bool SourceFiles(std::uint32_t key, bool vertex, std::vector<std::string>& paths) const;
    bool Compile(std::uint32_t key, bool vertex, CShaderImage& image);

    IGraphEngine* engine_;
    bool development_;
    std::string root_; // the base folder with its trailing backslash, or empty
    bool compileMode_ = false;
    shaderarchive::CShaderArchive archive_;
    std::map<std::uint32_t, RefPtr<IVertexShader>> vertexShaders_;
    std::map<std::uint32_t, RefPtr<IPixelShader>> pixelShaders_;
};

} // namespace sealengine
