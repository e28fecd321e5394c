#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/interfaces/i_ide_wnd.h"
#include "devtools/debugger/analysis/source_link.h"
#include "devtools/debugger/analysis/stepper.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "tests/support/fake_debug_vm.h"
#include "tests/support/fake_environment.h"
#include "tests/support/test_support.h"
#include "tools/debuginfo/debug_info_writer.h"

namespace dpanalysis {
namespace {

namespace cmd = commands;

// Answers the folder chooser from a field and notes each reported result. The number of results
// therefore also shows that one command reports exactly once.
struct ExportViews : IDebuggerViews {
    void SetCaption(const std::string&) override {}
    void ShownFileChanged() override {}
    void ScrollToLine(int) override {}
    void Refresh() override {}
    bool ChooseExportFolder(std::string& chosen) override
    {
        chosen = folder;
        return !folder.empty();
    }
    void ExportFinished(bool ok) override { results.push_back(ok); }
    std::string folder; // empty: the chooser is cancelled
    std::vector<bool> results;
};

// A null window means that no environment is there to receive anything.
struct Environment : IIDEWnd {
    void* GetHWND() override { return window; }
    void* window = nullptr;
};

class SourceLink : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(vm.Attach(&machine)); }
    // The map and variable lists need one entry per source, even if they say nothing. Loading also
    // fills state.files, so image and state describe the same sources.
    void Load(const std::vector<debuginfo::SourceFile>& sources)
    {
        debuginfo::DebugInfo info;
        info.files = sources;
        info.maps.assign(sources.size(), {0});
        info.varLists.assign(sources.size(), {});
        const std::vector<unsigned char> file = debuginfo::MakeFile(1, info);
        ASSERT_TRUE(image.Load(file.data(), file.size(), state.files));
    }
    std::string Folder() const { return platform::fs::FromNativePath(tmp.Path()); }

    testsupport::TempFolder tmp;
    SDebuggerState state;
    CDebugImage image;
    testsupport::FakeDebugVM machine;
    CDebugVM vm;
    CBreakpointList breakpoints;
    // Works on the very objects above and not on copies, so it has to be declared after them;
    // tests change state directly and the next command sees it.
    CStepper stepper{state, image, vm, breakpoints};
    ExportViews views;
};

TEST_F(SourceLink, ExportWritesEverySourceAsStored)
{
    Load({{"scripts\\main.src", "a\r\nb\n"}, {"scripts\\sub.src", "\x82\xa0"}, {"empty.src", ""}});
    ASSERT_TRUE(stepper.Open(&views));
    views.folder = Folder();
    stepper.OnCommand(cmd::kExportSource);
    ASSERT_EQ(views.results, std::vector<bool>{true});
    // Both sources of one folder land in the one folder made for them.
    EXPECT_EQ(testsupport::ReadWholeFile(tmp.Join("scripts/main.src")), "a\r\nb\n");
    EXPECT_EQ(testsupport::ReadWholeFile(tmp.Join("scripts/sub.src")), "\x82\xa0");
    // An empty source must still produce a file; reading alone might not tell an empty file from a
    // missing one.
    EXPECT_TRUE(std::filesystem::exists(tmp.Join("empty.src")));
    EXPECT_EQ(testsupport::ReadWholeFile(tmp.Join("empty.src")), "");

    // Written again over the same files; a folder given with its backslash.
    views.folder = Folder() + "\\";
    stepper.OnCommand(cmd::kExportSource);
    EXPECT_EQ(views.results, (std::vector<bool>{true, true}));
}

TEST_F(SourceLink, ExportFailsWhenCancelled)
{
    Load({{"a.src", "x"}});
    ASSERT_TRUE(stepper.Open(&views));
    stepper.OnCommand(cmd::kExportSource);
    EXPECT_EQ(views.results, std::vector<bool>{false});
    EXPECT_FALSE(std::filesystem::exists(tmp.Join("a.src")));
    // With no chooser at all the export fails just as it does when cancelled.
    EXPECT_FALSE(ExportSources(image, nullptr));
}

// Names from the debug file never write outside the chosen folder.
TEST_F(SourceLink, ExportRefusesNamesLeavingTheFolder)
{
    // The export goes one level below the temporary folder, so a name that climbs out with ".."
    // would land where the last check looks for it.
    std::filesystem::create_directories(tmp.Join("out"));
    const std::string chosen = Folder() + "\\out";
    for (const std::string name : {"..\\up.src", "sub\\..\\..\\up.src", "../up.src", "\\root.src", "C:\\drive.src", ""}) {
        SCOPED_TRACE(name);
        // State and image start fresh for each name, so nothing loaded for the previous one
        // remains.
        state = SDebuggerState();
        image = CDebugImage();
        // The bad name stands between two good ones to show that the export stops there: the first
        // file is written, the last is not.
        Load({{"first.src", "1"}, {name, "bad"}, {"last.src", "3"}});
        EXPECT_FALSE(ExportSources(image, [&](std::string& folder) {
            folder = chosen;
            return true;
        }));
        EXPECT_EQ(testsupport::ReadWholeFile(tmp.Join("out/first.src")), "1"); // written before it stays
        EXPECT_FALSE(std::filesystem::exists(tmp.Join("out/last.src")));
    }
    EXPECT_FALSE(std::filesystem::exists(tmp.Join("up.src")));
}

TEST_F(SourceLink, EnvironmentReadsTheNameWhileHandlingTheLine)
{
    testsupport::TempFolder runtime;
    testsupport::ScopedEnv env("XDG_RUNTIME_DIR", runtime.Path());
    Load({{"scripts\\main.src", "a"}, {"b.src", ""}});
    Environment ide;
    ide.window = reinterpret_cast<void*>(std::uintptr_t{0x5A5A});
    stepper.SetEnvironment(&ide);
    ASSERT_TRUE(stepper.Open(&views));
    state.linkFile = 0;
    state.linkLine = 12;
    {
        testsupport::FakeEnvironment environment(ide.window, "KelpxOpenSourceFile");
        stepper.OnCommand(cmd::kOpenInEnvironment);
        // The fake's fields are filled on its own thread, so they may be read only after the join.
        environment.thread.join();
        // A joined thread cannot be joined again; the empty one put in its place can.
        environment.thread = std::thread([] {});
        EXPECT_EQ(environment.message, kOpenSourceMessage);
        EXPECT_EQ(environment.wparam, 12u);
        EXPECT_EQ(environment.text, "scripts\\main.src");
        EXPECT_EQ(environment.blockSize, std::string("scripts\\main.src").size() + 1);
    }
    // Nothing is sent without a valid file or without the window.
    for (int file : {-1, 2}) {
        state.linkFile = file;
        testsupport::FakeEnvironment environment(ide.window, "KelpxOpenSourceFile");
        stepper.OnCommand(cmd::kOpenInEnvironment);
        EXPECT_EQ(environment.message, 0u);
    }
    // The file is valid again, so the null window is the only reason left to send nothing.
    state.linkFile = 1;
    ide.window = nullptr;
    stepper.OnCommand(cmd::kOpenInEnvironment); // nobody listens: returns at once
}

} // namespace
} // namespace dpanalysis
