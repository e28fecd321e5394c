/*
 * Checks the message box helpers through their two outlets: without an answer provider a box ends
 * up as text on standard error, and with one the provider receives the request and its answer
 * decides the result. Caption and provider are program-wide state, so the fixture resets both
 * after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "platform/ui/message_box.h"

using platform::text::Sjis;
namespace ui = platform::ui;

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ui::SetMessageAnswerProvider(nullptr);
        usernotice::SetMessageCaption("");
    }
};

TEST_F(MessageBoxTest, ErrorBoxPrintsCaptionAndTextAndYieldsFalse)
{
    usernotice::SetMessageCaption(Sjis("テストゲーム"));
    testing::internal::CaptureStderr();
    const bool result = ShowErrorMessage(Sjis("ファイル %s が開けません (%d)"), "a.txt", 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[テストゲーム] ファイル a.txt が開けません (3)\n");
    EXPECT_FALSE(result);
}

TEST_F(MessageBoxTest, LongTextIsCutAt16383Bytes)
{
    const std::string longText(20000, 'x');
    testing::internal::CaptureStderr();
    ShowInfoMessage("%s", longText.c_str());
    // The 20000 characters are cut to 16383 and the line feed comes on top, so 16384 bytes arrive;
    // with an empty caption no bracketed prefix is printed.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(16383, 'x') + "\n");
}

TEST_F(MessageBoxTest, ButtonsAndAnswers)
{
    std::vector<ui::MessageButtons> seen;
    // The provider captures this by reference, so a later assignment changes the answer from the
    // next box on.
    ui::MessageAnswer answer = ui::MessageAnswer::Ok;
    ui::SetMessageAnswerProvider([&](const ui::MessageBoxRequest& request) {
        seen.push_back(request.buttons);
        return answer;
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowConfirmMessage("ok?"), IDOK);
    answer = ui::MessageAnswer::Cancel; // the player closed the box
    EXPECT_EQ(ShowConfirmMessage("ok?"), IDCANCEL);
    // The provider still answers Cancel here, yet a box with only an OK button reports IDOK.
    EXPECT_EQ(ShowInfoMessage("info"), IDOK);
    EXPECT_FALSE(ShowErrorMessage("error"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(seen,
              (std::vector<ui::MessageButtons>{ui::MessageButtons::OkCancel, ui::MessageButtons::OkCancel,
                                               ui::MessageButtons::Ok, ui::MessageButtons::Ok}));
}

TEST_F(MessageBoxTest, HeadlessConfirmAnswersOk)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowConfirmMessage("continue?"), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "continue?\n");
}

} // namespace
