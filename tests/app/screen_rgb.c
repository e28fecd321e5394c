/* Writes the whole X screen as raw RGB bytes, 8 bits a channel, row after
 * row: the bytes ImageMagick's `import -window root -depth 8 rgb:FILE` writes,
 * in a tenth of its time, for scripts that look at the screen many times.
 *
 * Usage: screen_rgb FILE
 *        screen_rgb --change X Y W H PIXELS SECONDS READY
 * The second form reads that rectangle of the screen, creates the file READY,
 * and reads the rectangle again every 10 ms until more
 * than PIXELS of its pixels differ from the first reading by more than 8 in a
 * channel: a change that lasts a second (a shake) is seen however long a
 * loaded machine takes to start a screenshot program, which could miss it
 * between two screenshots. It prints how many readings it took; exit code 0
 * once the rectangle changed, 1 when SECONDS passed without.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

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

/* The rectangle of the screen into rgb (3 bytes a pixel, row after row); false
 * when the server cannot read it. */
static int ReadRgb(Display* display, Window root, int x0, int y0, int width, int height, unsigned char* rgb)
{
    XImage* image = XGetImage(display, root, x0, y0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const int direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    const struct Channel red = ChannelOf(image->red_mask), green = ChannelOf(image->green_mask),
                         blue = ChannelOf(image->blue_mask);
    for (int y = 0; y < height; ++y) {
        const unsigned char* line = (const unsigned char*)image->data + (size_t)y * (size_t)image->bytes_per_line;
        unsigned char* row = rgb + (size_t)y * (size_t)width * 3;
        for (int x = 0; x < width; ++x) {
            /* The server's usual form read directly: XGetPixel per pixel takes most of the time. */
            const unsigned long pixel = direct ? (unsigned long)line[x * 4] | (unsigned long)line[x * 4 + 1] << 8 |
                    (unsigned long)line[x * 4 + 2] << 16 | (unsigned long)line[x * 4 + 3] << 24
                                               : XGetPixel(image, x, y);
            row[x * 3] = Value(pixel, red);
            row[x * 3 + 1] = Value(pixel, green);
            row[x * 3 + 2] = Value(pixel, blue);
        }
    }
    XDestroyImage(image);
    return 1;
}

static double Seconds(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

/* --change: see the usage above. */
static int WatchChange(Display* display, Window root, char** argv)
{
    const int x = atoi(argv[0]), y = atoi(argv[1]), width = atoi(argv[2]), height = atoi(argv[3]);
    const long pixels = atol(argv[4]);
    const double end = Seconds() + atof(argv[5]);
    const size_t size = (size_t)(width > 0 ? width : 0) * (size_t)(height > 0 ? height : 0) * 3;
    unsigned char *first = size ? malloc(size) : NULL, *now = size ? malloc(size) : NULL;
    int changed = 0;
    long readings = 1;
    FILE* ready = NULL;
    if (!first || !now || !ReadRgb(display, root, x, y, width, height, first) || !(ready = fopen(argv[6], "w"))) {
        fprintf(stderr, "screen_rgb: the rectangle %s %s %s %s could not be read\n", argv[0], argv[1], argv[2],
                argv[3]);
    } else {
        fclose(ready);
        while (!changed && Seconds() < end) {
            /* 10 ms apart: on two processors the game must keep its share to change anything. */
            nanosleep(&(struct timespec){0, 10 * 1000 * 1000}, NULL);
            if (!ReadRgb(display, root, x, y, width, height, now))
                break;
            ++readings;
            long differ = 0;
            for (size_t i = 0; i < size; i += 3)
                differ += abs(first[i] - now[i]) > 8 || abs(first[i + 1] - now[i + 1]) > 8 ||
                    abs(first[i + 2] - now[i + 2]) > 8;
            changed = differ > pixels;
        }
        printf("%ld\n", readings);
    }
    free(first);
    free(now);
    return changed ? 0 : 1;
}

int main(int argc, char** argv)
{
    const int watch = argc == 9 && strcmp(argv[1], "--change") == 0;
    if (argc != 2 && !watch) {
        fprintf(stderr, "usage: screen_rgb FILE | screen_rgb --change X Y W H PIXELS SECONDS READY\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "screen_rgb: no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    if (watch) {
        const int status = WatchChange(display, root, argv + 2);
        XCloseDisplay(display);
        return status;
    }
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    const size_t rowBytes = (size_t)attributes.width * 3;
    unsigned char* rgb = malloc(rowBytes * (size_t)attributes.height);
    if (!rgb || !ReadRgb(display, root, 0, 0, attributes.width, attributes.height, rgb)) {
        fprintf(stderr, "screen_rgb: the screen could not be read\n");
        free(rgb);
        XCloseDisplay(display);
        return 1;
    }
    FILE* out = fopen(argv[1], "wb");
    int ok = out && fwrite(rgb, rowBytes, (size_t)attributes.height, out) == (size_t)attributes.height;
    if (out && fclose(out) != 0)
        ok = 0;
    if (!ok)
        fprintf(stderr, "screen_rgb: cannot write %s\n", argv[1]);
    free(rgb);
    XCloseDisplay(display);
    return ok ? 0 : 1;
}
