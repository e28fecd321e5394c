#pragma once
#include <string>

// Platform-internal: where clipboard text lives. Texts are Shift-JIS.
namespace platform::ui {

class IClipboardBackend {
public:
    virtual bool SetText(const std::string& cp932) = 0;
    virtual std::string GetText() = 0;
    virtual ~IClipboardBackend() = default;
};

// The system clipboard through SDL; null until the display has been started.
IClipboardBackend* SdlClipboardBackend();
// A text kept in the process.
IClipboardBackend& HeadlessClipboardBackend();

} // namespace platform::ui
