/*
 * Checks the script clipboard library against the platform clipboard: function 0 puts a text in,
 * function 1 takes it out. Put and Take wrap these calls and check that neither writes a result
 * word. The last test uses the clipboard object directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/text/sjis.h"
#include "platform/ui/clipboard.h"
#include "services/libraries/clipboard.h"
#include "tests/support/fake_script_values.h"

using platform::text::Sjis;
using testsupport::FakeString;

namespace {

// The library is created and released around each test through its component, as script calls go
// to the component's library pointer.
class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { kClipboardComponent.create({}); }
    void TearDown() override { kClipboardComponent.release(); }

    void Put(IString* text)
    {
        std::intptr_t args[1] = {reinterpret_cast<std::intptr_t>(text)};
        std::intptr_t result = 77;
        EXPECT_TRUE(kClipboardComponent.library->Call(0, args, &result));
        EXPECT_EQ(result, 77); // no result word is written
    }
    void Take(IString* out)
    {
        std::intptr_t args[1] = {reinterpret_cast<std::intptr_t>(out)};
        std::intptr_t result = 77;
        EXPECT_TRUE(kClipboardComponent.library->Call(1, args, &result));
        EXPECT_EQ(result, 77);
    }
};

TEST_F(ClipboardTest, TextsGoThroughTheSystemClipboard)
{
    // The texts cover double-byte characters with a line break, plain ASCII and the empty string.
    for (const std::string& text : {std::string(Sjis("コピー\r\n2行目")), std::string("plain"), std::string()}) {
        FakeString in(text);
        Put(&in);
        EXPECT_EQ(platform::ui::GetClipboardText(), text);
        // The old content shows that an empty clipboard text overwrites the string instead of
        // leaving it.
        FakeString out("before");
        Take(&out);
        EXPECT_EQ(out.text, text);
    }

    platform::ui::SetClipboardText(Sjis("外から"));
    FakeString out;
    Take(&out);
    EXPECT_EQ(out.text, Sjis("外から"));
}

TEST_F(ClipboardTest, NullArgumentsAndOtherNumbers)
{
    platform::ui::SetClipboardText("kept");
    // A null string is accepted in both directions and leaves the clipboard as it was.
    Put(nullptr);
    Take(nullptr);
    EXPECT_EQ(platform::ui::GetClipboardText(), "kept");

    std::intptr_t args[1] = {0};
    std::intptr_t result = 77;
    EXPECT_FALSE(kClipboardComponent.library->Call(2, args, &result));
    EXPECT_EQ(result, 77);
}

TEST(ClipboardObject, EmptyAndCutTexts)
{
    win32only::CClipboard clipboard;
    // Setting an empty text must replace the old one, not be skipped.
    platform::ui::SetClipboardText("old");
    clipboard.SetText("");
    EXPECT_EQ(clipboard.GetText(), "");
    // The exchanged text ends at its first NUL.
    clipboard.SetText(std::string("ab\0cd", 5));
    EXPECT_EQ(clipboard.GetText(), "ab");
}

} // namespace
