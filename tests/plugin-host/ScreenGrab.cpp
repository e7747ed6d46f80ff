// Reads the screen's pixels from the X server (kept apart from JUCE's headers, which Xlib's macros disturb).
#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// Xlib ignores the value returned here. Doing nothing lets a failed request pass, so the call that
// made it reports the failure itself.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void tolerateXErrors()
{
    XSetErrorHandler (ignoreXError);
}

bool grabScreen (int x, int y, int width, int height, std::vector<std::uint32_t>& pixels)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    bool ok = false;
    // A null image leaves pixels untouched and the result false.
    if (auto* image = XGetImage (display, DefaultRootWindow (display), x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap))
    {
        pixels.resize ((size_t) width * (size_t) height);
        // In an area 10 wide, column 3 of row 2 lands at 2 * 10 + 3 = 23.
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                pixels[(size_t) row * (size_t) width + (size_t) col] = (std::uint32_t) XGetPixel (image, col, row) & 0xffffffu;
        XDestroyImage (image);
        ok = true;
    }

    XCloseDisplay (display);
    return ok;
}
