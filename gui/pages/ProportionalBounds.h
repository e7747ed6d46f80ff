#pragma once

// How the sound pages place a child from its row in their layout tables: the row's proportions of the page's width
// and height, each multiplied in single precision and rounded to the nearest pixel, halves to even. Plain data, so
// the artwork generator computes the same pixels as the pages.

#include <cmath>

namespace proportional_bounds
{
struct PixelBounds
{
    int x, y, w, h;
};

// One proportion of a size, as the layout rounds it: the single-precision product, halves to even.
inline int scaled (float proportion, int size)
{
    return (int) std::nearbyint (proportion * (float) size);
}

// A layout row's bounds (its x, y, w and h proportions) at a page size.
template <typename Row>
PixelBounds boundsAt (const Row& row, int width, int height)
{
    return { scaled (row.x, width), scaled (row.y, height), scaled (row.w, width), scaled (row.h, height) };
}
} // namespace proportional_bounds
