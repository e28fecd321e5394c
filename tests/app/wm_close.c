/* Asks a window to close as a window manager does when its close box is
 * pressed: a WM_DELETE_WINDOW client message. Most test servers run without a
 * window manager, so the scripts press the close box through this (and do so
 * under one too, for the same close).
 *
 * Usage: wm_close WINDOW-ID   (decimal or 0x hex, as xdotool and xwininfo give it)
 */
#include "wm_tool.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: wm_close WINDOW-ID\n");
        return 2;
    }
    const unsigned long window = WindowArgument("wm_close", argv[1]);
    if (!window)
        return 2;
    Display* display = OpenDisplay("wm_close");
    if (!display)
        return 1;
    XEvent event = {0};
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window)window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, (Window)window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return sent ? 0 : 1;
}
