/* wm_state_keeper: keeps the WM_STATE property of the top-level windows of
 * an X display that has no window manager (the test bed's Xvfb), as a window
 * manager would: NormalState once a window is mapped, WithdrawnState once it
 * is unmapped. Nothing else: no decorations, no focus, no placement.
 *
 * Wine waits for that property before it unmaps (and before it maps again) a
 * window it hands to the window manager; with nobody to set it, each wait
 * runs into a two-second time-out, and the window stays on the screen
 * meanwhile.
 *
 *   wm_state_keeper        (DISPLAY names the display; runs until it closes)
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>

enum { kWithdrawnState = 0, kNormalState = 1 };

static int ignoreErrors(Display *display, XErrorEvent *error)
{
    (void)display;
    (void)error;  /* a window gone before its property was set */
    return 0;
}

static void setState(Display *display, Atom wmState, Window window, long state)
{
    long value[2] = {state, None};
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace, (unsigned char *)value, 2);
}

int main(void)
{
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "wm_state_keeper: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect)
            setState(display, wmState, event.xmap.window, kNormalState);
        else if (event.type == UnmapNotify && event.xunmap.event == root)
            setState(display, wmState, event.xunmap.window, kWithdrawnState);
        XFlush(display);
    }
}
