/* Waits until the window manager has handled every request sent to it
 * before: it asks the frame extents of a window of its own, which the
 * manager answers by setting _NET_FRAME_EXTENTS on it, in turn after what
 * came before (an activation, a move), so that a script can look at the
 * result instead of sleeping for it.
 *
 * Usage: wm_sync [MILLISECONDS]   (the wait, 5000 by default)
 * Exit code 0 once the manager answered, 1 otherwise.
 */
#include "wm_tool.h"

/* The manager's answer: the probe's frame extents set. */
static int IsExtentsSet(const XEvent* reply, const void* extents)
{
    return reply->type == PropertyNotify && reply->xproperty.atom == *(const Atom*)extents;
}

int main(int argc, char** argv)
{
    if (argc > 2) {
        fprintf(stderr, "usage: wm_sync [MILLISECONDS]\n");
        return 2;
    }
    const long wait = argc == 2 ? strtol(argv[1], NULL, 10) : 5000;
    Display* display = OpenDisplay("wm_sync");
    if (!display)
        return 1;
    const Window root = DefaultRootWindow(display);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    /* Never mapped: the manager only answers for it. */
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, probe, PropertyChangeMask);

    XEvent event = {0};
    event.xclient.type = ClientMessage;
    event.xclient.window = probe;
    event.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    event.xclient.format = 32;
    const long start = NowMs();
    XSendEvent(display, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
    XFlush(display);
    if (WaitForEvent(display, start, wait, IsExtentsSet, &extents)) {
        XDestroyWindow(display, probe);
        XCloseDisplay(display);
        return 0;
    }
    fprintf(stderr, "wm_sync: the window manager did not answer within %ld ms\n", wait);
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
    return 1;
}
