/* Finds top-level and inner windows as the window tests look for them: by
 * title (a regular expression, or the exact text) and by the process that
 * made them, only those shown when asked. It walks the whole window tree, as
 * xdotool's search does, but a window that goes away during the walk (the
 * last test's windows, a manager's frames) is no match instead of an X error
 * that ends the search.
 *
 * Usage: wm_find [--name REGEX] [--title TEXT] [--pid PID] [--visible] [--wait SECONDS]
 * Prints the matching windows' ids (decimal, as xdotool prints them), one a
 * line in the tree's order. --wait looks again every 50 ms until one matches
 * or the time is up. Exit code 0 when one matched, 1 when none, 2 on a wrong
 * command line. A title is the window's UTF-8 _NET_WM_NAME, else its WM_NAME.
 */
#include <X11/Xatom.h>
#include <regex.h>
#include <string.h>
#include <time.h>

#include "wm_tool.h"

struct Query {
    const char* title;
    regex_t name;
    int hasName;
    long pid;
    int visible;
};

static Atom netName, utf8, netPid;

/* A window that vanished mid-walk answers BadWindow (or BadDrawable, BadMatch
 * for one being unmapped): the call fails and the window is no match. */
static int IgnoreError(Display* display, XErrorEvent* error)
{
    (void)display;
    (void)error;
    return 0;
}

/* The window's title in a new string; null when it has none (or is gone). */
static char* Title(Display* display, Window window)
{
    const Atom names[2] = {netName, XA_WM_NAME};
    for (int i = 0; i < 2; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = NULL;
        if (XGetWindowProperty(display, window, names[i], 0, 4096, False, i == 0 ? utf8 : AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            data && format == 8) {
            char* title = malloc(count + 1);
            memcpy(title, data, count);
            title[count] = '\0';
            XFree(data);
            return title;
        }
        if (data)
            XFree(data);
    }
    return NULL;
}

static long Pid(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = NULL;
    long pid = -1;
    if (XGetWindowProperty(display, window, netPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32 && count == 1)
        pid = (long)*(unsigned long*)data;
    if (data)
        XFree(data);
    return pid;
}

static int Matches(Display* display, Window window, const struct Query* query)
{
    if (query->visible) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
            return 0;
    }
    if (query->pid >= 0 && Pid(display, window) != query->pid)
        return 0;
    if (query->title || query->hasName) {
        char* title = Title(display, window);
        const int match = title && (!query->title || strcmp(title, query->title) == 0) &&
            (!query->hasName || regexec(&query->name, title, 0, NULL, 0) == 0);
        free(title);
        return match;
    }
    return 1;
}

/* Prints the matches under window (not itself); how many there were. */
static int Walk(Display* display, Window window, const struct Query* query)
{
    Window root = 0, parent = 0, *children = NULL;
    unsigned int count = 0;
    int found = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count; ++i) {
        if (Matches(display, children[i], query)) {
            printf("%lu\n", (unsigned long)children[i]);
            ++found;
        }
        found += Walk(display, children[i], query);
    }
    if (children)
        XFree(children);
    return found;
}

/* Looks until a window matches, or the wait is up; whether one did. */
static int Find(const struct Query* query, double wait)
{
    Display* display = OpenDisplay("wm_find");
    if (!display)
        return 0;
    XSetErrorHandler(IgnoreError);
    netName = XInternAtom(display, "_NET_WM_NAME", False);
    utf8 = XInternAtom(display, "UTF8_STRING", False);
    netPid = XInternAtom(display, "_NET_WM_PID", False);
    const long start = NowMs();
    for (;;) {
        const int found = Walk(display, DefaultRootWindow(display), query);
        fflush(stdout);
        if (found) {
            XCloseDisplay(display);
            return 1;
        }
        if ((double)(NowMs() - start) >= wait * 1000.0)
            break;
        nanosleep(&(struct timespec){0, 50 * 1000 * 1000}, NULL);
    }
    XCloseDisplay(display);
    return 0;
}

static int Usage(void)
{
    fprintf(stderr, "usage: wm_find [--name REGEX] [--title TEXT] [--pid PID] [--visible] [--wait SECONDS]\n");
    return 2;
}

int main(int argc, char** argv)
{
    struct Query query = {NULL, {0}, 0, -1, 0};
    double wait = 0;
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (strcmp(option, "--visible") == 0) {
            query.visible = 1;
            continue;
        }
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        char* end = NULL;
        if (strcmp(option, "--title") == 0) {
            query.title = value;
        } else if (strcmp(option, "--name") == 0) {
            if (query.hasName || regcomp(&query.name, value, REG_EXTENDED | REG_NOSUB) != 0) {
                fprintf(stderr, "wm_find: not a regular expression: %s\n", value);
                return 2;
            }
            query.hasName = 1;
        } else if (strcmp(option, "--pid") == 0) {
            query.pid = strtol(value, &end, 10);
            if (*end != '\0' || query.pid < 0)
                return Usage();
        } else if (strcmp(option, "--wait") == 0) {
            wait = strtod(value, &end);
            if (*end != '\0' || wait < 0)
                return Usage();
        } else {
            return Usage();
        }
    }
    const int found = Find(&query, wait);
    if (query.hasName)
        regfree(&query.name);
    return found ? 0 : 1;
}
