// x-window: a test helper that plays the window manager's part under Xvfb.
//   x-window wait TITLE SECONDS   waits for a top-level window named TITLE and
//                                 prints its size and icon name: "704x480 Quillbright"
//   x-window close TITLE          asks that window to close the way a window
//                                 manager does (a WM_DELETE_WINDOW client message)
//   x-window icon TITLE           prints the size of the window's icon, "64x64"
//                                 (_NET_WM_ICON, else the WM_HINTS pixmap), or "none"
//   x-window blocks TITLE N       reads the window's picture (the part on the
//                                 screen) and prints how many colours it has and
//                                 how many of its N x N blocks are not of one
//                                 colour: "2 0" for a picture of two colours
//                                 enlarged N times without blending
// Exit status 0 on success, 1 when there is no such window, 2 on bad usage.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

// Windows come and go while the tree is walked (the compatibility layer makes
// and drops a window of its own while it starts): a request about a window
// that is gone fails, and the walk goes on, instead of Xlib's default handler
// ending the helper.
int ignore_error(Display*, XErrorEvent*)
{
    return 0;
}

Window find_named(Display* display, Window parent, const char* title)
{
    char* name = nullptr;
    if (XFetchName(display, parent, &name) != 0 && name != nullptr) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match)
            return parent;
    }
    Window root_return = 0;
    Window parent_return = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root_return, &parent_return, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = find_named(display, children[i], title);
    if (children != nullptr)
        XFree(children);
    return found;
}

int wait_for(Display* display, const char* title, int seconds)
{
    for (int tries = 0; tries < seconds * 10; ++tries) {
        const Window window = find_named(display, DefaultRootWindow(display), title);
        XWindowAttributes attributes;
        if (window != 0 && XGetWindowAttributes(display, window, &attributes) != 0) {
            char* icon = nullptr;
            XGetIconName(display, window, &icon);
            std::printf("%dx%d %s\n", attributes.width, attributes.height, icon != nullptr ? icon : "");
            if (icon != nullptr)
                XFree(icon);
            return 0;
        }
        usleep(100 * 1000);
    }
    std::fprintf(stderr, "x-window: no window named \"%s\" after %d s\n", title, seconds);
    return 1;
}

Window named_or_report(Display* display, const char* title)
{
    const Window window = find_named(display, DefaultRootWindow(display), title);
    if (window == 0)
        std::fprintf(stderr, "x-window: no window named \"%s\"\n", title);
    return window;
}

int close_window(Display* display, const char* title)
{
    const Window window = named_or_report(display, title);
    if (window == 0)
        return 1;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    return 0;
}

int print_icon(Display* display, const char* title)
{
    const Window window = named_or_report(display, title);
    if (window == 0)
        return 1;
    // _NET_WM_ICON: width, height, then the pixels; the first two are enough.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 2, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data)
            == Success
        && data != nullptr && format == 32 && count == 2) {
        const long* size = reinterpret_cast<const long*>(data);
        std::printf("%ldx%ld\n", size[0], size[1]);
        XFree(data);
        return 0;
    }
    if (data != nullptr)
        XFree(data);
    XWMHints* hints = XGetWMHints(display, window);
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (hints != nullptr && (hints->flags & IconPixmapHint) != 0
        && XGetGeometry(display, hints->icon_pixmap, &root, &x, &y, &width, &height, &border, &depth) != 0)
        std::printf("%ux%u\n", width, height);
    else
        std::printf("none\n");
    if (hints != nullptr)
        XFree(hints);
    return 0;
}

int print_blocks(Display* display, const char* title, int side)
{
    const Window window = named_or_report(display, title);
    XWindowAttributes attributes;
    if (window == 0 || XGetWindowAttributes(display, window, &attributes) == 0)
        return 1;
    // Only the part on the screen can be read (a window larger than the
    // screen is placed partly off it), from a block boundary on.
    int screenX = 0, screenY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &screenX, &screenY, &child);
    const int fromX = screenX < 0 ? (-screenX + side - 1) / side * side : 0;
    const int fromY = screenY < 0 ? (-screenY + side - 1) / side * side : 0;
    const int width = std::min(attributes.width, WidthOfScreen(attributes.screen) - screenX) - fromX;
    const int height = std::min(attributes.height, HeightOfScreen(attributes.screen) - screenY) - fromY;
    XImage* image = width <= 0 || height <= 0
                        ? nullptr
                        : XGetImage(display, window, fromX, fromY, static_cast<unsigned int>(width),
                                    static_cast<unsigned int>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::fprintf(stderr, "x-window: cannot read the picture of \"%s\"\n", title);
        return 1;
    }
    std::set<unsigned long> colours;
    int blended = 0;
    for (int top = 0; top + side <= image->height; top += side) {
        for (int left = 0; left + side <= image->width; left += side) {
            const unsigned long first = XGetPixel(image, left, top);
            bool one = true;
            for (int y = top; y < top + side; ++y)
                for (int x = left; x < left + side; ++x) {
                    const unsigned long pixel = XGetPixel(image, x, y);
                    colours.insert(pixel);
                    one = one && pixel == first;
                }
            blended += one ? 0 : 1;
        }
    }
    XDestroyImage(image);
    std::printf("%zu %d\n", colours.size(), blended);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    const int side = command == "blocks" && argc == 4 ? std::atoi(argv[3]) : 0;
    if (!((command == "wait" && argc == 4) || (command == "close" && argc == 3) || (command == "icon" && argc == 3)
          || (command == "blocks" && argc == 4 && side > 0))) {
        std::fprintf(stderr, "usage: x-window wait TITLE SECONDS | x-window close TITLE | x-window icon TITLE | "
                             "x-window blocks TITLE N\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x-window: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignore_error);
    int status = 0;
    if (command == "wait")
        status = wait_for(display, argv[2], std::atoi(argv[3]));
    else if (command == "close")
        status = close_window(display, argv[2]);
    else if (command == "icon")
        status = print_icon(display, argv[2]);
    else
        status = print_blocks(display, argv[2], side);
    XCloseDisplay(display);
    return status;
}
