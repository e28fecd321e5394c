// Layers point one way: platform/ at the bottom, then base/, then the script
// machine and the subsystems, then the developer tools that inspect them, then
// the main system (startup/) and the programs on top; inside an area built in
// layers of its own, its sub-folders rank the same way. This test reads every source's quoted includes and every CMake
// link list of the product folders and fails on an include or a link that
// points to a higher layer or sub-folder, to a sibling the list below does not
// name, or into a folder-level cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/support/build_paths.h"

namespace {

namespace fs = std::filesystem;

// The product folders and their layers.
const std::map<std::string, int> kLayer = {
    {"platform", 0}, {"base", 1},     {"vm", 2},       {"data", 2},    {"render", 2}, {"services", 2},
    {"parts", 2},    {"engine3d", 2}, {"devtools", 3}, {"startup", 4}, {"app", 5},    {"tools", 5},
};

// Siblings of one layer that may use each other: a subsystem is a client of
// another only where the design makes it one. Each edge points one way, so
// they can form no cycle.
const std::set<std::pair<std::string, std::string>> kAllowedEdges = {
    {"render", "data"},     // the CG manager reads the game's archives
    {"parts", "render"},    // the parts engine draws through the sprite and CG services
    {"parts", "data"},      // parts read EX tables and archives
    {"parts", "services"},  // parts read input, play sounds, use the table random generator and the clipboard
    {"services", "data"},   // the sound engine reads its archives and the EX table
};

// Areas built in layers of their own: each one's sub-folders, lowest first. A
// sub-folder uses its own and lower ones, never a higher one; a file outside
// the listed sub-folders breaks the order too. A listed folder holds the
// folders below it that the list does not name itself.
const std::map<std::string, std::vector<std::string>> kSubLayers = {
    {"engine3d", {"foundation", "model", "scene", "render3d", "core"}},
    {"parts", {"sprites", "flat", "core", "widgets", "activity", "engine"}},
    {"devtools",
     {"kit", "debugger/kit", "debugger/logviewer", "debugger/crayfish", "debugger/analysis", "debugger/variable",
      "monitors/kit", "monitors/sound", "monitors/parts"}},
};

struct Edge {
    std::string from;
    std::string to;
    std::string where; // file and line, or CMake file and target
};

std::string TopFolder(const std::string& path)
{
    const auto slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The sub-folder of a layered area that a folder (below the area, "" for the
// area itself) lies in: the longest listed one that is the folder or holds
// it; the folder itself when none is.
std::string ListedSubFolder(const std::string& area, const std::string& folder)
{
    std::string best;
    for (const std::string& sub : kSubLayers.at(area))
        if ((folder == sub || folder.rfind(sub + "/", 0) == 0) && sub.size() > best.size())
            best = sub;
    return best.empty() ? folder : best;
}

// The sub-folder of its area that a path below the area lies in.
std::string SubFolder(const std::string& path)
{
    const auto first = path.find('/');
    const auto last = path.rfind('/');
    const std::string folder = first == last ? std::string() : path.substr(first + 1, last - first - 1);
    return ListedSubFolder(TopFolder(path), folder);
}

// The rank of an area's sub-folder, -1 when the area does not list it.
int SubRank(const std::string& area, const std::string& sub)
{
    const auto& subs = kSubLayers.at(area);
    const auto it = std::find(subs.begin(), subs.end(), sub);
    return it == subs.end() ? -1 : int(it - subs.begin());
}

// Edges between sub-folders of one area: "area/sub" at both ends.
void NoteSubEdge(const std::string& area, const std::string& from, const std::string& to, const std::string& where,
                 std::vector<Edge>& edges)
{
    if (from != to)
        edges.push_back({area + "/" + from, area + "/" + to, where});
}

// Quoted includes of every C++ source below the product folders.
void CollectIncludes(const fs::path& root, std::vector<Edge>& edges, std::vector<Edge>& subEdges)
{
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    for (const auto& [folder, layer] : kLayer) {
        const fs::path dir = root / folder;
        if (!fs::is_directory(dir))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".hpp" && ext != ".inl"))
                continue;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch m;
                if (!std::regex_search(line, m, kInclude))
                    continue;
                const std::string to = TopFolder(m[1].str());
                const std::string file = fs::relative(entry.path(), root).generic_string();
                const std::string where = file + ":" + std::to_string(number);
                if (!to.empty() && to != folder && (kLayer.count(to) || to == "tests" || to == "bench" || to == "fuzz"))
                    edges.push_back({folder, to, where});
                if (to == folder && kSubLayers.count(folder))
                    NoteSubEdge(folder, SubFolder(file), SubFolder(m[1].str()), where, subEdges);
            }
        }
    }
}

// The calls of one CMake command in a file, arguments split on white space.
std::vector<std::vector<std::string>> Calls(const std::string& text, const std::string& command)
{
    std::vector<std::vector<std::string>> calls;
    const std::regex start("(^|[^A-Za-z0-9_])" + command + R"(\s*\()");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), start); it != std::sregex_iterator(); ++it) {
        const std::size_t open = it->position() + it->length();
        const std::size_t close = text.find(')', open);
        if (close == std::string::npos)
            break;
        std::istringstream args(text.substr(open, close - open));
        std::vector<std::string> words;
        for (std::string word; args >> word;)
            words.push_back(word);
        if (!words.empty())
            calls.push_back(words);
    }
    return calls;
}

std::string WithoutComments(const std::string& text)
{
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out += line.substr(0, line.find('#')) + "\n";
    return out;
}

// Link lists: the module targets (tobin_module, tobin_module_flat and the
// groups of tobin_module_group) and what every target of a product folder
// links. A module of a layered area belongs to the sub-folder its directory
// names; a group stands for the whole area.
void CollectLinks(const fs::path& root, std::vector<Edge>& edges, std::vector<Edge>& subEdges)
{
    std::map<std::string, std::string> folderOf;            // module target -> folder
    std::map<std::string, std::string> subOf;               // module target of a layered area -> sub-folder
    std::vector<std::pair<std::string, std::string>> files; // folder, CMake text
    for (const auto& [folder, layer] : kLayer) {
        const fs::path dir = root / folder;
        if (!fs::is_directory(dir))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (entry.path().filename() != "CMakeLists.txt")
                continue;
            const std::string text = WithoutComments(testsupport::ReadWholeFile(entry.path().string()));
            files.emplace_back(folder, text);
            for (const char* command : {"tobin_module", "tobin_module_flat", "tobin_module_group"})
                for (const auto& call : Calls(text, command)) {
                    folderOf[call[0]] = folder;
                    // A module's folder is written "${dir}/<sub-folder>".
                    if (kSubLayers.count(folder))
                        subOf[call[0]] = std::string(command) != "tobin_module_group" && call.size() > 1 &&
                                call[1].find('/') != std::string::npos
                            ? ListedSubFolder(folder, call[1].substr(call[1].find('/') + 1))
                            : std::string();
                }
        }
    }
    for (const auto& file : files) {
        const std::string& folder = file.first;
        const std::string& text = file.second;
        auto note = [&](const std::string& target, const std::vector<std::string>& deps, std::size_t first) {
            for (std::size_t i = first; i < deps.size(); ++i) {
                auto it = folderOf.find(deps[i]);
                if (it == folderOf.end())
                    continue;
                const std::string where = folder + "/CMakeLists.txt: " + target + " links " + deps[i];
                if (it->second != folder)
                    edges.push_back({folder, it->second, where});
                // A group links its area's modules; a module never links its group.
                else if (subOf.count(target) && !subOf[target].empty() && subOf.count(deps[i]))
                    NoteSubEdge(folder, subOf[target], subOf[deps[i]].empty() ? "*" : subOf[deps[i]], where, subEdges);
            }
        };
        for (const char* command : {"tobin_module", "tobin_module_flat"})
            for (const auto& call : Calls(text, command))
                note(call[0], call, 2);
        for (const auto& call : Calls(text, "tobin_module_group"))
            note(call[0], call, 1);
        for (const auto& call : Calls(text, "target_link_libraries"))
            note(call[0], call, 1);
    }
}

// A sub-folder edge points down: both ends listed, the target lower.
bool AllowedSub(const Edge& edge)
{
    const std::string area = TopFolder(edge.from);
    const int from = SubRank(area, edge.from.substr(area.size() + 1));
    const int to = SubRank(area, edge.to.substr(area.size() + 1));
    return from >= 0 && to >= 0 && to < from;
}

bool Allowed(const Edge& edge)
{
    const auto from = kLayer.find(edge.from);
    const auto to = kLayer.find(edge.to);
    if (from == kLayer.end() || to == kLayer.end())
        return false; // product code never reaches into tests, benchmarks or fuzz targets
    return to->second < from->second || kAllowedEdges.count({edge.from, edge.to}) != 0;
}

// Every folder-level cycle's path, found by depth-first search over all edges.
std::vector<std::string> Cycles(const std::vector<Edge>& edges)
{
    std::map<std::string, std::set<std::string>> next;
    for (const Edge& edge : edges)
        next[edge.from].insert(edge.to);
    std::vector<std::string> cycles;
    std::map<std::string, int> state; // 0 new, 1 on the path, 2 done
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& node) {
        state[node] = 1;
        path.push_back(node);
        for (const std::string& to : next[node]) {
            if (state[to] == 1) {
                std::string text;
                for (auto it = std::find(path.begin(), path.end(), to); it != path.end(); ++it)
                    text += *it + " -> ";
                cycles.push_back(text + to);
            } else if (state[to] == 0) {
                visit(to);
            }
        }
        path.pop_back();
        state[node] = 2;
    };
    for (const auto& [node, targets] : next)
        if (state[node] == 0)
            visit(node);
    return cycles;
}

// Every breach in the tree at root, one line each.
std::vector<std::string> Check(const fs::path& root)
{
    std::vector<Edge> edges;
    std::vector<Edge> subEdges;
    CollectIncludes(root, edges, subEdges);
    CollectLinks(root, edges, subEdges);
    std::vector<std::string> problems;
    for (const Edge& edge : edges)
        if (!Allowed(edge))
            problems.push_back(edge.where + ": " + edge.from + " reaches up or across into " + edge.to);
    for (const Edge& edge : subEdges)
        if (!AllowedSub(edge))
            problems.push_back(edge.where + ": " + edge.from + " reaches up or across into " + edge.to);
    for (const std::string& cycle : Cycles(edges))
        problems.push_back("folder cycle: " + cycle);
    return problems;
}

TEST(Layering, TheTreeKeepsItsLayers)
{
    const std::vector<std::string> problems = Check(testsupport::SourceDir());
    EXPECT_TRUE(problems.empty()) << testsupport::JoinLines(problems);
}

TEST(Layering, UpwardAndSidewaysIncludesLinksAndCyclesAreCaught)
{
    testsupport::TempFolder root;
    for (const char* folder : {"platform", "base", "vm", "data", "render", "startup"})
        fs::create_directories(fs::path(root.Path()) / folder);
    root.Write("base/a.h", "#include \"platform/p.h\"\n#include \"startup/main.h\"\n");
    root.Write("vm/b.cpp", "// fine\n#include \"base/a.h\"\n  #  include \"data/table.h\"\n");
    root.Write("data/c.cpp", "#include \"vm/b.h\"\n");
    root.Write("render/d.cpp", "#include \"data/table.h\"\n#include <vector>\n#include \"local.h\"\n");
    root.Write("startup/e.cpp", "#include \"vm/b.h\"\n#include \"tests/support/x.h\"\n");
    root.Write("vm/CMakeLists.txt", "# a comment naming startup\ntobin_module(vm ${DIR}\n  base startup)\n");
    root.Write("startup/CMakeLists.txt", "tobin_module_flat(startup ${DIR} base vm)\n");
    root.Write("render/CMakeLists.txt", "tobin_module(render ${DIR} base)\ntarget_link_libraries(render PRIVATE vm)\n");

    const std::vector<std::string> problems = Check(root.Path());
    const std::string text = testsupport::JoinLines(problems);
    auto has = [&](const std::string& part) { return text.find(part) != std::string::npos; };
    EXPECT_TRUE(has("base/a.h:2: base reaches up or across into startup")) << text;
    EXPECT_TRUE(has("vm/b.cpp:3: vm reaches up or across into data")) << text;
    EXPECT_TRUE(has("data/c.cpp:1: data reaches up or across into vm")) << text;
    EXPECT_TRUE(has("startup/e.cpp:2: startup reaches up or across into tests")) << text;
    EXPECT_TRUE(has("vm/CMakeLists.txt: vm links startup")) << text;
    EXPECT_TRUE(has("render/CMakeLists.txt: render links vm")) << text;
    EXPECT_TRUE(has("folder cycle: ")) << text;
    // Allowed edges: downward, and the listed sibling client.
    EXPECT_FALSE(has("base/a.h:1")) << text;
    EXPECT_FALSE(has("render/d.cpp")) << text;
    EXPECT_FALSE(has("startup/e.cpp:1")) << text;
    EXPECT_FALSE(has("startup links")) << text;
    const auto breaches = std::count_if(problems.begin(), problems.end(),
                                        [](const std::string& p) { return p.rfind("folder cycle", 0) != 0; });
    EXPECT_EQ(breaches, 6) << text;
}

TEST(Layering, SubFoldersOfALayeredAreaRankAsTopFoldersDo)
{
    testsupport::TempFolder root;
    for (const char* folder : {"base", "engine3d/foundation", "engine3d/model", "engine3d/core", "engine3d/extra"})
        fs::create_directories(fs::path(root.Path()) / folder);
    root.Write("engine3d/model/a.cpp",
               "#include \"engine3d/model/a.h\"\n#include \"engine3d/foundation/f.h\"\n"
               "#include \"engine3d/scene/s.h\"\n");
    root.Write("engine3d/core/b.cpp", "#include \"engine3d/model/a.h\"\n#include \"base/x.h\"\n");
    root.Write("engine3d/foundation/f.h", "#include \"engine3d/core/b.h\"\n");
    root.Write("engine3d/extra/c.cpp", "#include \"engine3d/foundation/f.h\"\n");
    root.Write("engine3d/top.cpp", "#include \"engine3d/model/a.h\"\n");
    root.Write("engine3d/CMakeLists.txt",
               "tobin_module(engine3d_foundation ${dir}/foundation base)\n"
               "tobin_module(engine3d_model ${dir}/model engine3d_foundation)\n"
               "tobin_module(engine3d_core ${dir}/core engine3d_model)\n"
               "tobin_module(engine3d_scene ${dir}/scene engine3d_core)\n"
               "tobin_module_group(engine3d engine3d_scene engine3d_core)\n"
               "target_link_libraries(engine3d_foundation PRIVATE engine3d)\n");

    const std::vector<std::string> problems = Check(root.Path());
    const std::string text = testsupport::JoinLines(problems);
    auto has = [&](const std::string& part) { return text.find(part) != std::string::npos; };
    EXPECT_TRUE(has("engine3d/model/a.cpp:3: engine3d/model reaches up or across into engine3d/scene")) << text;
    EXPECT_TRUE(has("engine3d/foundation/f.h:1: engine3d/foundation reaches up or across into engine3d/core")) << text;
    EXPECT_TRUE(has("engine3d/extra/c.cpp:1: engine3d/extra reaches up")) << text;
    EXPECT_TRUE(has("engine3d/top.cpp:1: engine3d/ reaches up")) << text;
    EXPECT_TRUE(has("engine3d_scene links engine3d_core")) << text;
    EXPECT_TRUE(has("engine3d_foundation links engine3d")) << text;
    // Downward includes and links, a file's own sub-folder, another top folder and the group.
    EXPECT_FALSE(has("a.cpp:1")) << text;
    EXPECT_FALSE(has("a.cpp:2")) << text;
    EXPECT_FALSE(has("b.cpp")) << text;
    EXPECT_FALSE(has("engine3d_model links")) << text;
    EXPECT_FALSE(has("engine3d_core links")) << text;
    EXPECT_FALSE(has("engine3d links")) << text;
    EXPECT_EQ(problems.size(), 6u) << text;
}

TEST(Layering, NestedSubFoldersRankByTheClosestListedFolder)
{
    testsupport::TempFolder root;
    for (const char* folder :
         {"devtools/kit", "devtools/debugger/kit", "devtools/monitors/sound", "devtools/monitors/parts/deeper"})
        fs::create_directories(fs::path(root.Path()) / folder);
    root.Write("devtools/debugger/kit/a.h",
               "#include \"devtools/kit/k.h\"\n#include \"devtools/debugger/variable/v.h\"\n");
    root.Write("devtools/monitors/sound/s.cpp",
               "#include \"devtools/monitors/kit/w.h\"\n#include \"devtools/monitors/parts/p.h\"\n");
    // A folder the list does not name belongs to the listed one above it.
    root.Write("devtools/monitors/parts/deeper/d.cpp", "#include \"devtools/monitors/sound/s.h\"\n");
    root.Write("devtools/debugger/x.cpp", "#include \"devtools/kit/k.h\"\n");
    root.Write("devtools/CMakeLists.txt",
               "tobin_module(devtools_kit ${dir}/kit base)\n"
               "tobin_module(devtools_sound ${dir}/monitors/sound devtools_kit devtools_parts)\n"
               "tobin_module(devtools_parts ${dir}/monitors/parts devtools_sound devtools_kit)\n");

    const std::vector<std::string> problems = Check(root.Path());
    const std::string text = testsupport::JoinLines(problems);
    auto has = [&](const std::string& part) { return text.find(part) != std::string::npos; };
    EXPECT_TRUE(has("devtools/debugger/kit/a.h:2: devtools/debugger/kit reaches up or across into "
                    "devtools/debugger/variable"))
        << text;
    EXPECT_TRUE(has("devtools/monitors/sound/s.cpp:2: devtools/monitors/sound reaches up")) << text;
    EXPECT_TRUE(has("devtools/debugger/x.cpp:1: devtools/debugger reaches up")) << text;
    EXPECT_TRUE(has("devtools_sound links devtools_parts")) << text;
    EXPECT_EQ(problems.size(), 4u) << text;
}

} // namespace
