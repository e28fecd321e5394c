/*
 * Keeps the clipboard text in a string inside the process, so GetText returns what SetText last
 * stored in this run; one shared instance serves callers, and a mutex guards the string.
 */
#include <mutex>

#include "platform/ui/clipboard_backend.h"

namespace platform::ui {

namespace {
class CHeadlessClipboard final : public IClipboardBackend {
public:
    bool SetText(const std::string& cp932) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        text_ = cp932;
        return true;
    }

    std::string GetText() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }

private:
    std::mutex mutex_;
    std::string text_;
};
} // namespace

IClipboardBackend& HeadlessClipboardBackend()
{
    static CHeadlessClipboard backend;
    return backend;
}

} // namespace platform::ui
