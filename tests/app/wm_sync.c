/* Waits until the window manager has handled every request sent to it
 * before: it asks the frame extents of a window of its own, which the
 * manager answers by setting _NET_FRAME_EXTENTS on it, in turn after what
 * came before (an activation, a move), so that a script can look at the
 * result instead of sleeping for it.
 *
 * Usage: wm_sync [MILLISECONDS]   (the wait, 5000 by default)
 * Exit code 0 once the manager answered, 1 otherwise.
 */
#include <poll.h>
#include <time.h>

#include "wm_tool.h"

static long NowMs(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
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
    for (;;) {
        while (XPending(display)) {
            XEvent reply;
            XNextEvent(display, &reply);
            if (reply.type == PropertyNotify && reply.xproperty.atom == extents) {
                XDestroyWindow(display, probe);
                XCloseDisplay(display);
                return 0;
            }
        }
        const long left = start + wait - NowMs();
        if (left <= 0)
            break;
        struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, (int)left);
    }
    fprintf(stderr, "wm_sync: the window manager did not answer within %ld ms\n", wait);
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
    return 1;
}
