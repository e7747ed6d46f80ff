#pragma once

#include <cstdint>
#include <vector>

// The screen's pixels (0xRRGGBB, row by row) in an area of the X server's root window; false without a display.
bool grabScreen (int x, int y, int width, int height, std::vector<std::uint32_t>& pixels);

// Takes X protocol errors as a host does: a program that is not a JUCE application gets no error handler from JUCE,
// and Xlib's default one ends the process (a bare Xvfb lacks the window manager's atoms that window set-up names).
void tolerateXErrors();
