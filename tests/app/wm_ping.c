/* Pings a window as a window manager does to see whether its program still
 * answers (a _NET_WM_PING client message), and waits for the answer: the
 * program sends the message back to the root window, where this tool
 * watches for it as a manager does.
 *
 * Usage: wm_ping WINDOW-ID [MILLISECONDS]   (the wait, 1000 by default)
 * Exit code 0 and the time taken when answered in time, 1 otherwise.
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
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: wm_ping WINDOW-ID [MILLISECONDS]\n");
        return 2;
    }
    const unsigned long window = WindowArgument("wm_ping", argv[1]);
    if (!window)
        return 2;
    const long wait = argc == 3 ? strtol(argv[2], NULL, 10) : 1000;
    Display* display = OpenDisplay("wm_ping");
    if (!display)
        return 1;
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    /* A stamp of our own tells our ping's answer from any other. */
    const long stamp = 0x5a000000L | (NowMs() & 0xFFFFFF);

    XEvent event = {0};
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window)window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)ping;
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = (long)window;
    const long start = NowMs();
    if (!XSendEvent(display, (Window)window, False, NoEventMask, &event)) {
        fprintf(stderr, "wm_ping: cannot send to %s\n", argv[1]);
        return 1;
    }
    XFlush(display);
    for (;;) {
        while (XPending(display)) {
            XEvent reply;
            XNextEvent(display, &reply);
            if (reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                (Atom)reply.xclient.data.l[0] == ping && reply.xclient.data.l[1] == stamp &&
                (unsigned long)reply.xclient.data.l[2] == window) {
                printf("answered in %ld ms\n", NowMs() - start);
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
    fprintf(stderr, "wm_ping: no answer within %ld ms\n", wait);
    XCloseDisplay(display);
    return 1;
}
