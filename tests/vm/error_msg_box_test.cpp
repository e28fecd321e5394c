// Components report script misuse through the machine's error box.
#include <gtest/gtest.h>

#include <string>

#include "base/interfaces/error_msg_box.h"
#include "tests/support/script_machine.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm {
namespace {

TEST(ErrorMsgBoxTest, TextIsShownAsItStandsEvenWithPercentSigns)
{
    testsupport::ScriptMachine machine("main main\nfunc main void\n  RETURN\nend\n");
    ASSERT_TRUE(machine.loaded);
    auto* box = static_cast<IErrorMsgBox*>(machine.vm->QueryInterface(&guids::IErrorMsgBox));
    ASSERT_NE(box, nullptr);

    testing::internal::CaptureStderr();
    // If Show used this text as a printf format, %s and %d would read arguments nobody passed and
    // the final % would start an incomplete directive. Finding the text unchanged shows that it is
    // written as plain data.
    box->Show("part %s %d 100%");
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("part %s %d 100%"), std::string::npos) << shown;
}

} // namespace
} // namespace kelp3vm
