/*
 * Sets up a live debugger session for each test: a small script runs in a real machine, a document
 * attaches to it and takes its groups from a generated file, and a watch window opens over that
 * document. The helpers then drive the window through messages, as a user would, and tests check
 * the frame, the document, the machine or the registry. They all go through the frame except
 * Stored, so it must exist when they are called.
 */
#pragma once
// The variable watch's tests' fixture: the script's globals and the watch
// opened over its machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devtools/debugger/variable/dp_variable.h"
#include "devtools/debugger/variable/var_frame.h"
#include "platform/registry/registry_store.h"
#include "platform/ui/dev_window.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "tests/support/script_machine.h"
#include "tests/support/test_support.h"
#include "tools/debuginfo/group_file_writer.h"

namespace varwindowstest {

namespace pw = platform::window;
namespace ui = platform::ui;
using dpvariable::CVarFrame;
using dpvariable::CVarWnd;

// Full paths with the root key in front, the form in which the fixture hands keys to the registry
// calls.
inline const std::string kMainKey = std::string("HKEY_CURRENT_USER\\") + dpvariable::kMainKey;
inline const std::string kFontKey = std::string("HKEY_CURRENT_USER\\") + dpvariable::kFontKey;

// Globals: score, speed, title, pos, table, fn, on, grid, list (60 of Pos);
// main's locals count and label.
inline const std::string kProgram = "main main\nstruct Pos\nmember int x\nmember string name\nend\n"
                             "global int score = 5\nglobal float speed\nglobal string title = \"hello\"\n"
                             "global struct:Pos pos\nglobal array_int table\nglobal functype fn\nglobal bool on\n"
                             "global array_int grid rank=2\nglobal array_struct:Pos list\n"
                             "func main int\nlocal int count\nlocal string label\n" +
    testsupport::Lines("PUSH_GLOBALPAGE; PUSH 4; PUSH 3; PUSH 1; A_ALLOC; "
                       "PUSH_GLOBALPAGE; PUSH 7; PUSH 2; PUSH 3; PUSH 2; A_ALLOC; "
                       "PUSH_GLOBALPAGE; PUSH 8; PUSH 60; PUSH 1; A_ALLOC; "
                       "PUSH_LOCALPAGE; PUSH 0; PUSH 7; ASSIGN; POP; " +
                       std::string(testsupport::kSpin)) +
    "end\n";

// In declaration order, so an index here is also the global's index and its row in the unfiltered
// globals pane: "list" is 8.
inline const char* const kNames[] = {"score", "speed", "title", "pos", "table", "fn", "on", "grid", "list"};

// A point on a pane's row.
inline std::intptr_t RowPoint(int row, int x = 10) { return pw::MakeLong(std::uint32_t(x), std::uint32_t(row * 16 + 5)); }

class VarWindows : public testing::Test {
protected:
    void SetUp() override
    {
        // The 21 instructions ahead of the spin allocate table, grid and list and set count to 7;
        // rows read earlier would lack them.
        m.RunSteps(100);
        ASSERT_TRUE(doc.Attach(m.vm));
        // "score" and "speed" in the group "Menu", the rest in "Game".
        std::vector<debuginfo::GroupRecord> records;
        for (const char* name : kNames)
            records.push_back({name, std::string(name).front() == 's' ? "src\\Menu\\menu.jaf" : "src\\Game\\main.jaf"});
        folder.Write("Game.DebugV", debuginfo::MakeGroupFile(records));
        ASSERT_TRUE(doc.Build(folder.Join("Game.DebugV")));
        // Written before Open, which takes the client size from here; with no main key it would be
        // 1024 by 768.
        platform::registry::WriteDWORD(kMainKey, "WindowWidth", 640);
        platform::registry::WriteDWORD(kMainKey, "WindowHeight", 400);
        frame = std::make_unique<CVarFrame>(doc);
        ASSERT_TRUE(frame->Open());
    }
    void TearDown() override
    {
        // The frame refers to doc, so it goes first; leftover messages are then drained, with a
        // bound so that reposting cannot hang the run.
        frame.reset();
        pw::Message message;
        for (int i = 0; i < 1000 && pw::PeekMessage(message); ++i)
            pw::DispatchMessage(message);
    }
    CVarWnd& Pane(int mode) { return frame->Pane(mode); }
    void Click(int mode, int row, std::uint32_t message = pw::WM_LBUTTONUP)
    {
        // RowPoint assumes 16-pixel rows, the medium font: row 3 gives y = 53, inside 48 to 63.
        ui::SendPaneMessage(Pane(mode).GetHandle(), message, 0, RowPoint(row));
    }
    void Command(std::uint32_t command) { pw::SendMessage(frame->GetWindow(), pw::WM_COMMAND, command, 0); }
    // Empty for a missing value and for one not four bytes long. Bytes are little-endian: 0x80,
    // 0x02, 0, 0 gives 128 + 512 = 640.
    std::optional<std::uint32_t> Stored(const std::string& key, const std::string& name)
    {
        platform::registry::Value value;
        if (!platform::registry::ReadValue(key, name, value) || value.bytes.size() != 4)
            return std::nullopt;
        return std::uint32_t(value.bytes[0]) | std::uint32_t(value.bytes[1]) << 8 |
            std::uint32_t(value.bytes[2]) << 16 | std::uint32_t(value.bytes[3]) << 24;
    }
    // The status line after the frame's second.
    std::string Status()
    {
        // Sending the timer message directly refreshes the text without waiting.
        pw::SendMessage(frame->GetWindow(), pw::WM_TIMER, CVarFrame::kTimerId, 0);
        return frame->Status().window.GetText(0);
    }

    // Member order matters: the folder precedes the variable naming it, and destruction runs
    // backwards, frame before doc before machine.
    testsupport::TempFolder tmp;
    testsupport::ScopedEnv config{"XDG_CONFIG_HOME", tmp.Join("config")};
    testsupport::ScriptMachine m{kProgram, testsupport::WithSystem(5)};
    dpvariable::CVarDocument doc;
    testsupport::TempFolder folder;
    std::unique_ptr<CVarFrame> frame;
};

} // namespace varwindowstest
