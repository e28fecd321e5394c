#pragma once
#include <cstdint>
#include <string>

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

// Replaces the Clipboard slot's object with a new one; always true.
bool CreateClipboardComponent();
void ReleaseClipboardComponent();
// The slot's object without a reference added, or null.
win32only::CClipboard* GetClipboardComponent();
// Script library "Clipboard": 0 puts a text on the clipboard, 1 reads it back.
bool CallClipboardFunction(int function, std::intptr_t* args, std::intptr_t* result);
// The same two functions for the component's other users (the parts engine's text boxes).
void SetClipboardTextFromString(const char* text);
void GetClipboardTextToString(IString* out);
