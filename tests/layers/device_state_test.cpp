// The 3D engine's device states have one way to the device: only
// engine3d/render3d/render_state.cpp calls the graphics engine's state
// setters, and a record (ApplyRenderState) is sent by the renderer, which
// applies each pass's record and its draws' over it, or by the code that
// draws outside the passes. A drawable names what it needs in its draw
// parameters and sends nothing. This test reads every source of engine3d/
// and fails on a call that breaks either rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/build_paths.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

const char* const kStateFile = "engine3d/render3d/render_state.cpp";

// The graphics engine's setters of device state (base/interfaces/i_graph_engine.h).
const std::vector<std::string> kSetters = {
    "SetFixedFunctionSprite",
    "SetSpriteShader",
    "SetSpriteShaderStages",
    "SetTextureFilter",
    "SetTextureClamp",
    "SetBlendMode",
    "SetAlphaTest",
    "SetColorOperation",
    "SetAlphaOperation",
    "SetZEnable",
    "SetZWriteEnable",
    "SetColorWriteEnable",
    "SetLighting",
    "SetWireframe",
    "SetTextureFactor",
    "SetCullMode",
    "SetWorldMatrix",
    "SetViewMatrix",
    "SetProjectionMatrix",
    "ResetStates",
};

// Who sends a record besides render_state.* itself, and what for.
const std::map<std::string, std::string> kRecordSenders = {
    {"engine3d/render3d/renderer.cpp", "the passes' records and every draw's over its pass's"},
    {"engine3d/render3d/renderer_shader.cpp", "the Z map's sampler that a soft fog edge's shaders read"},
    {"engine3d/render3d/seal_view.cpp", "the shadow map's sampler, set once before the passes"},
    {"engine3d/render3d/split_shadow_map.cpp", "the shadow pass into its map and the map's debug sprite"},
    {"engine3d/render3d/blur_buffer.cpp", "the blur's screen passes"},
    {"engine3d/render3d/ssao_frame.cpp", "the SSAO term's screen passes"},
    {"engine3d/render3d/dof_frame.cpp", "the depth of field's screen pass"},
    {"engine3d/render3d/screen_sprite.cpp", "the screen pass's record for a sprite of the frame"},
    {"engine3d/render3d/back_cg_view.cpp", "the back CG's sprites, drawn before the passes"},
};

std::string WithoutComment(const std::string& line) { return line.substr(0, line.find("//")); }

// Every breach below root's engine3d/, one line each.
std::vector<std::string> StateBreaches(const fs::path& root)
{
    std::string names;
    for (const std::string& setter : kSetters)
        names += (names.empty() ? "" : "|") + setter;
    const std::regex setterCall("\\b(" + names + ")\\s*\\(");
    const std::regex recordCall(R"(\bApplyRenderState\s*\()");
    std::vector<std::string> problems;
    const fs::path dir = root / "engine3d";
    if (!fs::is_directory(dir))
        return problems;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        const std::string file = fs::relative(entry.path(), root).generic_string();
        const bool stateFile = file.rfind("engine3d/render3d/render_state.", 0) == 0;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string code = WithoutComment(line);
            const std::string where = file + ":" + std::to_string(number) + ": ";
            std::smatch m;
            if (file != kStateFile && std::regex_search(code, m, setterCall))
                problems.push_back(where + m[1].str() + " outside " + kStateFile);
            if (!stateFile && !kRecordSenders.count(file) && std::regex_search(code, recordCall))
                problems.push_back(where + "a record sent outside the renderer and the code that draws outside passes");
        }
    }
    std::sort(problems.begin(), problems.end());
    return problems;
}

TEST(DeviceStates, OnlyRenderStateSetsThemAndOnlyTheRendererAndOutsidePassCodeSendRecords)
{
    const std::vector<std::string> problems = StateBreaches(testsupport::SourceDir());
    EXPECT_TRUE(problems.empty()) << testsupport::JoinLines(problems);
}

TEST(DeviceStates, ASetterOrARecordElsewhereIsCaught)
{
    testsupport::TempFolder root;
    fs::create_directories(fs::path(root.Path()) / "engine3d/render3d");
    root.Write(kStateFile, "bool A(IGraphEngine& e) { return e.SetBlendMode(0) && e.SetCullMode(2); }\n");
    root.Write("engine3d/render3d/render_state.h",
               "bool ApplyRenderState(IGraphEngine& engine, const CRenderState&);\n");
    root.Write("engine3d/render3d/renderer.cpp", "ok = ApplyRenderState(engine, needed);\n");
    root.Write("engine3d/render3d/mesh.cpp",
               "// SetBlendMode(1) in a comment\n"
               "void Draw(IGraphEngine* engine) {\n"
               "    engine->SetZWriteEnable(false);\n"
               "    ApplyRenderState (*engine, CRenderState().Blend(1));\n"
               "}\n");
    root.Write("engine3d/render3d/seal_view.h", "inline void End(IGraphEngine& e) { e.ResetStates(); }\n");

    const std::string text = testsupport::JoinLines(StateBreaches(root.Path()));
    EXPECT_EQ(text,
              "engine3d/render3d/mesh.cpp:3: SetZWriteEnable outside engine3d/render3d/render_state.cpp\n"
              "engine3d/render3d/mesh.cpp:4: a record sent outside the renderer and the code that draws "
              "outside passes\n"
              "engine3d/render3d/seal_view.h:1: ResetStates outside engine3d/render3d/render_state.cpp\n")
        << text;
}

} // namespace
