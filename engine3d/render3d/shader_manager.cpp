/*
 * Supplies device shaders by key, from a table per stage when the key was served before, otherwise
 * from newly obtained bytecode. The constructor settles once where bytecode comes from: the
 * archive entry numbered by the key, or a compile of source text that begins with constants taken
 * from the key's bits. In archive mode LoadArchive has to run before shaders are asked for, since
 * it opens the archive; it also empties both tables. A failure yields null and is not remembered,
 * so the same key is tried again on the next request.
 */
#include "engine3d/render3d/shader_manager.h"

#include <cstddef>
#include <cstring>

#include "base/common/path.h"
#include "base/filesystem/file_ops.h"
#include "base/interfaces/i_graph_engine.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/foundation/shader_compiler_api.h"
#include "engine3d/render3d/shader_header.h"
#include "engine3d/render3d/shader_key.h"
#include "platform/dynlib/dynlib.h"
#include "platform/text/sjis.h"

using platform::text::Sjis;

namespace sealengine {

namespace {

// Compiles one text with the compiler library, which is looked up among the loaded modules and not
// loaded here. Success needs non-empty code as well as a good result from the compiler. On failure
// image.errors holds the compiler's message, or stays empty when there was no compiler or no
// message.
bool CompileThroughLibrary(const std::string& text, const char* entry, const char* profile, CShaderImage& image)
{
    platform::dynlib::Module module = platform::dynlib::FindLoaded(kShaderCompilerModule);
    auto create =
        module ? reinterpret_cast<ShaderCompilerFactory>(platform::dynlib::Symbol(module, "CreateInterface")) : nullptr;
    auto compiler = RefPtr<IShaderCompiler>::Adopt(create ? create(kShaderCompilerId) : nullptr);
    if (!compiler)
        return false;
    IShaderCompilerBlob* codeOut = nullptr;
    IShaderCompilerBlob* errorsOut = nullptr;
    bool ok = compiler->Compile(text.data(), text.size(), entry, profile, 0x8000, &codeOut, &errorsOut);
    auto code = RefPtr<IShaderCompilerBlob>::Adopt(codeOut);
    auto errors = RefPtr<IShaderCompilerBlob>::Adopt(errorsOut);
    compiler.Reset(); // before the blobs
    if (ok && code && code->GetSize() > 0) {
        const auto* bytes = static_cast<const unsigned char*>(code->GetData());
        image.code.assign(bytes, bytes + code->GetSize());
    } else {
        ok = false;
        // The length is bounded by the blob's size, so a message without a terminator is not read
        // past its end, and one with a terminator is cut there.
        if (errors && errors->GetData())
            image.errors.assign(static_cast<const char*>(errors->GetData()),
                                strnlen(static_cast<const char*>(errors->GetData()), errors->GetSize()));
    }
    code.Reset();
    errors.Reset();
    return ok;
}

// The post-effect file of a filter key; empty for a number without one.
std::string FilterFileName(std::uint32_t key) { return CShaderNumber().GetName(key); }

// The CreateFrom and NewShader overloads let the GetShader template serve both stages: the pointer
// type picks the engine call.
bool CreateFrom(IVertexShader* shader, const std::vector<unsigned char>& code)
{
    return shader->Create(code.data(), static_cast<int>(code.size()));
}

bool CreateFrom(IPixelShader* shader, const std::vector<unsigned char>& code)
{
    return shader->Create(code.data(), static_cast<int>(code.size()));
}

// The unnamed second parameter only selects the overload; callers pass a typed null.
IVertexShader* NewShader(IGraphEngine* engine, IVertexShader*) { return engine->CreateVertexShader(); }
IPixelShader* NewShader(IGraphEngine* engine, IPixelShader*) { return engine->CreatePixelShader(); }

} // namespace

CShaderManager::CShaderManager(IGraphEngine* engine, bool development, std::string baseFolder)
    : engine_(engine),
      development_(development),
      root_(baseFolder.empty() ? std::string() : common::AddBackslashIfMissing(baseFolder))
{
    // Decided once: a compiler library loaded after construction does not switch this manager to
    // compiling. With an empty root_ the folder is looked for relative to the current directory.
    compileMode_ = development_ && platform::dynlib::FindLoaded(kShaderCompilerModule) &&
        filesystem::FolderExists(root_ + "Data\\Shader");
}

CShaderManager::~CShaderManager() { ClearShaders(); }

// Shaders live on the device: it is made here when there is none yet.
bool CShaderManager::LoadArchive()
{
    // The order of the tests matters: the shader model is asked for only once a device exists. A
    // failure here leaves the kept shaders and the open archive as they were.
    if (!engine_ || !(engine_->HasDevice() || engine_->CreateDevice()) || !engine_->SupportsShaderModel2())
        return false;
    ClearShaders();
    const std::string path = root_ + "Data\\Shader.slk";
    // A missing archive, or a folder of that name, still counts as success; compile mode works
    // from the source files instead.
    if (!filesystem::FileExists(path) || filesystem::FolderExists(path))
        return true;
    return archive_.OpenFile(path);
}

void CShaderManager::ClearShaders()
{
    // Gives up the manager's references only; a reference handed out by GetShader belongs to its
    // caller. The explicit resets fix the release order before the maps are emptied.
    for (auto& [key, shader] : vertexShaders_)
        shader.Reset(); // in key order, the vertex shaders first
    for (auto& [key, shader] : pixelShaders_)
        shader.Reset();
    vertexShaders_.clear();
    pixelShaders_.clear();
    archive_.Clear();
}

std::string CShaderManager::BuildHeaderFromKey(std::uint32_t key) { return BuildShaderHeader(key); }

RefPtr<IVertexShader> CShaderManager::GetVertexShader(std::uint32_t key)
{
    return GetShader(key, true, vertexShaders_);
}

RefPtr<IPixelShader> CShaderManager::GetPixelShader(std::uint32_t key) { return GetShader(key, false, pixelShaders_); }

// The one path behind both public getters: table, then bytecode, then device object. A shader
// enters the table only after its creation succeeded, so the table holds no null entries.
template <class Shader>
RefPtr<Shader> CShaderManager::GetShader(std::uint32_t key, bool vertex, std::map<std::uint32_t, RefPtr<Shader>>& table)
{
    if (const auto found = table.find(key); found != table.end())
        return RefPtr<Shader>::Share(found->second.Get());
    std::vector<unsigned char> code;
    // The two sources exclude each other: a failed compile does not fall back to the archive.
    // Compile reports its own read and compile errors, so nothing is added here.
    if (compileMode_) {
        CShaderImage image;
        if (!Compile(key, vertex, image))
            return nullptr;
        code = std::move(image.code);
    } else if (!archive_.ReadEntry(static_cast<int>(key), code)) {
        ReportSealEngineError(vertex ? Sjis("頂点シェーダ【 0x%08x 】の作成に失敗しました")
                                     : Sjis("ピクセルシェーダ【 0x%08x 】の作成に失敗しました"),
                              key);
        return nullptr;
    }
    if (code.empty() || !engine_)
        return nullptr;
    auto shader = RefPtr<Shader>::Adopt(NewShader(engine_, static_cast<Shader*>(nullptr)));
    if (!shader)
        return nullptr;
    if (!CreateFrom(shader.Get(), code)) {
        shader.Reset(); // before the report
        // Reached when the bytecode was obtained but the device refused it. Only a pixel shader
        // from the archive is reported at this point.
        if (!vertex && !compileMode_)
            ReportSealEngineError("%s", Sjis("ピクセルシェーダの作成に失敗しました"));
        return nullptr;
    }
    table[key] = RefPtr<Shader>::Share(shader.Get()); // the table's; the engine's new reference goes to the caller
    return shader;
}

bool CShaderManager::SourceFiles(std::uint32_t key, bool vertex, std::vector<std::string>& paths) const
{
    const std::string folder = root_ + "Data\\Shader\\";
    // Two bits are enough because bit 2 only separates kinds that share a folder: 3 and 7 are
    // material, 2 and 6 shadow map, 5 a filter. The vertex flag, not the key, picks the stage. For
    // example, key 0x4002 with vertex set has low bits 2 and bit 14 set, giving
    // vs_shadowmap_blend.fx.
    switch (key & 3) {
    case 3:
        paths = {folder + "Renderer\\shader_vs_output.fx",
                 folder + (vertex ? "Renderer\\shader_vs.fx" : "Renderer\\shader_ps.fx")};
        return true;
    case 2:
        paths = {folder + "ShadowMap\\shader_vs_output.fx",
                 folder +
                     (!vertex                  ? "ShadowMap\\ps_shadowmap.fx"
                          : (key & (1u << 14)) ? "ShadowMap\\vs_shadowmap_blend.fx"
                                               : "ShadowMap\\vs_shadowmap.fx")};
        return true;
    case 1:
        // Filters exist as pixel shaders only, and a number without a file, such as 0 in key 5,
        // has no source.
        if (vertex || FilterFileName(key).empty())
            return false;
        paths = {folder + "Filter\\" + FilterFileName(key)};
        return true;
    default: return false;
    }
}

bool CShaderManager::Compile(std::uint32_t key, bool vertex, CShaderImage& image)
{
    std::vector<std::string> paths;
    if (!SourceFiles(key, vertex, paths))
        return false;
    // The constants go first so that they are declared before the source that reads them; the
    // files follow in the order of paths, prefix before main file.
    std::string text = BuildHeaderFromKey(key);
    for (const std::string& path : paths) {
        std::vector<unsigned char> bytes;
        if (!filesystem::ReadFileToBuffer(path, bytes)) {
            ReportSealEngineError(Sjis("シェーダファイル【 %s 】\nの読み込みに失敗しました"), path.c_str());
            return false;
        }
        text.append(bytes.begin(), bytes.end());
    }
    // This terminator becomes part of the text's size, so the compiler receives it as the last
    // character.
    text.push_back('\0');
    // The same bit 3 sets nShaderModel in the header, so the profile and the source's own switch
    // agree: key 157 has it set and compiles as ps_3_0.
    const bool model3 = key & 8;
    const char* profile = vertex ? (model3 ? "vs_3_0" : "vs_2_0") : (model3 ? "ps_3_0" : "ps_2_0");
    if (!CompileThroughLibrary(text, vertex ? "vs" : "ps", profile, image)) {
        // The name shown is the main file's: the message would otherwise name nothing.
        ReportSealEngineError(vertex ? Sjis("頂点シェーダファイル【 %s 】\nのコンパイルに失敗しました\n%s")
                                     : Sjis("ピクセルシェーダファイル【 %s 】\nのコンパイルに失敗しました\n%s"),
                              paths.back().c_str(), image.errors.c_str());
        return false;
    }
    return true;
}

} // namespace sealengine
