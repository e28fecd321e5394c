// Both log libraries as a script binds and calls them, through the real script machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/mainsystem/main_system_registry.h"
#include "devtools/debugger/crayfish/crayfish_log_viewer.h"
#include "devtools/debugger/logviewer/output_log.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis.h"
#include "startup/component_manager.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/script_machine.h"
#include "tests/support/test_support.h"
#include "vm/image/hll_library_table.h"

namespace {

using platform::text::Sjis;

// The return type matters to the test: a function declared int leaves one value on the script's
// stack, a void one such as Output leaves none.
const char* const kDeclarations = R"(library OutputLog
  function int CreateLog string
  function void Output int string
  function void ClearLog int
  function int SaveLog int string
  function int SetSaveOnExit int string
  function int CancelSaveOnExit int
end
library CrayfishLogViewer
  function int Open
  function int Close
  function int IsOpen
  function void SetCaption string
  function int AddText string
  function int Clear
  function void SetFolder string
end
)";

class LogScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both components are created after the registry holds main_ with its folder set, so
        // relative log paths end up under the temporary folder.
        main_.folder = platform::fs::FromNativePath(tmp_.Path()) + "\\";
        CreateMainSystemRegistry();
        RegisterMainSystemObject(&main_);
        ASSERT_TRUE(kDPLogViewerComponent.create({}));
        ASSERT_TRUE(kCrayfishLogViewerComponent.create({}));
        ReleaseMainSystemRegistry(); // the machine brings its own main system
        kelp3vm::SetScriptLibraryResolver(&kelp0::CComponentManager::FindScriptLibrary);
    }
    void TearDown() override
    {
        // The resolver is a process-wide setting, so it is cleared here, before the libraries it
        // looks up are released.
        kelp3vm::SetScriptLibraryResolver(nullptr);
        kCrayfishLogViewerComponent.release();
        kDPLogViewerComponent.release();
    }

    testsupport::TempFolder tmp_;
    testsupport::FakeMainSystem main_{{guids::IKelpxPath}};
};

TEST_F(LogScriptTest, AScriptWritesPagesAndItsOwnLog)
{
    const std::string body = "S_PUSH \"page\"; CALLHLL OutputLog CreateLog; "
                             "PUSH 1; S_PUSH \"ab\\n表\"; CALLHLL OutputLog Output; "
                             "PUSH 1; S_PUSH \"..\\\\out.txt\"; CALLHLL OutputLog SaveLog; "
                             "PUSH 1; S_PUSH \"C:\\\\out.txt\"; CALLHLL OutputLog SetSaveOnExit; "
                             "PUSH 1; S_PUSH \"in.txt\"; CALLHLL OutputLog SaveLog; "
                             "PUSH 7; CALLHLL OutputLog CancelSaveOnExit; "
                             "S_PUSH \"x\\ny\"; CALLHLL CrayfishLogViewer AddText; "
                             "CALLHLL CrayfishLogViewer IsOpen";
    testsupport::Outcome outcome = testsupport::RunProgram(testsupport::MainProgram(body, kDeclarations));
    // In call order: CreateLog gives page 1, SaveLog refuses the parent path (0), SetSaveOnExit
    // refuses the drive path (0), SaveLog accepts in.txt (1), CancelSaveOnExit finds no page 7
    // (0), AddText gives 1 and IsOpen 0.
    EXPECT_EQ(outcome.stack, (std::vector<std::int32_t>{1, 0, 0, 1, 0, 1, 0})) << outcome.errors;
    EXPECT_EQ(GetDPLogViewer()->GetPage(1)->GetLines(), (std::vector<std::string>{"ab", Sjis("表")}));
    EXPECT_EQ(testsupport::ReadWholeFile(tmp_.Join("LOG/in.txt")), "ab\r\n" + std::string(Sjis("表")) + "\r\n");
    // From LOG, the refused "..\out.txt" would have landed here.
    EXPECT_FALSE(std::filesystem::exists(tmp_.Join("out.txt")));
    EXPECT_EQ(GetCrayfishLogViewer()->GetLog().GetLines(), (std::vector<std::string>{"x", "y"}));
}

} // namespace
