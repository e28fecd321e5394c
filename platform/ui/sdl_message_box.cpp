/*
 * Shows a message box request in SDL's own box and turns the pressed button into a MessageAnswer.
 * Show loads the SDL library first, hands Yes/No questions to ShowYesNo and handles the other
 * button sets itself. When the library does not load or SDL cannot show the box, the same request
 * goes to the headless backend and its answer is returned.
 */
#include <SDL.h>

#include "platform/ui/message_box.h"
#include "platform/window/sdl_library.h"

namespace platform::ui {

namespace {
class CSdlMessageBox final : public IMessageBoxBackend {
public:
    MessageAnswer Show(const MessageBoxRequest& request) override
    {
        if (!window::LoadSdlLibrary())
            return HeadlessMessageBoxBackend().Show(request);
        if (request.buttons == MessageButtons::YesNo)
            return ShowYesNo(request);
        enum { kOk = 1, kCancel = 2 };
        SDL_MessageBoxButtonData buttons[2] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kOk, "OK"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kCancel, "Cancel"},
        };
        const bool okCancel = request.buttons == MessageButtons::OkCancel;
        // A lone OK button takes Escape as well as Return; with two buttons Escape belongs to
        // Cancel.
        if (!okCancel)
            buttons[0].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        SDL_MessageBoxData data{};
        data.flags = SDL_MESSAGEBOX_INFORMATION;
        // SDL borrows these strings; the call blocks until the box closes, so the request outlives
        // their use.
        data.title = request.caption.c_str();
        data.message = request.text.c_str();
        data.numbuttons = okCancel ? 2 : 1;
        data.buttons = buttons;
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) != 0)
            return HeadlessMessageBoxBackend().Show(request);
        // Closing the box without a button (pressed == -1) counts as Cancel.
        if (okCancel && pressed != kOk)
            return MessageAnswer::Cancel;
        // Without a Cancel button, closing the box (pressed == -1) answers Ok too.
        return MessageAnswer::Ok;
    }

private:
    static MessageAnswer ShowYesNo(const MessageBoxRequest& request)
    {
        enum { kYes = 1, kNo = 2 };
        const SDL_MessageBoxButtonData buttons[2] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kYes, "Yes"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kNo, "No"},
        };
        SDL_MessageBoxData data{};
        data.flags = SDL_MESSAGEBOX_INFORMATION;
        data.title = request.caption.c_str();
        data.message = request.text.c_str();
        data.numbuttons = 2;
        data.buttons = buttons;
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) != 0)
            return HeadlessMessageBoxBackend().Show(request);
        // Closing the box without a button is not a Yes.
        return pressed == kYes ? MessageAnswer::Yes : MessageAnswer::No;
    }
};
} // namespace

IMessageBoxBackend& SdlMessageBoxBackend()
{
    static CSdlMessageBox backend;
    return backend;
}

} // namespace platform::ui
