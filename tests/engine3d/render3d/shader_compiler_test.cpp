// The project's compiler library on its own and under the shader manager's
// compile mode: the library is opened by the test, as a developer's build
// would, since the manager only looks for it among loaded modules.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/shaderarchive/shader_archive.h"
#include "engine3d/foundation/shader_compiler_api.h"
#include "engine3d/render3d/shader_manager.h"
#include "platform/dynlib/dynlib.h"
#include "platform/fs/native_path.h"
#include "platform/gfx/gfx.h"
#include "tests/engine3d/render3d/fake_shaders.h"
#include "tests/engine3d/render3d/shader_archive.h"
#include "tests/support/build_paths.h"
#include "tests/support/fake_graph_engine.h"
#include "tests/support/seal_error_capture.h"
#include "tests/support/test_support.h"
#include "tools/slkpack/slk_writer.h"

namespace {

using sealengine::CShaderManager;
using sealengine::IShaderCompiler;
using sealengine::IShaderCompilerBlob;
namespace gfx = platform::gfx;
namespace dynlib = platform::dynlib;

constexpr std::uint32_t kLitTextured = 3 | 1u << 4 | 1u << 7; // renderer, model 2.0
// Equals 0x1009B, the bits of kLitTextured plus bit 3 for model 3.0 and bit 16 for the soft fog
// edge, so the pair covers both shader models and both forms of the header, with and without its
// closing define.
constexpr std::uint32_t kSoftFog = 3 | 1u << 3 | 1u << 4 | 1u << 7 | 1u << 16;

// The library opened for one test and closed after it.
class CompilerLibrary {
public:
    // Opening is what puts the library among the loaded modules, where a manager built afterwards
    // can find it. A failed open leaves a null module, which the tests check before going on.
    CompilerLibrary() : module_(dynlib::Open(testsupport::ShaderCompilerLibrary())) {}
    ~CompilerLibrary()
    {
        if (module_)
            dynlib::Close(module_);
    }
    dynlib::Module Module() const { return module_; }
    IShaderCompiler* Create(const unsigned char* id) const
    {
        // Null comes back both when the symbol is absent and when the library refuses the id, so a
        // null alone does not tell the two apart.
        auto create = reinterpret_cast<sealengine::ShaderCompilerFactory>(dynlib::Symbol(module_, "CreateInterface"));
        return create ? create(id) : nullptr;
    }

private:
    dynlib::Module module_;
};

// Keeps the blob's full size, a terminating zero included, so that a test can look at the last
// byte. A null blob gives an empty string.
std::string BlobText(IShaderCompilerBlob* blob)
{
    return blob ? std::string(static_cast<const char*>(blob->GetData()), blob->GetSize()) : std::string();
}

TEST(ShaderCompilerLibraryTest, CompilesToTheDeviceProgramOrHandsBackErrors)
{
    CompilerLibrary library;
    ASSERT_NE(library.Module(), nullptr) << dynlib::LastError();
    unsigned char otherId[16] = {};
    EXPECT_EQ(library.Create(otherId), nullptr);
    EXPECT_EQ(library.Create(nullptr), nullptr);
    IShaderCompiler* compiler = library.Create(sealengine::kShaderCompilerId);
    ASSERT_NE(compiler, nullptr);

    // The line ends are mixed on purpose: generated headers end their lines in CRLF, while this
    // body uses plain newlines. The code must match a blob made from the very same text.
    const std::string good = "const int nFog = 1;\r\nvoid main()\n{\n    o_Color = vec4(pc[0].x);\n}\n";
    {
        IShaderCompilerBlob *code = nullptr, *errors = nullptr;
        // The length passed counts the terminating zero, yet the expected blob is made from the
        // text without it, so the zero must not end up in the code.
        ASSERT_TRUE(compiler->Compile(good.c_str(), good.size() + 1, "ps", "ps_3_0", 0x8000, &code, &errors));
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(errors, nullptr);
        const auto* bytes = static_cast<const unsigned char*>(code->GetData());
        EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + code->GetSize()),
                  gfx::MakeShaderBlob(gfx::ShaderStage::Pixel, good));
        code->Release();
    }

    // Positions are (line,column) from 1. In the third text "void main() { float " takes 20
    // characters, which puts the stray byte at column 21. An unclosed bracket or comment is
    // reported where it opens, but a closing bracket that does not match is reported at itself.
    // The last text needs its explicit length of 19 (14 characters, a zero, 4 more), or the string
    // would stop at the zero.
    const struct {
        std::string text;
        const char* entry;
        const char* profile;
        const char* error;
    } failures[] = {
        {good, "vs", "ps_2_0", "does not go with profile"},
        {good, "main", "vs_2_0", "does not go with profile"},
        {good, "ps", "ps_4_0", "does not go with profile"},
        {"void main()\n{\n    f(1;\n}\n", "vs", "vs_2_0", "(4,1): error: '}' without its opening bracket"},
        {"void main()\n{\n", "vs", "vs_2_0", "(2,1): error: '{' without its closing bracket"},
        {"void main() {}\n/* left open\n", "vs", "vs_2_0", "(2,1): error: comment without its end"},
        {"void mainly() {}\n", "vs", "vs_2_0", "no function main"},
        {"#version 330\nvoid main() {}\n", "vs", "vs_2_0", "(1,1): error: #version"},
        {"void main() { float \x83\x41; }\n", "vs", "vs_2_0", "(1,21): error: character outside"},
        {std::string("void main() {}\0junk", 19), "vs", "vs_2_0", "bytes after the text's end"},
    };
    for (const auto& f : failures) {
        IShaderCompilerBlob *code = nullptr, *errors = nullptr;
        EXPECT_FALSE(compiler->Compile(f.text.data(), f.text.size() + 1, f.entry, f.profile, 0x8000, &code, &errors))
            << f.error;
        EXPECT_EQ(code, nullptr);
        ASSERT_NE(errors, nullptr) << f.error;
        EXPECT_NE(BlobText(errors).find(f.error), std::string::npos) << BlobText(errors);
        EXPECT_EQ(BlobText(errors).back(), '\0') << "the manager may read the text as a C string";
        errors->Release();
    }
    // Out-parameters may be absent.
    EXPECT_FALSE(compiler->Compile("void main(", 11, "vs", "vs_2_0", 0x8000, nullptr, nullptr));
    EXPECT_FALSE(compiler->Compile(nullptr, 0, "vs", "vs_2_0", 0x8000, nullptr, nullptr));
    // The object's code lives in the module, so it has to go before the library's destructor
    // closes that module at the end of the test.
    compiler->Release();
}

// Sets up an archive of two keys and the pieces of the same GLSL as source files, so one test can
// compare compiled code with archived code. The source files are written only by the tests that
// call for them.
class ShaderCompileModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each shader the manager asks the engine for comes from the store, whose log keeps the
        // code it was given and whose size counts the shaders made.
        engine_.makeVertexShader = [this] { return store_.NewVertex(); };
        engine_.makePixelShader = [this] { return store_.NewPixel(); };
        vs_ = shaderarchive::Glsl("material_vs.glsl");
        ps_ = shaderarchive::Glsl("material_ps.glsl");
        ASSERT_FALSE(vs_.empty() || ps_.empty());
        const std::vector<slkpack::Entry> entries = shaderarchive::MaterialEntries({kLitTextured, kSoftFog});
        archive_ = slkpack::WriteArchive(entries);
        tmp_.Write("base/Data/Shader.slk", archive_);
        // Cuts just after the first blank line, so the source must have one. The prefix and the
        // remainder join up to vs_ again without a lost or added byte, which the comparison with
        // the archive relies on.
        prefix_ = vs_.substr(0, vs_.find("\n\n") + 2);
    }
    std::string Base() const { return platform::fs::FromNativePath(tmp_.Join("base")); }
    // The renderer class's files: the vertex source's opening comment as the
    // prefix file both stages share, the rest as the vertex file.
    void WriteSources()
    {
        tmp_.Write("base/Data/Shader/Renderer/shader_vs_output.fx", prefix_);
        tmp_.Write("base/Data/Shader/Renderer/shader_vs.fx", vs_.substr(prefix_.size()));
        tmp_.Write("base/Data/Shader/Renderer/shader_ps.fx", ps_);
    }
    // Reads through the engine's archive reader and gives the bytes the manager should hand to the
    // device for that key.
    std::vector<unsigned char> ArchiveEntry(std::uint32_t key)
    {
        shaderarchive::CShaderArchive archive;
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(archive.OpenMemory(archive_));
        EXPECT_TRUE(archive.ReadEntry(static_cast<int>(key), bytes)) << std::hex << key;
        return bytes;
    }

    testsupport::TempFolder tmp_;
    testsupport::FakeGraphEngine engine_;
    shadertest::ShaderStore store_;
    testsupport::SealErrorCapture errors_;
    std::string vs_, ps_, prefix_;
    std::vector<unsigned char> archive_;
};

TEST_F(ShaderCompileModeTest, KeysCompileOnFirstUseToTheArchiveBytes)
{
    WriteSources();
    // Has to come before the manager, which looks for the library among the modules already
    // loaded. Being declared first, it is also closed last, after the manager is gone.
    CompilerLibrary library;
    ASSERT_NE(library.Module(), nullptr) << dynlib::LastError();
    CShaderManager manager(&engine_, true, Base());
    ASSERT_TRUE(manager.IsCompileMode());
    ASSERT_TRUE(manager.LoadArchive());

    // The pixel side's text is header, the shared prefix, then the pixel file.
    const std::string& pixelPrefix = prefix_;
    // Only the vertex code can be held against the archive. The pixel text compiled here has the
    // shared prefix in it, which the archived pixel source lacks, so its expected blob is built by
    // hand.
    for (const std::uint32_t key : {kLitTextured, kSoftFog}) {
        const RefPtr<IVertexShader> vs = manager.GetVertexShader(key);
        ASSERT_TRUE(vs) << std::hex << key << " " << (errors_.texts.empty() ? "" : errors_.texts[0]);
        EXPECT_EQ(store_.vertex.back()->log.code, ArchiveEntry(key)) << std::hex << key;
        const RefPtr<IPixelShader> ps = manager.GetPixelShader(key | 4);
        ASSERT_TRUE(ps) << std::hex << key << " " << (errors_.texts.empty() ? "" : errors_.texts[0]);
        EXPECT_EQ(
            store_.pixel.back()->log.code,
            gfx::MakeShaderBlob(gfx::ShaderStage::Pixel, CShaderManager::BuildHeaderFromKey(key) + pixelPrefix + ps_));
        EXPECT_EQ(manager.GetVertexShader(key).Get(), vs.Get()) << "kept after the first compile";
    }
    // Two keys were asked for, and the repeated vertex request in the loop made no third shader.
    EXPECT_EQ(store_.vertex.size(), 2u);
    EXPECT_EQ(store_.pixel.size(), 2u);
    EXPECT_TRUE(errors_.texts.empty());

    // A source error reaches the manager's message with the library's text.
    tmp_.Write("base/Data/Shader/Renderer/shader_ps.fx", ps_ + "\n}\n");
    // Key 3 has not been requested yet, so the changed file is read. The shaders of the two
    // earlier keys are already kept and would hide the change.
    const std::string header = CShaderManager::BuildHeaderFromKey(3);
    const std::size_t lines = std::count(header.begin(), header.end(), '\n') +
        std::count(pixelPrefix.begin(), pixelPrefix.end(), '\n') + std::count(ps_.begin(), ps_.end(), '\n') + 2;
    EXPECT_FALSE(manager.GetPixelShader(3 | 4));
    ASSERT_EQ(errors_.texts.size(), 1u);
    EXPECT_EQ(errors_.texts[0],
              std::string("ピクセルシェーダファイル【 ") + Base() + "\\Data\\Shader\\Renderer\\shader_ps.fx" +
                  std::string(" 】\nのコンパイルに失敗しました\n(") + std::to_string(lines) +
                  ",1): error: '}' without its opening bracket\n");
    EXPECT_EQ(store_.pixel.size(), 2u) << "no shader object for a failed compile";
}

TEST_F(ShaderCompileModeTest, WithoutTheLibraryOrTheSourceFolderTheArchiveIsUsed)
{
    {
        // The sources are in place here, so the library is the one thing lacking. This needs the
        // library closed again by whichever test opened it before.
        WriteSources();
        CShaderManager manager(&engine_, true, Base());
        EXPECT_FALSE(manager.IsCompileMode()) << "library not loaded";
        ASSERT_TRUE(manager.LoadArchive());
        EXPECT_TRUE(manager.GetVertexShader(kLitTextured));
    }
    // Now the other way round: the library is open and the sources are gone, while the archive
    // beside them stays.
    std::filesystem::remove_all(tmp_.Join("base/Data/Shader"));
    CompilerLibrary library;
    ASSERT_NE(library.Module(), nullptr);
    CShaderManager manager(&engine_, true, Base());
    EXPECT_FALSE(manager.IsCompileMode()) << "no source folder";
    ASSERT_TRUE(manager.LoadArchive());
    ASSERT_TRUE(manager.GetPixelShader(kSoftFog | 4));
    EXPECT_EQ(store_.pixel.back()->log.code, ArchiveEntry(kSoftFog | 4));
    EXPECT_TRUE(errors_.texts.empty());
}

} // namespace
