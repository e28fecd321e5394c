/*
 * Moves text between script strings and the system clipboard, cutting it at the first NUL in both
 * directions. Script calls go through the two free functions, which fetch the object from g_slot
 * on each call. They therefore work before the component exists and after it is released.
 */
#include "services/libraries/clipboard.h"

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
    // Without a NUL, find gives npos and substr keeps the whole text.
    const std::string text = platform::ui::GetClipboardText();
    return text.substr(0, text.find('\0'));
}

} // namespace win32only

namespace {

CComponentSlot<win32only::CClipboard, SlotRelease::Delete> g_slot("Clipboard");

bool SetText(const CLibraryArgs& a, std::intptr_t*)
{
    SetClipboardTextFromString(a.Str(0));
    return true;
}

bool GetText(const CLibraryArgs& a, std::intptr_t*)
{
    GetClipboardTextToString(a.Str(0));
    return true;
}

constexpr LibraryFunction kFunctions[] = {
    {0, "SetText", 1, SetText},
    {1, "GetText", 1, GetText},
};

constexpr ScriptLibrary kLibrary{"Clipboard", kFunctions};

} // namespace

const ComponentDescriptor kClipboardComponent{"Clipboard", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>,
                                              &kLibrary};

win32only::CClipboard* GetClipboardComponent() { return g_slot.Get(); }

void SetClipboardTextFromString(IString* text)
{
    win32only::CClipboard* clipboard = g_slot.Get();
    // A null string leaves the clipboard alone, while an empty one replaces its contents.
    const char* bytes = text ? text->Get() : nullptr;
    if (clipboard && bytes)
        clipboard->SetText(bytes);
}

void GetClipboardTextToString(IString* out)
{
    win32only::CClipboard* clipboard = g_slot.Get();
    // With no component, out is still emptied.
    if (out)
        out->Set(clipboard ? clipboard->GetText().c_str() : "");
}
