#include "platform/ui/clipboard.h"

#include "platform/ui/clipboard_backend.h"
#include "platform/window/headless.h"

namespace platform::ui {

namespace {
// Asked on every use: the display may start after the first copy.
IClipboardBackend& Backend()
{
    IClipboardBackend* system = window::IsHeadless() ? nullptr : SdlClipboardBackend();
    return system ? *system : HeadlessClipboardBackend();
}
} // namespace

bool SetClipboardText(const std::string& cp932) { return Backend().SetText(cp932); }

std::string GetClipboardText() { return Backend().GetText(); }

} // namespace platform::ui
