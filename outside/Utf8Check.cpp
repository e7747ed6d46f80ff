/*
 * Walks a buffer one UTF-8 sequence at a time, each step checking for truncated, overlong,
 * surrogate and out-of-range forms, and stops at the first sequence that fails.
 */
#include "Utf8Check.h"

#include <cstdint>

namespace dizoda::outside
{
// Needs available to be at least 1, since p[0] is read first; findInvalidUtf8's loop condition
// ensures that.
std::size_t utf8SequenceLength (const unsigned char* p, std::size_t available) noexcept
{
    const auto c = p[0];
    if (c < 0x80)
        return 1;

    std::size_t extra;
    std::uint32_t cp;
    if (c >= 0xc2 && c <= 0xdf)      { extra = 1; cp = c & 0x1fu; }
    else if ((c & 0xf0) == 0xe0)     { extra = 2; cp = c & 0x0fu; }
    else if (c >= 0xf0 && c <= 0xf4) { extra = 3; cp = c & 0x07u; }
    else                             return 0;

    if (available < extra + 1)
        return 0;

    for (std::size_t k = 1; k <= extra; ++k)
    {
        if ((p[k] & 0xc0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[k] & 0x3fu);
    }

    // E0 80 80 decodes to 0 and fails here; F4 90 80 80 gives 0x110000 and fails the next test.
    if (extra == 2 && (cp < 0x800 || (cp >= 0xd800 && cp <= 0xdfff)))
        return 0;
    if (extra == 3 && (cp < 0x10000 || cp > 0x10ffff))
        return 0;
    return extra + 1;
}

std::size_t findInvalidUtf8 (const void* data, std::size_t size) noexcept
{
    const auto* p = static_cast<const unsigned char*> (data);
    std::size_t i = 0;
    while (i < size)
    {
        const auto n = utf8SequenceLength (p + i, size - i);
        if (n == 0)
            return i;
        i += n;
    }
    return valid;
}
} // namespace dizoda::outside
