// x_window.cpp - the X side of the test helpers: finding, reading and driving the
// intro's window, and a private X server (see process.h).
#include "process.h"

#include "deadline.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>

namespace test {

// ---- X windows ------------------------------------------------------------------------

namespace {

int xErrors = 0; // X errors seen since the last CheckedSync

// Xlib's default error handler ends the process; this one only counts the error and returns 0, so
// a request that fails (for example, on a window that has just been destroyed) shows up as a false
// from the next CheckedSync.
int CountXError(Display *, XErrorEvent *)
{
    xErrors++;
    return 0;
}

// The process's one X connection, opened lazily by Dpy. tried stops a failed open from being
// retried on every call, composite records whether the server offers Composite, and redirected
// holds the windows already passed to XCompositeRedirectWindow so Redirect does not repeat the
// request.
struct XState {
    Display *display = nullptr;
    bool tried = false;
    bool composite = false;
    std::set<WindowId> redirected;
};
// Shared by every function below; ResetConnection replaces it wholesale.
XState x;

// Forgets the connection, so that the next call connects to DISPLAY anew.
void ResetConnection()
{
    if (x.display) XCloseDisplay(x.display);
    // Clearing tried makes the next Dpy reconnect; clearing redirected matters too, because window
    // ids from the old server mean nothing on the new one.
    x = XState{};
}

// Callers must handle a null result when no server is reachable. The error handler and Composite
// query run only once a connection exists.
Display *Dpy()
{
    if (!x.tried) {
        x.tried = true;
        x.display = XOpenDisplay(nullptr);
        if (x.display) {
            XSetErrorHandler(CountXError);
            int event = 0, err = 0;
            x.composite = XCompositeQueryExtension(x.display, &event, &err) != 0;
        }
    }
    return x.display;
}

// Flushes the requests made so far; true if none of them failed.
bool CheckedSync(Display *d)
{
    // XSync waits until the server has answered every request sent so far, so their errors reach
    // CountXError before the count is read. Resetting the count makes each check cover only the
    // requests since the previous one.
    XSync(d, False);
    bool ok = xErrors == 0;
    xErrors = 0;
    return ok;
}

Atom AtomNamed(const char *name)
{
    return XInternAtom(Dpy(), name, False);
}

// Reads a property as bytes (format 8) or longs (format 32); false if absent.
bool ReadProperty(WindowId w, Atom property, Atom type, std::vector<unsigned char> *bytes,
                  std::vector<long> *longs)
{
    Display *d = Dpy();
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // The length is counted in 32-bit units, so up to 65536 of them are read.
    int r = XGetWindowProperty(d, w, property, 0, 1 << 16, False, type, &actualType, &format,
                               &count, &after, &data);
    // actualType is None when the window has no such property.
    bool ok = CheckedSync(d) && r == Success && data && actualType != None;
    if (ok && format == 8 && bytes) bytes->assign(data, data + count);
    if (ok && format == 32 && longs) {
        // Xlib hands back format-32 data as an array of long, whatever the size of long on the
        // platform.
        const long *values = reinterpret_cast<const long *>(data);
        longs->assign(values, values + count);
    }
    if (data) XFree(data);
    return ok;
}

bool WindowViewable(WindowId w)
{
    XWindowAttributes a;
    Display *d = Dpy();
    Status s = XGetWindowAttributes(d, w, &a);
    // IsViewable needs the window and all its ancestors mapped, not just the window itself.
    return CheckedSync(d) && s && a.map_state == IsViewable;
}

// Depth-first: w itself is tested before its children. Windows down to depth 5 below the root are
// tested, but only those up to depth 4 are descended into. A XQueryTree that fails, for example on
// a window destroyed during the walk, abandons that subtree without failing the search.
template <typename Match> WindowId FindWindow(WindowId w, const Match &match, int depth)
{
    if (match(w)) return w;
    if (depth > 4) return 0; // top-level windows sit at most under a WM's frames
    Display *d = Dpy();
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Status s = XQueryTree(d, w, &root, &parent, &children, &count);
    if (!CheckedSync(d) || !s) return 0;
    WindowId found = 0;
    // XQueryTree lists children bottom-most first, so the lowest-stacked match among siblings
    // wins.
    for (unsigned int i = 0; i < count && !found; i++)
        found = FindWindow(children[i], match, depth + 1);
    if (children) XFree(children);
    return found;
}

// Composite keeps the window's own pixels in a pixmap of its own, so overlapping
// windows (other tests on the same display) cannot spoil a grab.
void Redirect(WindowId w)
{
    if (!x.composite || x.redirected.count(w)) return;
    XCompositeRedirectWindow(Dpy(), w, CompositeRedirectAutomatic);
    // Recorded only on success, so a failed redirect is tried again on the next call.
    if (CheckedSync(Dpy())) x.redirected.insert(w);
}

// do/while: the tree is searched at least once even with a timeout of zero, then every 20 ms until
// the deadline.
template <typename Match> WindowId WaitForWindow(const Match &match, double timeoutSeconds)
{
    Display *d = Dpy();
    if (!d) return 0;
    Clock::time_point deadline = Deadline(timeoutSeconds);
    do {
        WindowId w = FindWindow(DefaultRootWindow(d), match, 0);
        if (w) {
            // X reuses the ids of destroyed windows, so a window found now may carry
            // the id of an earlier one: redirect it afresh. (Redirecting a window that
            // is still ours again fails harmlessly.)
            x.redirected.erase(w);
            Redirect(w);
            return w;
        }
        Pause(20);
    } while (Clock::now() < deadline);
    return 0;
}

// Prefers the UTF-8 _NET_WM_NAME and falls back to WM_NAME of any type. The result is empty when
// neither is set, or when WM_NAME is not 8-bit data.
std::string WindowTitle(WindowId w)
{
    std::vector<unsigned char> bytes;
    if (ReadProperty(w, AtomNamed("_NET_WM_NAME"), AtomNamed("UTF8_STRING"), &bytes, nullptr))
        return std::string(bytes.begin(), bytes.end());
    if (ReadProperty(w, XA_WM_NAME, AnyPropertyType, &bytes, nullptr))
        return std::string(bytes.begin(), bytes.end());
    return "";
}

// A colour that no frame of the intro has in the sampled places.
const unsigned char kMarker[3] = {3, 1, 2};

// The visual's channel masks plus the window's current size, taken together from one
// XGetWindowAttributes.
struct PixelFormat {
    unsigned long redMask = 0, greenMask = 0, blueMask = 0;
    int width = 0, height = 0;
};

// Position of the lowest set bit: 0xff00 gives 8. A zero mask gives 0 instead of looping forever.
int Shift(unsigned long mask)
{
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        s++;
    }
    return s;
}

// Scales the field to 0..255 by its own width. With mask 0xf800 (5 bits, max 31), a field of 31
// gives 255 and 16 gives 16 × 255 / 31 = 131 after truncation. An 8-bit field keeps its value.
unsigned char Channel(unsigned long pixel, unsigned long mask)
{
    if (!mask) return 0;
    unsigned long v = (pixel & mask) >> Shift(mask);
    unsigned long max = mask >> Shift(mask);
    return (unsigned char)(v * 255 / max);
}

bool GetFormat(WindowId w, PixelFormat *f)
{
    Display *d = Dpy();
    XWindowAttributes a;
    Status s = XGetWindowAttributes(d, w, &a);
    if (!CheckedSync(d) || !s || !a.visual) return false;
    f->redMask = a.visual->red_mask;
    f->greenMask = a.visual->green_mask;
    f->blueMask = a.visual->blue_mask;
    f->width = a.width;
    f->height = a.height;
    return true;
}

// Reads a rectangle of the window into RGBA.
bool ReadPixels(WindowId w, const PixelFormat &f, int x0, int y0, int width, int height, Rgba *out)
{
    Display *d = Dpy();
    // The rectangle must lie inside the window; otherwise the request fails and CheckedSync
    // returns false.
    XImage *image = XGetImage(d, w, x0, y0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    bool ok = CheckedSync(d) && image;
    if (ok) {
        out->width = width;
        out->height = height;
        // Every byte starts at 255 and the loop writes only RGB, so alpha stays opaque.
        out->pixels.assign(size_t(width) * height * 4, 255);
        for (int y = 0; y < height; y++) {
            for (int xx = 0; xx < width; xx++) {
                unsigned long p = XGetPixel(image, xx, y);
                uint8_t *o = &out->pixels[(size_t(y) * width + xx) * 4];
                o[0] = Channel(p, f.redMask);
                o[1] = Channel(p, f.greenMask);
                o[2] = Channel(p, f.blueMask);
            }
        }
    }
    if (image) XDestroyImage(image);
    return ok;
}

bool IsMarker(const uint8_t *p)
{
    // Exact match on RGB; alpha is not looked at.
    return p[0] == kMarker[0] && p[1] == kMarker[1] && p[2] == kMarker[2];
}

// The places the marker is looked for: the corners and the centre, so that a frame
// counts as shown only once the whole window has been replaced.
struct Spot {
    int x, y;
};
// For a 96×64 window: (0,0), (95,0), (48,32), (0,63), (95,63).
void MarkerSpots(const PixelFormat &f, Spot spots[5])
{
    spots[0] = {0, 0};
    spots[1] = {f.width - 1, 0};
    spots[2] = {f.width / 2, f.height / 2};
    spots[3] = {0, f.height - 1};
    spots[4] = {f.width - 1, f.height - 1};
}

} // namespace

bool HaveDisplay()
{
    return Dpy() != nullptr;
}

bool SetXftDpi(int dpi)
{
    Display *d = Dpy();
    if (!d) return false;
    // Replaces the root window's whole RESOURCE_MANAGER property with this single line, for
    // example "Xft.dpi:\t96\n", so any other resources held there are dropped.
    const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(resources.data()),
                    int(resources.size()));
    return CheckedSync(d);
}

bool XServer::Start(double timeoutSeconds)
{
    // Xvfb writes its display number to this pipe once it accepts clients.
    int ready[2];
    if (pipe(ready) != 0) {
        error = std::string("pipe failed: ") + strerror(errno);
        return false;
    }
    // Only the read end is close-on-exec: Xvfb must inherit the write end, whose number is passed
    // on its command line.
    fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    ProcessOptions options;
    options.argv = {"Xvfb",      "-displayfd", std::to_string(ready[1]),
                    "-screen",   "0",          screen + "x24",
                    "-nolisten", "tcp",        "-noreset"};
    bool ok = server.Start(options);
    // Once the parent's copy of the write end is closed, a read returns end-of-file if Xvfb exits,
    // so the loop below stops at once instead of waiting out the deadline.
    close(ready[1]);
    if (!ok) {
        close(ready[0]);
        error = server.Error();
        return false;
    }

    std::string number;
    Clock::time_point deadline = Deadline(timeoutSeconds);
    // Reads one byte at a time until a newline. The poll timeout is the time left, so the whole
    // wait stays within the deadline; a timeout, poll error or end-of-file ends the loop early.
    while (number.empty() || number.back() != '\n') {
        int left = int(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        pollfd p = {ready[0], POLLIN, 0};
        char c;
        if (left <= 0 || poll(&p, 1, left) <= 0 || read(ready[0], &c, 1) != 1) break;
        number += c;
    }
    close(ready[0]);
    if (number.empty() || number.back() != '\n') {
        server.Kill();
        error = "Xvfb did not start: " + server.Stderr();
        return false;
    }
    // "99\n" becomes the display name ":99".
    number.pop_back();
    name = ":" + number;

    // Kept so the destructor can restore DISPLAY, or unset it if it was unset.
    const char *old = getenv("DISPLAY");
    hadPrevious = old != nullptr;
    if (old) previous = old;
    setenv("DISPLAY", name.c_str(), 1);
    // Drops any connection already open to the previous DISPLAY, so the next Dpy connects to this
    // server.
    ResetConnection();
    // Set last, so the destructor undoes nothing after a failed start.
    started = true;
    return true;
}

XServer::~XServer()
{
    if (!started) return;
    // The connection is closed before the server is stopped.
    ResetConnection();
    if (hadPrevious)
        setenv("DISPLAY", previous.c_str(), 1);
    else
        unsetenv("DISPLAY");
    server.Stop(30); // a clean end removes the server's lock file and socket
}

WindowId WaitForWindowOfPid(pid_t pid, double timeoutSeconds)
{
    if (!Dpy()) return 0;
    Atom netWmPid = AtomNamed("_NET_WM_PID");
    // Only the first value of _NET_WM_PID is compared, and the window must also be viewable.
    auto match = [&](WindowId w) {
        std::vector<long> values;
        return ReadProperty(w, netWmPid, XA_CARDINAL, nullptr, &values) && !values.empty() &&
               pid_t(values[0]) == pid && WindowViewable(w);
    };
    return WaitForWindow(match, timeoutSeconds);
}

WindowId WaitForWindowNamed(const std::string &title, double timeoutSeconds)
{
    if (!Dpy()) return 0;
    auto match = [&](WindowId w) { return WindowTitle(w) == title && WindowViewable(w); };
    return WaitForWindow(match, timeoutSeconds);
}

// Example: values {2, 1, 0xFF102030, 0x80FFFFFF} give one 2×1 icon whose first pixel is RGBA
// (0x10, 0x20, 0x30, 0xFF). A single value left at the end is ignored, and the result is false
// when no icon was read.
bool GetWindowIcons(WindowId w, std::vector<Rgba> *icons)
{
    icons->clear();
    std::vector<long> values;
    if (!Dpy() || !ReadProperty(w, AtomNamed("_NET_WM_ICON"), XA_CARDINAL, nullptr, &values))
        return false;
    // Each icon: its width, its height, then its pixels as ARGB, rows from the top.
    for (size_t at = 0; at + 2 <= values.size();) {
        Rgba icon;
        icon.width = int(values[at]);
        icon.height = int(values[at + 1]);
        const size_t count = size_t(icon.width) * size_t(icon.height);
        // Rejects a non-positive size, or a size running past the data. Icons parsed before that
        // point stay in icons.
        if (icon.width <= 0 || icon.height <= 0 || at + 2 + count > values.size()) return false;
        for (size_t i = 0; i < count; i++) {
            // The ARGB value sits in the low 32 bits; each uint8_t cast keeps just the byte the
            // shift brought down.
            const unsigned long argb = (unsigned long)values[at + 2 + i];
            icon.pixels.insert(icon.pixels.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8),
                                                   uint8_t(argb), uint8_t(argb >> 24)});
        }
        icons->push_back(std::move(icon));
        at += 2 + count;
    }
    return !icons->empty();
}

bool GetWindowInfo(WindowId w, WindowInfo *info)
{
    Display *d = Dpy();
    if (!d || !w) return false;
    XWindowAttributes a;
    Status s = XGetWindowAttributes(d, w, &a);
    if (!CheckedSync(d) || !s) return false;
    Window child = 0;
    int rx = 0, ry = 0;
    // x and y become the window's origin in root coordinates, whatever its parents are.
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
    if (!CheckedSync(d)) return false;
    info->title = WindowTitle(w);
    info->x = rx;
    info->y = ry;
    info->width = a.width;
    info->height = a.height;
    info->viewable = a.map_state == IsViewable;
    info->screenWidth = DisplayWidth(d, DefaultScreen(d));
    info->screenHeight = DisplayHeight(d, DefaultScreen(d));
    XSizeHints hints = {};
    long supplied = 0;
    const bool read = XGetWMNormalHints(d, w, &hints, &supplied);
    if (!CheckedSync(d)) return false;
    // Fixed only when WM_NORMAL_HINTS sets both min and max size, and both equal the current size.
    // A 640×480 window with min and max of 640×480 counts; with a max of 800×600 it does not.
    info->fixedSize = read && (hints.flags & PMinSize) && (hints.flags & PMaxSize) &&
                      hints.min_width == a.width && hints.max_width == a.width &&
                      hints.min_height == a.height && hints.max_height == a.height;
    return true;
}

WindowId WaitForWindowMatching(const std::function<bool(const WindowInfo &)> &match,
                               double timeoutSeconds)
{
    if (!Dpy()) return 0;
    auto matches = [&](WindowId w) {
        WindowInfo info;
        // Windows without a title never match, and their info is not even read.
        return !WindowTitle(w).empty() && GetWindowInfo(w, &info) && match(info);
    };
    return WaitForWindow(matches, timeoutSeconds);
}

bool PaintFrameMarker(WindowId w)
{
    Display *d = Dpy();
    PixelFormat f;
    if (!d || !GetFormat(w, &f)) return false;
    // Redirected before painting, so the marker goes into the window's own pixmap.
    Redirect(w);
    unsigned long pixel = 0;
    // The reverse of Channel: each marker byte is scaled to its field's width and shifted into
    // place. With 8-bit masks 0xff0000, 0xff00, 0xff the pixel is 0x030102.
    for (int c = 0; c < 3; c++) {
        unsigned long mask = c == 0 ? f.redMask : c == 1 ? f.greenMask : f.blueMask;
        unsigned long max = mask >> Shift(mask);
        pixel |= ((unsigned long)kMarker[c] * max / 255) << Shift(mask);
    }
    GC gc = XCreateGC(d, w, 0, nullptr);
    XSetForeground(d, gc, pixel);
    // The whole window is filled, so every spot keeps the marker until the program draws over all
    // of it.
    XFillRectangle(d, w, gc, 0, 0, unsigned(f.width), unsigned(f.height));
    XFreeGC(d, gc);
    return CheckedSync(d);
}

bool FrameMarkerShown(WindowId w)
{
    PixelFormat f;
    if (!Dpy() || !GetFormat(w, &f)) return false;
    Spot spots[5];
    MarkerSpots(f, spots);
    for (const Spot &s : spots) {
        Rgba one;
        // A spot whose read fails counts as not showing the marker.
        if (ReadPixels(w, f, s.x, s.y, 1, 1, &one) && IsMarker(one.At(0, 0))) return true;
    }
    return false;
}

bool WaitForNewFrame(WindowId w, double timeoutSeconds)
{
    if (!PaintFrameMarker(w)) return false;
    Clock::time_point deadline = Deadline(timeoutSeconds);
    // The marker is checked before the deadline, so there is always at least one check. It then
    // polls every 2 ms.
    while (FrameMarkerShown(w)) {
        if (Clock::now() >= deadline) return false;
        Pause(2);
    }
    return true;
}

// Each round repaints the marker, waits for a frame with the time left, and grabs the whole
// window. A grab that still shows the marker at any spot starts another round.
bool GrabWindow(WindowId w, Rgba *out, double timeoutSeconds)
{
    Clock::time_point deadline = Deadline(timeoutSeconds);
    while (Clock::now() < deadline) {
        double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (!WaitForNewFrame(w, left)) return false;
        PixelFormat f;
        if (!GetFormat(w, &f) || !ReadPixels(w, f, 0, 0, f.width, f.height, out)) return false;
        // A swap that landed in pieces would leave the marker in part of the grab.
        Spot spots[5];
        MarkerSpots(f, spots);
        bool whole = true;
        for (const Spot &s : spots) whole = whole && !IsMarker(out->At(s.x, s.y));
        if (whole) return true;
    }
    return false;
}

bool SendKeys(WindowId w, const std::string &keys)
{
    Display *d = Dpy();
    if (!d || keys.empty()) return false;

    // "ctrl+shift+F12": modifiers first, the key last.
    struct Modifier {
        const char *name;
        const char *keysym;
        unsigned int mask;
    };
    const Modifier modifiers[] = {{"ctrl", "Control_L", ControlMask},
                                  {"shift", "Shift_L", ShiftMask},
                                  {"alt", "Alt_L", Mod1Mask}};
    std::vector<KeyCode> held;
    std::vector<unsigned int> masks;
    std::string rest = keys;
    // "ctrl+shift+F12" leaves held = {Control_L, Shift_L}, masks = {ControlMask, ShiftMask} and
    // rest = "F12". An unknown modifier name returns false before any event is sent.
    for (std::string::size_type plus; (plus = rest.find('+')) != std::string::npos;) {
        std::string name = rest.substr(0, plus);
        rest = rest.substr(plus + 1);
        const Modifier *m = nullptr;
        for (const Modifier &candidate : modifiers)
            if (name == candidate.name) m = &candidate;
        if (!m) return false;
        held.push_back(XKeysymToKeycode(d, XStringToKeysym(m->keysym)));
        masks.push_back(m->mask);
    }
    KeySym sym = XStringToKeysym(rest.c_str());
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (!code) return false;

    // Straight to the window with XSendEvent. (XTEST, or xdotool when the window has
    // the focus, would type into whichever window holds the focus by then: with
    // several programs on one display, that can be another test's.)
    auto send = [&](int type, KeyCode keycode, unsigned int state) {
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xkey.type = type;
        event.xkey.display = d;
        event.xkey.window = w;
        event.xkey.root = DefaultRootWindow(d);
        event.xkey.subwindow = None;
        event.xkey.time = CurrentTime;
        event.xkey.x = event.xkey.y = 1;
        event.xkey.same_screen = True;
        event.xkey.keycode = keycode;
        event.xkey.state = state;
        // The mask limits delivery to clients that selected key presses or releases on w itself;
        // propagation is off.
        return XSendEvent(d, w, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event) !=
               0;
    };
    bool ok = true;
    unsigned int state = 0;
    // Each event's state holds the modifiers already down before it, so a modifier's own press
    // does not carry its own bit. send comes before && ok, so every event is sent even after one
    // has failed.
    for (size_t i = 0; i < held.size(); i++) {
        ok = send(KeyPress, held[i], state) && ok;
        state |= masks[i];
    }
    ok = send(KeyPress, code, state) && ok;
    ok = send(KeyRelease, code, state) && ok;
    // Releases go in reverse order, each still carrying its own bit, which is cleared only
    // afterwards.
    for (size_t i = held.size(); i-- > 0;) {
        ok = send(KeyRelease, held[i], state) && ok;
        state &= ~masks[i];
    }
    return CheckedSync(d) && ok;
}

bool SendCloseRequest(WindowId w)
{
    Display *d = Dpy();
    if (!d) return false;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = AtomNamed("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(AtomNamed("WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    // A ClientMessage with WM_PROTOCOLS / WM_DELETE_WINDOW. With an empty event mask, XSendEvent
    // delivers it to the client that created w.
    Status s = XSendEvent(d, w, False, NoEventMask, &event);
    return CheckedSync(d) && s;
}

bool SetWindowIconic(WindowId w, bool iconic)
{
    Display *d = Dpy();
    if (!d) return false;
    Atom wmState = AtomNamed("WM_STATE");
    // Writes WM_STATE with the given state and no icon window, replacing the old value; the window
    // itself is neither mapped nor unmapped.
    long data[2] = {iconic ? IconicState : NormalState, None};
    XChangeProperty(d, w, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(data), 2);
    return CheckedSync(d);
}

} // namespace test
