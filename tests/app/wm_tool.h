/* What the small window tools (wm_close, wm_ping, wm_find, wm_sync) share:
 * a window id read from the command line, as xdotool and xwininfo give it
 * (decimal or 0x hex), and the display. */
#pragma once
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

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
