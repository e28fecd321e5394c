/* Writes the whole X screen as raw RGB bytes, 8 bits a channel, row after
 * row: the bytes ImageMagick's `import -window root -depth 8 rgb:FILE` writes,
 * in a tenth of its time, for scripts that look at the screen many times.
 *
 * Usage: screen_rgb FILE
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

/* A channel of the pixels: where it lies and its largest value. */
struct Channel {
    int shift;
    unsigned long max;
};

static struct Channel ChannelOf(unsigned long mask)
{
    struct Channel c = {0, mask};
    while (c.max && !(c.max & 1)) {
        c.max >>= 1;
        ++c.shift;
    }
    return c;
}

/* The channel's value in 8 bits. */
static unsigned char Value(unsigned long pixel, struct Channel c)
{
    const unsigned long value = (pixel >> c.shift) & c.max;
    return (unsigned char)(c.max == 255 ? value : c.max ? value * 255 / c.max : 0);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: screen_rgb FILE\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "screen_rgb: no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image =
        XGetImage(display, root, 0, 0, (unsigned)attributes.width, (unsigned)attributes.height, AllPlanes, ZPixmap);
    if (!image) {
        fprintf(stderr, "screen_rgb: the screen could not be read\n");
        XCloseDisplay(display);
        return 1;
    }
    const int direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    const struct Channel red = ChannelOf(image->red_mask), green = ChannelOf(image->green_mask),
                         blue = ChannelOf(image->blue_mask);
    FILE* out = fopen(argv[1], "wb");
    unsigned char* row = malloc((size_t)attributes.width * 3);
    int ok = out && row;
    for (int y = 0; ok && y < attributes.height; ++y) {
        const unsigned char* line = (const unsigned char*)image->data + (size_t)y * (size_t)image->bytes_per_line;
        for (int x = 0; x < attributes.width; ++x) {
            /* The server's usual form read directly: XGetPixel per pixel takes most of the time. */
            const unsigned long pixel = direct ? (unsigned long)line[x * 4] | (unsigned long)line[x * 4 + 1] << 8 |
                    (unsigned long)line[x * 4 + 2] << 16 | (unsigned long)line[x * 4 + 3] << 24
                                               : XGetPixel(image, x, y);
            row[x * 3] = Value(pixel, red);
            row[x * 3 + 1] = Value(pixel, green);
            row[x * 3 + 2] = Value(pixel, blue);
        }
        ok = fwrite(row, 3, (size_t)attributes.width, out) == (size_t)attributes.width;
    }
    if (out && fclose(out) != 0)
        ok = 0;
    if (!ok)
        fprintf(stderr, "screen_rgb: cannot write %s\n", argv[1]);
    free(row);
    XDestroyImage(image);
    XCloseDisplay(display);
    return ok ? 0 : 1;
}
