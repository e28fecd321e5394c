/* Pings a window as a window manager does to see whether its program still
 * answers (a _NET_WM_PING client message), and waits for the answer: the
 * program sends the message back to the root window, where this tool
 * watches for it as a manager does.
 *
 * Usage: wm_ping WINDOW-ID [MILLISECONDS]   (the wait, 1000 by default)
 * Exit code 0 and the time taken when answered in time, 1 otherwise.
 */
#include "wm_tool.h"

struct Ping {
    Atom protocols, ping;
    long stamp;
    unsigned long window;
};

/* The window's answer to our ping, sent back to the root. */
static int IsAnswer(const XEvent* reply, const void* context)
{
    const struct Ping* p = context;
    return reply->type == ClientMessage && reply->xclient.message_type == p->protocols &&
        (Atom)reply->xclient.data.l[0] == p->ping && reply->xclient.data.l[1] == p->stamp &&
        (unsigned long)reply->xclient.data.l[2] == p->window;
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
    const struct Ping expected = {protocols, ping, stamp, window};
    if (WaitForEvent(display, start, wait, IsAnswer, &expected)) {
        printf("answered in %ld ms\n", NowMs() - start);
        XCloseDisplay(display);
        return 0;
    }
    fprintf(stderr, "wm_ping: no answer within %ld ms\n", wait);
    XCloseDisplay(display);
    return 1;
}
