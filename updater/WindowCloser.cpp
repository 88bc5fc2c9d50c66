/*
 * Finds a top-level X window by its exact title and asks it to close. Each public call opens its
 * own display connection through CDisplay, which closes it at scope exit; the first CDisplay also
 * turns on Xlib threading and installs an error handler that ignores every X error. FindByTitle
 * walks the root's children and one level below them. WindowTitle reads _NET_WM_NAME as UTF-8 and
 * falls back to WM_NAME. RequestClose prefers the window manager's _NET_CLOSE_WINDOW and otherwise
 * sends a WM_DELETE_WINDOW client message.
 */
#include "updater/WindowCloser.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <mutex>
#include <optional>

namespace tavo {

namespace {

// Windows may vanish while they are looked at; such errors are expected.
int IgnoreXError(Display*, XErrorEvent*)
{
    // Returning 0 lets the program continue instead of Xlib's default handler ending it.
    return 0;
}

class CDisplay {
public:
    CDisplay()
    {
        // call_once because XInitThreads must come before other Xlib calls and the error handler
        // applies to the whole process; later CDisplay objects on any thread skip this step.
        static std::once_flag once;
        std::call_once(once, [] {
            XInitThreads();
            XSetErrorHandler(&IgnoreXError);
        });
        // Null when no display can be opened; every caller checks Get() first.
        m_display = XOpenDisplay(nullptr);
    }
    ~CDisplay()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    CDisplay(const CDisplay&) = delete;
    CDisplay& operator=(const CDisplay&) = delete;
    Display* Get() const { return m_display; }

private:
    Display* m_display = nullptr;
};

bool HasProperty(Display* d, Window w, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A length of 0 asks only for the type, so no data is read; a type of None means the property
    // is absent.
    bool has = XGetWindowProperty(d, w, property, 0, 0, False, AnyPropertyType, &type, &format, &count,
                                  &after, &data) == Success &&
               type != None;
    if (data)
        XFree(data);
    return has;
}

std::optional<std::string> WindowTitle(Display* d, Window w)
{
    Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // At most 4096 32-bit units are read, so a title longer than 16 KiB is cut off and will not
    // match.
    if (XGetWindowProperty(d, w, netName, 0, 4096, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        type == utf8 && format == 8 && data) {
        // For format 8, count is in bytes, so the title is taken by length rather than up to a
        // terminator.
        std::string title(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    if (data)
        XFree(data);
    char* name = nullptr;
    // Falls back to WM_NAME for windows without _NET_WM_NAME or whose _NET_WM_NAME has another
    // type.
    if (XFetchName(d, w, &name) && name) {
        std::string title(name);
        XFree(name);
        return title;
    }
    return std::nullopt;
}

// Top-level windows are children of the root; under a reparenting window
// manager the client window (the one with WM_STATE) sits inside a frame.
std::optional<Window> FindByTitle(Display* d, const std::string& title)
{
    Atom wmState = XInternAtom(d, "WM_STATE", False);
    Window root = DefaultRootWindow(d);
    Window rootOut = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, root, &rootOut, &parent, &children, &count))
        return std::nullopt;
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        auto t = WindowTitle(d, children[i]);
        // A matching direct child wins. Otherwise only those of its children that carry WM_STATE,
        // the client windows inside a frame, are compared.
        if (t && *t == title) {
            found = children[i];
            break;
        }
        Window* inner = nullptr;
        unsigned int innerCount = 0;
        if (!XQueryTree(d, children[i], &rootOut, &parent, &inner, &innerCount))
            continue;
        for (unsigned int j = 0; j < innerCount && !found; ++j) {
            if (!HasProperty(d, inner[j], wmState))
                continue;
            auto it = WindowTitle(d, inner[j]);
            if (it && *it == title)
                found = inner[j];
        }
        if (inner)
            XFree(inner);
    }
    if (children)
        XFree(children);
    return found;
}

bool AtomInList(Display* d, Window w, Atom list, Atom wanted)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(d, w, list, 0, 1024, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_ATOM && format == 32 && data) {
        // Format 32 data comes back as an array of long even where long is 64 bits, so it cannot
        // be read as Atom directly.
        const auto* atoms = reinterpret_cast<const long*>(data); // format 32 is returned as long
        for (unsigned long i = 0; i < count && !found; ++i)
            found = static_cast<Atom>(atoms[i]) == wanted;
    }
    if (data)
        XFree(data);
    return found;
}

} // namespace

bool CWindowCloser::WindowExists(const std::string& title)
{
    CDisplay display;
    return display.Get() && FindByTitle(display.Get(), title).has_value();
}

bool CWindowCloser::RequestClose(const std::string& title)
{
    CDisplay display;
    Display* d = display.Get();
    if (!d)
        return false;
    auto w = FindByTitle(d, title);
    if (!w)
        return false;
    Window root = DefaultRootWindow(d);
    Atom netSupported = XInternAtom(d, "_NET_SUPPORTED", False);
    Atom netClose = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
    Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);

    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = *w;
    ev.xclient.format = 32;
    bool sent = false;
    // The request goes to the window manager through the root when the root's _NET_SUPPORTED lists
    // _NET_CLOSE_WINDOW. Otherwise the window itself must list WM_DELETE_WINDOW in WM_PROTOCOLS,
    // or nothing is sent and false is returned.
    if (AtomInList(d, root, netSupported, netClose)) {
        ev.xclient.message_type = netClose;
        ev.xclient.data.l[0] = CurrentTime;
        ev.xclient.data.l[1] = 2; // on behalf of the user
        // The root receives the message with the substructure masks that a window manager selects
        // to get such client messages.
        sent = XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev) != 0;
    } else if (AtomInList(d, *w, protocols, deleteWindow)) {
        ev.xclient.message_type = protocols;
        ev.xclient.data.l[0] = static_cast<long>(deleteWindow);
        ev.xclient.data.l[1] = CurrentTime;
        sent = XSendEvent(d, *w, False, NoEventMask, &ev) != 0;
    }
    // Waits until the server has processed the request, before CDisplay closes the connection.
    XSync(d, False);
    return sent;
}

} // namespace tavo
