/*
 * Gives scripts and other components access to the system clipboard through one CClipboard object
 * held in g_slot. CreateClipboardComponent has to fill the slot first; until then, setting a text
 * does nothing and reading gives an empty one. Both directions cut the text at its first NUL.
 */
#include "startup/libraries/clipboard.h"

#include "base/component/component_slot.h"
#include "base/interfaces/string.h"
#include "platform/ui/clipboard.h"

namespace win32only {

void CClipboard::SetText(const std::string& text)
{
    // What the clipboard exchanges ends at the first NUL.
    platform::ui::SetClipboardText(text.substr(0, text.find('\0')));
}

std::string CClipboard::GetText()
{
    const std::string text = platform::ui::GetClipboardText();
    return text.substr(0, text.find('\0'));
}

} // namespace win32only

namespace {
CComponentSlot<win32only::CClipboard, SlotRelease::Delete> g_slot("Clipboard");
} // namespace

bool CreateClipboardComponent()
{
    g_slot.Replace(new win32only::CClipboard);
    return true;
}

void ReleaseClipboardComponent() { g_slot.Reset(); }

win32only::CClipboard* GetClipboardComponent() { return g_slot.Get(); }

void SetClipboardTextFromString(const char* text)
{
    win32only::CClipboard* clipboard = g_slot.Get();
    if (clipboard && text)
        clipboard->SetText(text);
}

void GetClipboardTextToString(IString* out)
{
    win32only::CClipboard* clipboard = g_slot.Get();
    // The temporary string from GetText lives until the whole statement ends, so the pointer is
    // valid during Set.
    if (out)
        out->Set(clipboard ? clipboard->GetText().c_str() : "");
}

// True means only that the function number is known; a null text for function 0 still returns
// true.
bool CallClipboardFunction(int function, std::intptr_t* args, std::intptr_t*)
{
    switch (function) {
    case 0: {
        auto* text = reinterpret_cast<IString*>(args[0]);
        if (text)
            SetClipboardTextFromString(text->Get());
        return true;
    }
    case 1: GetClipboardTextToString(reinterpret_cast<IString*>(args[0])); return true;
    default: return false;
    }
}
