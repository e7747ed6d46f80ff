#pragma once

#include <cstdint>
#include <vector>

// The screen's pixels (0xRRGGBB, row by row) in an area of the X server's root window; false without a display.
bool grabScreen (int x, int y, int width, int height, std::vector<std::uint32_t>& pixels);
