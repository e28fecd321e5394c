// The 3D engine's device states have one way to the device: only
// engine3d/render3d/render_state.cpp calls the graphics engine's state
// setters, and render_state.h's calls on the engine (a record through
// ApplyRenderState, the screen sprite shader, the end-of-frame reset) are
// made by the renderer, which applies each pass's record and its draws' over
// it, or by the code that draws outside the passes. A drawable names what it
// needs in its draw parameters and sends nothing. This test reads every
// source of engine3d/ and fails on a call that breaks either rule. Both lists
// of calls are read from the headers, so a setter added there is held too;
// binding a texture, a stream or a shader is no state and stays free.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/build_paths.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

const char* const kStateFile = "engine3d/render3d/render_state.cpp";

// Who calls render_state.h's engine calls besides render_state.* itself, and what for.
const std::map<std::string, std::string> kRecordSenders = {
    {"engine3d/render3d/renderer.cpp", "the passes' records, every draw's over its pass's, the frame's reset"},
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

std::string ReadSource(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every name the pattern's first group finds in the text.
std::set<std::string> NamesIn(const std::string& text, const std::regex& pattern)
{
    std::set<std::string> names;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        names.insert((*it)[1].str());
    return names;
}

struct StateCalls {
    std::set<std::string> setters; // the graphics engine's: render_state.cpp alone
    std::set<std::string> senders; // render_state.h's: the renderer and the code outside passes
};

// The graphics engine's Set and Reset operations (its states, matrices and
// modes), and the functions of render_state.h that take the engine.
StateCalls ReadStateCalls(const fs::path& root)
{
    StateCalls calls;
    const std::string engine = ReadSource(root / "base/interfaces/i_graph_engine.h");
    const std::size_t begin = engine.find("class IGraphEngine ");
    const std::size_t end = engine.find("\n};", begin);
    if (begin != std::string::npos && end != std::string::npos)
        calls.setters =
            NamesIn(engine.substr(begin, end - begin), std::regex(R"(\bvirtual\s[^;{(]*?\b((?:Set|Reset)\w*)\s*\()"));
    calls.senders = NamesIn(ReadSource(root / "engine3d/render3d/render_state.h"),
                            std::regex(R"(\b(\w+)\s*\(\s*IGraphEngine\s*&)"));
    return calls;
}

std::regex CallOf(const std::set<std::string>& names)
{
    std::string alternatives;
    for (const std::string& name : names)
        alternatives += (alternatives.empty() ? "" : "|") + name;
    return std::regex("\\b(" + alternatives + ")\\s*\\(");
}

// Every breach below root's engine3d/, one line each.
std::vector<std::string> StateBreaches(const fs::path& root, const StateCalls& calls)
{
    const std::regex setterCall = CallOf(calls.setters);
    const std::regex senderCall = CallOf(calls.senders);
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
            if (!stateFile && !kRecordSenders.count(file) && std::regex_search(code, m, senderCall))
                problems.push_back(where + m[1].str() + " outside the renderer and the code that draws outside passes");
        }
    }
    std::sort(problems.begin(), problems.end());
    return problems;
}

TEST(DeviceStates, OnlyRenderStateSetsThemAndOnlyTheRendererAndOutsidePassCodeSendRecords)
{
    const fs::path source = testsupport::SourceDir();
    const std::vector<std::string> problems = StateBreaches(source, ReadStateCalls(source));
    EXPECT_TRUE(problems.empty()) << testsupport::JoinLines(problems);
}

TEST(DeviceStates, EveryWayToSetThemIsCaughtOutsideItsPlace)
{
    // Calls planted in a drawable's draw, each to be named; the project's own
    // headers say which calls set states.
    struct {
        const char* call;
        const char* breach;
    } planted[] = {
        {"engine->SetZWriteEnable(false);", "SetZWriteEnable outside engine3d/render3d/render_state.cpp"},
        {"engine->SetBlendMode(1);", "SetBlendMode outside engine3d/render3d/render_state.cpp"},
        {"engine->SetTextureFilter(0, 1, true);", "SetTextureFilter outside engine3d/render3d/render_state.cpp"},
        {"engine->SetWorldMatrix(m);", "SetWorldMatrix outside engine3d/render3d/render_state.cpp"},
        {"engine->SetMipmapColoring(true);", "SetMipmapColoring outside engine3d/render3d/render_state.cpp"},
        {"engine->SetSpriteShaderStages(2, 0, true, c, 0);",
         "SetSpriteShaderStages outside engine3d/render3d/render_state.cpp"},
        {"engine->ResetStates();", "ResetStates outside engine3d/render3d/render_state.cpp"},
        {"ApplyRenderState (*engine, CRenderState().Blend(1));",
         "ApplyRenderState outside the renderer and the code that draws outside passes"},
        {"ApplyScreenSpriteShader(*engine, true, c, 640, 480);",
         "ApplyScreenSpriteShader outside the renderer and the code that draws outside passes"},
        {"ResetDeviceStates(*engine);",
         "ResetDeviceStates outside the renderer and the code that draws outside passes"},
    };
    std::string draw = "bool CMesh::Draw(int pass, CRenderer* renderer, IGraphEngine* engine)\n{\n";
    std::vector<std::string> expected;
    int line = 3;
    for (const auto& p : planted) {
        draw += std::string("    ") + p.call + "\n";
        expected.push_back("engine3d/render3d/mesh.cpp:" + std::to_string(line++) + ": " + p.breach);
    }
    // Where the calls belong, in a comment, and a binding: nothing to name.
    draw += "    // engine->SetCullMode(2) in a comment\n    texture->SetToStage(0);\n    return true;\n}\n";
    testsupport::TempFolder root;
    fs::create_directories(fs::path(root.Path()) / "engine3d/render3d");
    root.Write("engine3d/render3d/mesh.cpp", draw);
    root.Write(kStateFile,
               "bool A(IGraphEngine& e) { return e.SetBlendMode(0) && e.SetCullMode(2); }\n"
               "void ResetDeviceStates(IGraphEngine& engine) { engine.ResetStates(); }\n");
    root.Write("engine3d/render3d/renderer.cpp",
               "ok = ApplyRenderState(engine, needed);\nResetDeviceStates(engine);\n");
    root.Write("engine3d/render3d/seal_view.h", "inline void End(IGraphEngine& e) { e.ResetStates(); }\n");
    expected.push_back("engine3d/render3d/seal_view.h:1: ResetStates outside engine3d/render3d/render_state.cpp");
    std::sort(expected.begin(), expected.end());

    const std::string text =
        testsupport::JoinLines(StateBreaches(root.Path(), ReadStateCalls(testsupport::SourceDir())));
    EXPECT_EQ(text, testsupport::JoinLines(expected)) << text;
}

} // namespace
