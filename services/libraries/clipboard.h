#pragma once
#include <string>

#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"

class IString;

namespace win32only {

// The system clipboard's plain text (Shift-JIS).
class CClipboard {
public:
    CClipboard() = default;
    virtual ~CClipboard() = default;
    CClipboard(const CClipboard&) = delete;
    CClipboard& operator=(const CClipboard&) = delete;

    // Replaces the clipboard's contents; an empty text is still a text.
    void SetText(const std::string& text);
    // The clipboard's text up to its first NUL, or an empty text.
    std::string GetText();
};

} // namespace win32only

// The Clipboard component as the main system lists it, with its script
// library "Clipboard": 0 puts a text on the clipboard, 1 reads it back.
extern const ComponentDescriptor kClipboardComponent;
// The slot's object without a reference added, or null.
win32only::CClipboard* GetClipboardComponent();
// The same two functions for the component's other users (the parts engine's text boxes).
// A null argument does nothing, as does a missing component.
void SetClipboardTextFromString(IString* text);
void GetClipboardTextToString(IString* out);
