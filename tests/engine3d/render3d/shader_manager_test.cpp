/*
 * Checks how shader requests are served from a packed archive or from source files, using a fake
 * engine whose shaders log their bytes and references. WriteArchive puts a small archive in a
 * temporary folder, a CShaderManager is built over that folder, LoadArchive opens it, and the Get
 * calls then look up or compile one key at a time. The same key drives both ends:
 * BuildHeaderFromKey turns it into a block of constants that is packed with the record and
 * expected again in front of the shared shader text. The captured error texts tell one cause of
 * failure from another.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine3d/render3d/shader_key.h"
#include "engine3d/render3d/shader_manager.h"
#include "platform/dynlib/dynlib.h"
#include "platform/fs/native_path.h"
#include "platform/gfx/gfx.h"
#include "tests/engine3d/render3d/fake_shaders.h"
#include "tests/support/build_paths.h"
#include "tests/support/fake_graph_engine.h"
#include "tests/support/seal_error_capture.h"
#include "tests/support/test_support.h"
#include "tools/slkpack/slk_writer.h"

namespace {

using sealengine::CShaderManager;
namespace gfx = platform::gfx;

// 0x000b is binary 1011: the low bits give 3 and bit 3 raises the model from 20 to 30. Adding bit
// 2, which gives 0x000f, makes it a pixel shader key.
constexpr std::uint32_t kKey = 0x000b;                  // renderer vertex shader, model 3.0
constexpr std::uint32_t kLitFogged = 0x2000 | 0x80 | 3; // lighting and fog, model 2.0

class ShaderManagerTest : public ::testing::Test {
protected:
    // The fake engine hands out objects that the store keeps, so a test can still read a shader's
    // log after the manager has released it.
    void SetUp() override
    {
        engine_.makeVertexShader = [this] { return store_.NewVertex(); };
        engine_.makePixelShader = [this] { return store_.NewPixel(); };
    }
    std::string Base() const { return platform::fs::FromNativePath(tmp_.Join("base")); }
    void WriteArchive(const std::vector<std::uint32_t>& keys)
    {
        // The two negative keys hold text shared by the variants; a variant record names one of
        // them and adds its own header. Key 0x000f has bit 2 set, so it gets stage 1 and text -2,
        // while 0x000b gets stage 0 and text -1.
        std::vector<slkpack::Entry> entries = {{-1, {'v', 's'}}, {-2, {'p', 's'}}};
        for (const std::uint32_t key : keys)
            entries.push_back({static_cast<std::int32_t>(key),
                               slkpack::VariantRecord((key & 4) ? 1 : 0, (key & 4) ? -2 : -1,
                                                      CShaderManager::BuildHeaderFromKey(key)),
                               true, true});
        tmp_.Write("base/Data/Shader.slk", slkpack::WriteArchive(entries));
    }

    testsupport::TempFolder tmp_;
    testsupport::FakeGraphEngine engine_;
    shadertest::ShaderStore store_;
    testsupport::SealErrorCapture errors_;
};

TEST_F(ShaderManagerTest, HeaderHasOneLinePerFieldAndTheSoftFogEdgeDefine)
{
    const std::string plain = CShaderManager::BuildHeaderFromKey(3);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 18);
    EXPECT_EQ(plain.rfind("const int nShaderModel\t\t= 20;\r\n", 0), 0u);
    EXPECT_EQ(plain.find("#define"), std::string::npos);
    EXPECT_EQ(plain.find('\0'), std::string::npos);

    // Fields two bits wide are tried with values above 1, so a mask that is too narrow shows up:
    // 3u << 17 must read 3 and 2u << 10 must read 2.
    const struct {
        std::uint32_t bits;
        const char* line;
    } cases[] = {
        {1u << 3, "const int nShaderModel\t\t= 30;\r\n"}, {1u << 20, "const int nShadowMode\t\t= 1;\r\n"},
        {3u << 17, "const int nBumpMode\t\t= 3;\r\n"},    {1u << 22, "const int nSpecularMode\t= 1;\r\n"},
        {1u << 13, "const int nFog\t\t\t\t= 1;\r\n"},     {1u << 12, "const int nLightMap\t\t= 1;\r\n"},
        {1u << 9, "const int nZ\t\t\t\t= 1;\r\n"},        {1u << 7, "const int nLighting\t\t= 1;\r\n"},
        {3u << 5, "const int TextureLapping\t= 3;\r\n"},  {1u << 4, "const int nTexture\t\t\t= 1;\r\n"},
        {2u << 10, "const int nDebug\t\t\t= 2;\r\n"},     {1u << 14, "const int nVertexOperation\t= 1;\r\n"},
        {1u << 8, "const int nEnvMapping\t\t= 1;\r\n"},   {1u << 15, "const int SkyDome\t\t\t= 1;\r\n"},
        {1u << 19, "const int ZOffset\t\t\t= 1;\r\n"},    {1u << 21, "const int Grayscale\t\t\t= 1;\r\n"},
        {1u << 23, "const int Edge\t\t\t\t= 1;\r\n"},
    };
    for (const auto& c : cases) {
        const std::string header = CShaderManager::BuildHeaderFromKey(3 | c.bits);
        EXPECT_NE(header.find(c.line), std::string::npos) << c.line;
        // A field changes one digit in place, so the length must stay that of the plain header. A
        // line added or dropped by mistake would break this.
        EXPECT_EQ(header.size(), plain.size()) << c.line;
    }
    // The soft fog bit stays out of the table above because it also appends a line, which changes
    // the length.
    const std::string soft = CShaderManager::BuildHeaderFromKey(3 | 1u << 16);
    EXPECT_NE(soft.find("const int nSoftFogEdge\t\t= 1;\r\n"), std::string::npos);
    // The 23 characters are the line end of the last constant (2), the define itself (19) and its
    // own line end (2), so the define must come last.
    EXPECT_EQ(soft.substr(soft.size() - 23), "\r\n#define SOFTFOGEDGE\r\n");
}

TEST_F(ShaderManagerTest, WithoutAnArchiveEveryRequestReportsTheKey)
{
    CShaderManager manager(&engine_, false, Base());
    // A missing archive is not a load failure; it shows up later, when a key is asked for.
    ASSERT_TRUE(manager.LoadArchive());
    EXPECT_FALSE(manager.GetVertexShader(kKey));
    // The repeated request must report again: a failed key is not remembered as already reported.
    EXPECT_FALSE(manager.GetVertexShader(kKey));
    EXPECT_FALSE(manager.GetPixelShader(kKey | 4));
    EXPECT_EQ(errors_.texts,
              (std::vector<std::string>{std::string("頂点シェーダ【 0x0000000b 】の作成に失敗しました"),
                                        std::string("頂点シェーダ【 0x0000000b 】の作成に失敗しました"),
                                        std::string("ピクセルシェーダ【 0x0000000f 】の作成に失敗しました")}));
    EXPECT_TRUE(store_.vertex.empty());
}

TEST_F(ShaderManagerTest, ArchiveShadersAreMadeOncePerKeyAndKeptUntilCleared)
{
    WriteArchive({kKey, kKey | 4, kLitFogged});
    CShaderManager manager(&engine_, false, Base());
    ASSERT_TRUE(manager.LoadArchive());
    const RefPtr<IVertexShader> vs = manager.GetVertexShader(kKey);
    ASSERT_TRUE(vs);
    const RefPtr<IVertexShader> again = manager.GetVertexShader(kKey);
    EXPECT_EQ(again.Get(), vs.Get());
    ASSERT_EQ(store_.vertex.size(), 1u);
    auto& log = store_.vertex[0]->log;
    EXPECT_EQ(log.refs, 3) << "the table's reference and one per request";
    EXPECT_EQ(log.code, gfx::MakeShaderBlob(gfx::ShaderStage::Vertex, CShaderManager::BuildHeaderFromKey(kKey) + "vs"));

    // Keys differing only in bit 2 are separate entries of separate stages.
    const RefPtr<IPixelShader> ps = manager.GetPixelShader(kKey | 4);
    ASSERT_TRUE(ps);
    // The record was packed with the header of kKey | 4, yet the header of kKey is expected here:
    // bit 2 picks the stage and leaves the constants unchanged.
    EXPECT_EQ(store_.pixel[0]->log.code,
              gfx::MakeShaderBlob(gfx::ShaderStage::Pixel, CShaderManager::BuildHeaderFromKey(kKey) + "ps"));
    EXPECT_TRUE(manager.GetVertexShader(kLitFogged));

    manager.ClearShaders();
    // Clearing drops the table's reference alone, 3 to 2 for the vertex shader and 2 to 1 for the
    // pixel shader, so shaders already handed out stay usable.
    EXPECT_EQ(log.refs, 2);
    EXPECT_EQ(store_.pixel[0]->log.refs, 1);
    EXPECT_FALSE(manager.GetVertexShader(kKey)) << "the archive is closed with the tables";
}

TEST_F(ShaderManagerTest, RefusedPixelBytesReleaseTheObjectAndReport)
{
    WriteArchive({kKey | 4});
    store_.refusePixelCode = true;
    CShaderManager manager(&engine_, false, Base());
    ASSERT_TRUE(manager.LoadArchive());
    errors_.texts.clear();
    EXPECT_FALSE(manager.GetPixelShader(kKey | 4));
    ASSERT_EQ(store_.pixel.size(), 1u);
    // The object was created before its code was refused, so the failure path has to give back the
    // reference it held.
    EXPECT_EQ(store_.pixel[0]->log.refs, 0);
    EXPECT_EQ(errors_.texts, std::vector<std::string>{std::string("ピクセルシェーダの作成に失敗しました")});
}

TEST_F(ShaderManagerTest, LoadArchiveNeedsADeviceAndAReadableArchive)
{
    {
        // No archive has been written yet, and a missing one would still load, so the false result
        // can come from the device alone.
        engine_.hasDevice = false;
        engine_.canCreateDevice = false;
        CShaderManager manager(&engine_, false, Base());
        EXPECT_FALSE(manager.LoadArchive());
        engine_.hasDevice = engine_.canCreateDevice = true;
    }
    // The explicit length of 12 keeps the embedded zero bytes; without it the string would end
    // after SLK.
    tmp_.Write("base/Data/Shader.slk", std::string("SLK\0\2\0\0\0\x40\0\0\0", 12));
    CShaderManager damaged(&engine_, false, Base());
    EXPECT_FALSE(damaged.LoadArchive()) << "a table past the end of the file";

    std::filesystem::remove(tmp_.Join("base/Data/Shader.slk"));
    std::filesystem::create_directories(tmp_.Join("base/Data/Shader.slk"));
    CShaderManager folder(&engine_, false, Base());
    EXPECT_TRUE(folder.LoadArchive()) << "a folder of that name is no archive";
}

// The compiler library is looked up among loaded modules by name; a plain
// fixture library copied under that name stands in for it (it exports no
// compiler, so every compile fails).
TEST_F(ShaderManagerTest, CompileModeNeedsDebugModeTheLoadedLibraryAndTheSourceFolder)
{
    // The archive holds this key throughout, so a failed request in compile mode proves that the
    // archive was not consulted.
    WriteArchive({kKey});
    const std::string copy = tmp_.Join("ShaderCompiler.so");
    std::filesystem::copy_file(testsupport::FixtureDir() + "/plain_library.so", copy);

    EXPECT_FALSE(CShaderManager(&engine_, true, Base()).IsCompileMode()) << "library not loaded";
    platform::dynlib::Module module = platform::dynlib::Open(copy);
    // The inner block ends the managers' lives before the library is closed.
    ASSERT_NE(module, nullptr);
    {
        CShaderManager noFolder(&engine_, true, Base());
        EXPECT_FALSE(noFolder.IsCompileMode());
        ASSERT_TRUE(noFolder.LoadArchive());
        EXPECT_TRUE(noFolder.GetVertexShader(kKey)) << "shaders come from the archive";

        // The folder is created after noFolder was built, so a new manager is constructed to see
        // it.
        std::filesystem::create_directories(tmp_.Join("base/Data/Shader/Renderer"));
        EXPECT_FALSE(CShaderManager(&engine_, false, Base()).IsCompileMode()) << "not in debug mode";
        CShaderManager compiling(&engine_, true, Base());
        EXPECT_TRUE(compiling.IsCompileMode());
        ASSERT_TRUE(compiling.LoadArchive());
        errors_.texts.clear();
        EXPECT_FALSE(compiling.GetVertexShader(kKey)) << "no fallback to the archive";
        const std::string folder = Base() + "\\Data\\Shader\\Renderer\\";
        ASSERT_EQ(errors_.texts.size(), 1u);
        // A single message names the output file: reading stops at the first file that cannot be
        // loaded.
        EXPECT_EQ(errors_.texts[0],
                  std::string("シェーダファイル【 ") + folder + "shader_vs_output.fx" +
                      std::string(" 】\nの読み込みに失敗しました"));

        // With both files readable the request gets as far as the compiler, and the message
        // changes from a read failure to a compile failure naming the main file.
        tmp_.Write("base/Data/Shader/Renderer/shader_vs_output.fx", "prefix");
        tmp_.Write("base/Data/Shader/Renderer/shader_vs.fx", "main");
        errors_.texts.clear();
        EXPECT_FALSE(compiling.GetVertexShader(kKey));
        EXPECT_EQ(errors_.texts,
                  std::vector<std::string>{std::string("頂点シェーダファイル【 ") + folder + "shader_vs.fx" +
                                           std::string(" 】\nのコンパイルに失敗しました\n")});
        errors_.texts.clear();
        EXPECT_FALSE(compiling.GetVertexShader(0)) << "class 0 has no files";
        EXPECT_FALSE(compiling.GetVertexShader(5)) << "filters have no vertex shaders";
        EXPECT_TRUE(errors_.texts.empty());
        // Creating the Renderer folder was enough to enter compile mode, so the Filter folder is
        // still absent and the read error reveals the path built from the key.
        EXPECT_FALSE(compiling.GetPixelShader(sealengine::CShaderNumber().GetKey("ps_dof.fx", 20)));
        EXPECT_EQ(errors_.texts, std::vector<std::string>{std::string("シェーダファイル【 ") + Base() +
                                                          "\\Data\\Shader\\Filter\\ps_dof.fx" +
                                                          std::string(" 】\nの読み込みに失敗しました")})
            << "a post-effect key reads the file its number names";
    }
    platform::dynlib::Close(module);
}

} // namespace
