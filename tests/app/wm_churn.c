/* Windows that come and go while another program walks the window tree, as
 * an earlier test's windows and a manager's frames do: keeps one window with
 * the given title shown, and without pause makes small trees of named
 * windows, shows them and destroys the oldest, until it is killed.
 *
 * Usage: wm_churn TITLE
 * Prints the kept window's id (decimal) once it is shown, then churns.
 */
#include <X11/Xutil.h>
#include <string.h>

#include "wm_tool.h"

enum { kTrees = 24, kChildren = 6 };

static Window Tree(Display* display, Window root, int n)
{
    Window top = XCreateSimpleWindow(display, root, n % 300, n % 200, 80, 60, 0, 0, 0);
    XStoreName(display, top, "churn");
    for (int i = 0; i < kChildren; ++i) {
        Window child = XCreateSimpleWindow(display, top, i * 10, 0, 10, 10, 0, 0, 0);
        XStoreName(display, child, "churn child");
    }
    XMapSubwindows(display, top);
    XMapWindow(display, top);
    return top;
}

static int IsMapNotify(const XEvent* event, const void* window)
{
    return event->type == MapNotify && event->xmap.window == *(const Window*)window;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: wm_churn TITLE\n");
        return 2;
    }
    Display* display = OpenDisplay("wm_churn");
    if (!display)
        return 1;
    const Window root = DefaultRootWindow(display);
    Window kept = XCreateSimpleWindow(display, root, 0, 0, 100, 100, 0, 0, 0);
    XStoreName(display, kept, argv[1]);
    XSelectInput(display, kept, StructureNotifyMask);
    XMapWindow(display, kept);
    if (!WaitForEvent(display, NowMs(), 10000, IsMapNotify, &kept)) {
        fprintf(stderr, "wm_churn: the kept window was not shown\n");
        return 1;
    }
    printf("%lu\n", (unsigned long)kept);
    fflush(stdout);
    Window trees[kTrees] = {0};
    for (unsigned long n = 0;; ++n) {
        Window* oldest = &trees[n % kTrees];
        if (*oldest)
            XDestroyWindow(display, *oldest);
        *oldest = Tree(display, root, (int)n);
        /* Now and then waits for the server: the churn keeps pace with it. */
        if (n % 8 == 0)
            XSync(display, True);
    }
}
