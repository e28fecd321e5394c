/*
 * Gives the script text input and control of the input method editor (IME). CApp collects nothing
 * itself: its methods reach the main system's text input service through GetService and work on
 * the typed text held there. A script normally calls BeginTextInput, reads the text with
 * GetInputText and stops with EndTextInput. While the service cannot be found, actions do nothing
 * and queries return false or an empty text.
 */
#include "services/input/input_string.h"

#include "base/common/string_wrapper.h"
#include "base/interfaces/i_input_string.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/window_input.h"
#include "base/mainsystem/main_system_registry.h"
#include "platform/window/window.h"

namespace {
// The text of the last GetInputText, refilled by each call; the script takes a copy.
common::CStringWrapper g_inputText;
} // namespace

namespace inputstring {

IInputString* FindTextInputService()
{
    // The registry is tested before the main system object is requested, so a call without a
    // registry ends in null.
    if (!GetMainSystemRegistry())
        return nullptr;
    IMainSystem* mainSystem = GetMainSystemObject();
    return mainSystem ? static_cast<IInputString*>(mainSystem->QueryInterface(guids::InputStringService)) : nullptr;
}

// Only a found service is remembered; after a null result the next call searches again.
IInputString* CApp::GetService()
{
    if (!service_)
        service_ = FindTextInputService();
    return service_;
}

// The service takes the face first, then size and weight, unlike the order used here. A null face
// is passed on as an empty string.
void CApp::SetIMEFont(int size, const char* face, int weight)
{
    if (IInputString* service = GetService())
        service->SetCompositionFont(face ? face : "", size, weight);
}

void CApp::SetIMEPos(int x, int y)
{
    if (IInputString* service = GetService())
        service->SetCompositionPos(x, y);
}

// Clearing the typed text here keeps input from an earlier session out of the new one.
void CApp::BeginTextInput()
{
    if (IInputString* service = GetService()) {
        service->SetCollecting(true);
        service->GetTyped().clear();
    }
}

// Only stops the collecting; the typed text remains, so GetInputText can still read it afterwards.
void CApp::EndTextInput()
{
    if (IInputString* service = GetService())
        service->SetCollecting(false);
}

void CApp::SetIMEOpen(bool open)
{
    if (IInputString* service = GetService())
        platform::window::SetIMEOpen(service->GetWindow(), open);
}

void CApp::OpenIME() { SetIMEOpen(true); }

void CApp::CloseIME() { SetIMEOpen(false); }

// Reading does not clear the typed text; that takes ClearInputText or a new BeginTextInput. The
// returned object is shared, so the next call overwrites what an earlier result points to.
IString* CApp::GetInputText()
{
    IInputString* service = GetService();
    g_inputText.Set(service ? service->GetTyped().c_str() : "");
    return &g_inputText;
}

void CApp::ClearInputText()
{
    if (IInputString* service = GetService())
        service->GetTyped().clear();
}

bool CApp::IsIMEComposing()
{
    IInputString* service = GetService();
    return service && service->IsComposing();
}

bool CApp::UpdateIMECandidates()
{
    IInputString* service = GetService();
    return service && service->UpdateCandidateList();
}

} // namespace inputstring

namespace {

CComponentSlot<inputstring::CApp, SlotRelease::Delete> g_slot("InputString");

using A = inputstring::CApp;

// SetIMEOpen is not listed; the script reaches it through OpenIME and CloseIME.
constexpr LibraryFunction kFunctions[] = {
    SlotFunction<g_slot, &A::SetIMEFont>(0, "SetIMEFont"),
    SlotFunction<g_slot, &A::SetIMEPos>(1, "SetIMEPos"),
    SlotFunction<g_slot, &A::BeginTextInput>(2, "BeginTextInput"),
    SlotFunction<g_slot, &A::EndTextInput>(3, "EndTextInput"),
    SlotFunction<g_slot, &A::OpenIME>(4, "OpenIME"),
    SlotFunction<g_slot, &A::CloseIME>(5, "CloseIME"),
    SlotFunction<g_slot, &A::GetInputText>(6, "GetInputText"),
    SlotFunction<g_slot, &A::ClearInputText>(7, "ClearInputText"),
    SlotFunction<g_slot, &A::IsIMEComposing>(8, "IsIMEComposing"),
    SlotFunction<g_slot, &A::UpdateIMECandidates>(9, "UpdateIMECandidates"),
};

constexpr ScriptLibrary kLibrary{"InputString", kFunctions};

} // namespace

const ComponentDescriptor kInputStringComponent{"InputString", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>,
                                                &kLibrary};

inputstring::CApp* GetInputString() { return g_slot.Get(); }
