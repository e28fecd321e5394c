/*
 * Runs the VM error dialog and the open-web dialog without a screen. A scripted provider stands in
 * for the user: it sends the dialog procedure the messages a real window would send and keeps the
 * window so that the tests can look at its controls afterwards. Other tests check the line-end
 * conversion on its own, the output when no provider is set, and whether the labels fit the dialog
 * templates. Texts go in as Shift_JIS through Sjis, since the dialogs hold them in that encoding.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/usernotice/open_web_dlg.h"
#include "base/usernotice/vm_error_dialog.h"
#include "platform/text/sjis.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/dialog_layout.h"
#include "platform/ui/dialog_provider.h"

using platform::text::Sjis;
using usernotice::COpenWebDlg;
using usernotice::CVMErrorDialog;
namespace ui = platform::ui;

namespace {

// Plays the user: initialises the dialog, checks boxes, sends commands (or a
// close) until the dialog ends; keeps the window for inspection.
class CScriptedDialog final : public ui::IDialogProvider {
public:
    std::vector<int> checks;
    std::vector<int> commands; // 0 stands for the close box (WM_CLOSE)
    // Outlives RunModal so that a test can read the controls after Show returns; the next run
    // replaces it.
    std::unique_ptr<ui::CDialogWindow> window;

    std::intptr_t RunModal(const ui::DialogTemplate& dialogTemplate, void*, ui::DialogProcedure procedure,
                           std::intptr_t param, std::intptr_t defaultResult) override
    {
        window = std::make_unique<ui::CDialogWindow>(dialogTemplate);
        // Only this message carries param; the later ones pass 0, so whatever the procedure needs
        // from it must be kept from this call.
        procedure(window.get(), ui::WM_INITDIALOG, 0, param);
        // Boxes are ticked after the initialisation, which could otherwise reset them, and before
        // the commands that read them.
        for (int id : checks)
            window->SetChecked(id, true);
        for (int command : commands) {
            // A dialog that has ended gets no further messages, so commands left in the script are
            // ignored.
            if (window->Ended())
                break;
            if (command == 0)
                procedure(window.get(), ui::WM_CLOSE, 0, 0);
            else
                procedure(window.get(), ui::WM_COMMAND, static_cast<std::uintptr_t>(command), 0);
        }
        // When the script runs out with the dialog still open, the caller's default is the answer,
        // as if nobody had replied.
        return window->Ended() ? window->Result() : defaultResult;
    }
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { ui::SetDialogProvider(&script_); }
    // The provider is a global pointer to a member of this fixture, so it must be cleared before
    // the fixture goes; the headless test also relies on none being set.
    void TearDown() override { ui::SetDialogProvider(nullptr); }
    CScriptedDialog script_;
};

// The message holds a bare line feed on purpose: the edit control must show it as CR LF, while the
// clipboard text keeps it as it is.
CVMErrorDialog MakeErrorDialog(bool continueAllowed)
{
    CVMErrorDialog dialog;
    dialog.SetMessage(Sjis("配列の範囲外です\n行 12"));
    dialog.AddCallStackLine("main");
    dialog.AddCallStackLine("sub@3");
    dialog.SetContinueAllowed(continueAllowed);
    return dialog;
}

TEST_F(DialogTest, ErrorDialogWithoutContinueDisablesItAndEscapeStops)
{
    CVMErrorDialog dialog = MakeErrorDialog(false);
    script_.commands = {ui::kCancelCommand};
    EXPECT_EQ(dialog.Show(nullptr), 0);
    const ui::CDialogWindow& w = *script_.window;
    EXPECT_FALSE(w.IsItemEnabled(CVMErrorDialog::kContinueButton));
    // With the continue button disabled, the focus has to start on the stop button.
    EXPECT_EQ(w.Focus(), CVMErrorDialog::kStopButton);
    EXPECT_EQ(w.GetItemText(CVMErrorDialog::kMessageEdit), Sjis("配列の範囲外です\r\n行 12"));
    EXPECT_EQ(w.ListStrings(CVMErrorDialog::kCallStackList), (std::vector<std::string>{"main", "sub@3"}));
    EXPECT_EQ(w.Caption(), Sjis("Kelp3VMｴﾗｰ"));
}

TEST_F(DialogTest, ErrorDialogContinueReadsSkipBox)
{
    // A ticked skip box counts only together with continue: the third row ticks it but stops, so
    // SkipFromNowOn stays false.
    struct Case {
        bool checked;
        int command;
        int result;
        bool skip;
    } cases[] = {
        {false, CVMErrorDialog::kContinueButton, 1, false},
        {true, CVMErrorDialog::kContinueButton, 1, true},
        {true, CVMErrorDialog::kStopButton, 0, false},
        {false, 0, 0, false}, // the close box does nothing; the headless default stops
    };
    for (const Case& c : cases) {
        CVMErrorDialog dialog = MakeErrorDialog(true);
        // Set afresh for every case, because the script object is shared and a tick would carry
        // over.
        script_.checks = c.checked ? std::vector<int>{CVMErrorDialog::kSkipCheck} : std::vector<int>{};
        script_.commands = {c.command};
        EXPECT_EQ(dialog.Show(nullptr), c.result) << c.command;
        EXPECT_EQ(dialog.SkipFromNowOn(), c.skip) << c.command;
        EXPECT_TRUE(script_.window->IsItemEnabled(CVMErrorDialog::kContinueButton));
    }
}

TEST_F(DialogTest, ErrorDialogCopiesMessageAndCallStack)
{
    CVMErrorDialog dialog = MakeErrorDialog(true);
    script_.commands = {CVMErrorDialog::kCopyButton};
    // Empties the clipboard first, so that text left by another test cannot satisfy the check.
    ui::SetClipboardText("");
    EXPECT_EQ(dialog.Show(nullptr), 0); // copying does not end the dialog
    EXPECT_FALSE(script_.window->Ended());
    EXPECT_EQ(ui::GetClipboardText(),
              std::string(Sjis("配列の範囲外です\n行 12")) + Sjis("\n\n関数呼び出しスタック:\n") + "main\nsub@3\n");
}

TEST(VMErrorDialogText, LineFeedsBecomeCRLFOutsideTwoByteCharacters)
{
    // The conversion steps by characters, not bytes: a lead byte takes the next byte with it
    // unseen. So 0x82 followed by a line feed gains no carriage return, while 0x95 0x5C is one
    // whole character and the line feed after it does.
    const struct {
        std::string in, out;
    } cases[] = {
        {"a\nb\n", "a\r\nb\r\n"}, {"", ""},
        {"\n\n", "\r\n\r\n"},     {"\x95\x5C\n", "\x95\x5C\r\n"}, // trail byte 0x5C is no separator
        {"\x82\n", "\x82\n"},                                     // the byte after a lead byte is copied as it is
        {"end\x82", "end\x82"},                                   // a lone lead byte at the end
        {"\xA0\n", "\xA0\r\n"},                                   // 0xA0 is not a lead byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVMErrorDialog::ToCRLF(c.in), c.out) << c.in;
}

// Uses no fixture, so no provider is set and Show writes the texts to stderr and returns 0,
// although continuing is allowed. The literals searched for are not passed through Sjis, so the
// output must have been converted back.
TEST(HeadlessDialog, ErrorDialogPrintsItsTextsAndStops)
{
    CVMErrorDialog dialog = MakeErrorDialog(true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dialog.Show(nullptr), 0);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Kelp3VMｴﾗｰ"), std::string::npos) << out;
    EXPECT_NE(out.find("配列の範囲外です"), std::string::npos) << out;
    EXPECT_NE(out.find("sub@3"), std::string::npos) << out;
}

TEST_F(DialogTest, OpenWebDialogResults)
{
    // Only the dialog's own OK button gives 1; the general OK command ends the dialog with 0. The
    // copy button leaves it open, so its 0 is the default result.
    const struct {
        int command;
        int result;
        bool ended;
    } cases[] = {
        {COpenWebDlg::kOkButton, 1, true},
        {COpenWebDlg::kCancelButton, 0, true},
        {ui::kOkCommand, 0, true},
        {ui::kCancelCommand, 0, true},
        {0, 0, true}, // close box
        {COpenWebDlg::kCopyButton, 0, false},
    };
    for (const auto& c : cases) {
        COpenWebDlg dialog(Sjis("確認"), "https://example.com/", Sjis("開きますか？"));
        script_.commands = {c.command};
        EXPECT_EQ(dialog.Show(nullptr), c.result) << c.command;
        EXPECT_EQ(dialog.Result(), c.result);
        EXPECT_EQ(script_.window->Ended(), c.ended) << c.command;
        EXPECT_EQ(script_.window->Caption(), Sjis("確認"));
        EXPECT_EQ(script_.window->GetItemText(COpenWebDlg::kAddressEdit), "https://example.com/");
        EXPECT_EQ(script_.window->GetItemText(COpenWebDlg::kMessageStatic), Sjis("開きますか？"));
    }
}

TEST_F(DialogTest, OpenWebDialogCopiesAddress)
{
    COpenWebDlg dialog("", "https://example.com/a", "");
    // The second command takes effect only because copying leaves the dialog open.
    script_.commands = {COpenWebDlg::kCopyButton, COpenWebDlg::kOkButton};
    ui::SetClipboardText("");
    EXPECT_EQ(dialog.Show(nullptr), 1);
    EXPECT_EQ(ui::GetClipboardText(), "https://example.com/a");
}

} // namespace

// Drawn in the program's own face, wider than the one the dialogs were laid
// out for, every label shows whole inside its control: the error dialog's
// call-stack heading stays above the list, not wrapped under it, and the copy
// buttons' texts are not cut at their edges.
TEST(DialogLayout, EveryLabelShowsWholeInsideItsControl)
{
    constexpr float kButtonPadding = 4.0f; // the toolkit's
    for (const ui::DialogTemplate* dialog : {&CVMErrorDialog::Template(), &COpenWebDlg::Template()}) {
        // Pixel sizes follow from the dialog's font size, so the base units are worked out per
        // dialog and used for both controls and text.
        const ui::DialogBaseUnits base = ui::BaseUnitsFor(dialog->fontPoints);
        for (const ui::DialogControl& control : dialog->controls) {
            const bool labelled = control.kind == ui::ControlKind::Static || control.kind == ui::ControlKind::Button ||
                control.kind == ui::ControlKind::DefaultButton;
            // Controls skipped here still count as obstacles in the overlap loop below.
            if (!labelled || control.text.empty())
                continue;
            // The template holds its text in CP932, while the width is measured on UTF-8.
            const std::string text = platform::text::CP932ToUTF8(control.text);
            SCOPED_TRACE(text);
            const ui::PixelRect r = ui::DialogRectToPixels(base, control.x, control.y, control.width, control.height);
            const float width = ui::DialogTextWidth(text, base);
            // A width of 0 would let the checks below pass without having measured anything.
            ASSERT_GT(width, 0.0f);
            const ui::TextBox box =
                ui::LayoutControlText(control.kind, r, width, ui::DialogLineHeight(base), kButtonPadding).box;
            EXPECT_GE(box.x, float(r.x));
            EXPECT_LE(box.x + box.width, float(r.x + r.width));
            EXPECT_GE(box.y, float(r.y));
            EXPECT_LE(box.y + box.height, float(r.y + r.height));
            for (const ui::DialogControl& other : dialog->controls) {
                const ui::PixelRect o = ui::DialogRectToPixels(base, other.x, other.y, other.width, other.height);
                // Two boxes overlap when their spans cross on both axes. The comparisons are
                // strict, so a label ending at 50 beside a control starting at 50 only touches it.
                const bool overlaps = &other != &control && box.x < float(o.x + o.width) &&
                    float(o.x) < box.x + box.width && box.y < float(o.y + o.height) && float(o.y) < box.y + box.height;
                EXPECT_FALSE(overlaps) << "under control " << other.id;
            }
        }
    }
}
