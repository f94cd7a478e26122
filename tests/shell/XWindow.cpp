// x-window: a test helper that plays the window manager's part under Xvfb.
//   x-window wait TITLE SECONDS   waits for a top-level window named TITLE and
//                                 prints its size and icon name: "704x480 Quillbright"
//   x-window close TITLE          asks that window to close the way a window
//                                 manager does (a WM_DELETE_WINDOW client message)
// Exit status 0 on success, 1 when there is no such window, 2 on bad usage.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

int close_window(Display* display, const char* title)
{
    const Window window = find_named(display, DefaultRootWindow(display), title);
    if (window == 0) {
        std::fprintf(stderr, "x-window: no window named \"%s\"\n", title);
        return 1;
    }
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

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (!((command == "wait" && argc == 4) || (command == "close" && argc == 3))) {
        std::fprintf(stderr, "usage: x-window wait TITLE SECONDS | x-window close TITLE\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x-window: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignore_error);
    const int status = command == "wait" ? wait_for(display, argv[2], std::atoi(argv[3]))
                                         : close_window(display, argv[2]);
    XCloseDisplay(display);
    return status;
}
