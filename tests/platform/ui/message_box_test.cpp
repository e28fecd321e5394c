/*
 * Checks how a message box is answered with nobody there to click: first by the headless backend's
 * default, then by an answer provider the test installs, whose No must come back as the matching
 * button id.
 */
#include "platform/ui/message_box.h"

#include <gtest/gtest.h>

#include "platform/text/sjis.h"

namespace ui = platform::ui;
using platform::text::Sjis;

TEST(YesNoMessage, HeadlessAnswersTheDefaultYes)
{
    EXPECT_EQ(ui::HeadlessMessageBoxBackend().Show({nullptr, "c", "t", ui::MessageButtons::YesNo}),
              ui::MessageAnswer::Yes);
    EXPECT_EQ(ui::HeadlessMessageBoxBackend().Show({nullptr, "c", "t", ui::MessageButtons::OkCancel}),
              ui::MessageAnswer::Ok);

    testing::internal::CaptureStderr();
    EXPECT_EQ(ui::ShowYesNoMessage(nullptr, Sjis("ゲーム"), Sjis("ゲームを終了しますか？")), ui::kIdYes);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("ゲームを終了しますか？"), std::string::npos); // shown as UTF-8
}

TEST(YesNoMessage, MapsTheAnswerToButtonIds)
{
    ui::MessageBoxRequest seen;
    ui::SetMessageAnswerProvider([&](const ui::MessageBoxRequest& request) {
        seen = request;
        return ui::MessageAnswer::No;
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(ui::ShowYesNoMessage(nullptr, "caption", "text"), ui::kIdNo);
    // Ends the capture and drops its text, since gtest allows only one stderr capture at a time.
    testing::internal::GetCapturedStderr();
    // The lambda writes to the local seen by reference, so it must not stay installed after this
    // test returns.
    ui::SetMessageAnswerProvider({});
    EXPECT_EQ(seen.buttons, ui::MessageButtons::YesNo);
    EXPECT_EQ(seen.caption, "caption");
}
