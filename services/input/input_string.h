#pragma once
#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"

class IInputString;
class IString;

namespace inputstring {

// The InputString component: free text and IME control for the script,
// through the game window's text-input service, fetched on first use.
class CApp {
public:
    // The service, or null while the main system offers none.
    IInputString* GetService();

    void SetIMEFont(int size, const char* face, int weight);
    void SetIMEPos(int x, int y);
    void BeginTextInput();
    void EndTextInput();
    void OpenIME();
    void CloseIME();
    // The collected text in one program-wide string refilled by every call.
    IString* GetInputText();
    void ClearInputText();
    bool IsIMEComposing();
    bool UpdateIMECandidates();

private:
    void SetIMEOpen(bool open);

    IInputString* service_ = nullptr; // the window's, kept without a reference
};

// The main system's text-input object, asked for now; null while the
// main-system registry does not exist or the main system offers none.
IInputString* FindTextInputService();

} // namespace inputstring

// The InputString component as the main system lists it, with its script library "InputString".
extern const ComponentDescriptor kInputStringComponent;
// The slot's object without a reference added, or null.
inputstring::CApp* GetInputString();
