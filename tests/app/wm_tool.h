/* What the small window tools (wm_close, wm_ping, wm_find, wm_sync) share:
 * a window id read from the command line, as xdotool and xwininfo give it
 * (decimal or 0x hex), the display, the clock and a bounded wait for an
 * event. */
#pragma once
#include <X11/Xlib.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

/* The window named by text; 0, after a message, when it names none. */
static inline unsigned long WindowArgument(const char* tool, const char* text)
{
    char* end = NULL;
    const unsigned long window = strtoul(text, &end, 0);
    if (!end || *end != '\0' || window == 0) {
        fprintf(stderr, "%s: not a window id: %s\n", tool, text);
        return 0;
    }
    return window;
}

/* The display of $DISPLAY; null, after a message, when there is none. */
static inline Display* OpenDisplay(const char* tool)
{
    Display* display = XOpenDisplay(NULL);
    if (!display)
        fprintf(stderr, "%s: no display\n", tool);
    return display;
}

/* The monotonic clock in milliseconds. */
static inline long NowMs(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

/* Takes the display's events until one that `wanted` accepts comes, for at
 * most `wait` milliseconds from `start`; 1 when it came. */
static inline int WaitForEvent(Display* display, long start, long wait,
                               int (*wanted)(const XEvent* event, const void* context), const void* context)
{
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (wanted(&event, context))
                return 1;
        }
        const long left = start + wait - NowMs();
        if (left <= 0)
            return 0;
        struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, (int)left);
    }
}
