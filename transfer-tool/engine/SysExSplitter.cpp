/*
 * Scans forward from the caller's position for F0 and F7, with one flag carrying a long message
 * over to the next call.
 */
#include "SysExSplitter.h"

#include <algorithm>

namespace dizoda::transfer
{
void SysExSplitter::reset() { continuation = false; }

size_t SysExSplitter::next (const uint8_t* data, size_t total, size_t& position, size_t& pieceStart)
{
    if (position == 0)
        continuation = false;

    if (! continuation)
        while (position < total && data[position] != 0xf0)
            ++position;

    if (position >= total)
        return 0;

    continuation = false;
    const auto remaining = total - position;
    const auto searched = std::min (remaining, maxPiece - 1);
    const auto* start = data + position;
    const auto* end = std::find (start, start + searched, (uint8_t) 0xf7);

    size_t length = 0;
    if (end != start + searched)
        length = (size_t) (end - start) + 1;
    else if (remaining >= maxPiece)
    {
        // The next call goes on from here without looking for an F0, so a 5000-byte message leaves
        // as 4096 and 904 bytes.
        length = maxPiece;
        continuation = true;
    }
    else
        return 0;

    pieceStart = position;
    position += length;
    return length;
}
} // namespace dizoda::transfer
