// Components report script misuse through the machine's error box.
#include <gtest/gtest.h>

#include <string>

#include "base/interfaces/error_msg_box.h"
#include "tools/qinasm/assembler.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm {
namespace {

TEST(ErrorMsgBoxTest, TextIsShownAsItStandsEvenWithPercentSigns)
{
    qinasm::AssembleOutput out;
    std::string error;
    ASSERT_TRUE(qinasm::Assemble("main main\nfunc main void\n  RETURN\nend\n", out, error)) << error;
    CJaffaVM* vm = new CJaffaVM(nullptr);
    ASSERT_TRUE(vm->InitFromImage(out.image.data(), out.image.size()));
    auto* box = static_cast<IErrorMsgBox*>(vm->QueryInterface(&guids::IErrorMsgBox));
    ASSERT_NE(box, nullptr);

    testing::internal::CaptureStderr();
    box->Show("part %s %d 100%");
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("part %s %d 100%"), std::string::npos) << shown;
    vm->Release();
}

} // namespace
} // namespace kelp3vm
