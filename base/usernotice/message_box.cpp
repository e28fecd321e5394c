/*
 * Formats printf-style messages and shows them with a shared caption and owner window. The three
 * public functions differ just in their buttons and return values; each gathers its arguments and
 * goes through ShowBox, which formats, converts from Shift-JIS to UTF-8 and asks the platform for
 * the answer. Caption and owner are global state behind one mutex, set through the usernotice
 * functions.
 */
#include "base/usernotice/message_box.h"

#include <cstdarg>
#include <mutex>
#include <string>

#include "base/common/format.h"
#include "platform/text/sjis.h"
#include "platform/ui/message_box.h"

namespace {

constexpr std::size_t kMessageBufferSize = 16384;

std::mutex g_mutex;
std::string g_caption; // Shift-JIS
void* g_owner = nullptr;

platform::ui::MessageAnswer ShowBox(const char* format, va_list args, platform::ui::MessageButtons buttons)
{
    char text[kMessageBufferSize] = {};
    common::VFormatBounded(text, sizeof text, format, args);

    // The lock covers just the reading of owner and caption. It is released before the box is
    // shown, so another thread can call the setters while the user has yet to answer.
    platform::ui::MessageBoxRequest request;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        request.owner = g_owner;
        request.caption = platform::text::CP932ToUTF8(g_caption);
    }
    request.text = platform::text::CP932ToUTF8(text);
    request.buttons = buttons;
    return platform::ui::ShowMessageBox(request);
}

} // namespace

bool ShowErrorMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ShowBox(format, args, platform::ui::MessageButtons::Ok);
    va_end(args);
    // The constant lets a failing bool function report and leave in one statement, as in return
    // ShowErrorMessage(...).
    return false;
}

int ShowConfirmMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const auto answer = ShowBox(format, args, platform::ui::MessageButtons::OkCancel);
    va_end(args);
    // Every answer other than Ok counts as a cancel.
    return answer == platform::ui::MessageAnswer::Ok ? IDOK : IDCANCEL;
}

int ShowInfoMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ShowBox(format, args, platform::ui::MessageButtons::Ok);
    va_end(args);
    return IDOK;
}

namespace usernotice {

void SetMessageCaption(const char* caption)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Null clears the caption; a std::string must not be assigned from a null pointer.
    g_caption = caption ? caption : "";
}

std::string GetMessageCaption()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_caption;
}

void SetMessageOwner(void* window)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_owner = window;
}

} // namespace usernotice
