#pragma once

#include <cstddef>
#include <cstdint>

namespace dizoda::transfer
{
// Cuts the bytes of a SysEx file into the pieces that are sent: each complete message up to 4096 bytes whole,
// longer ones as 4096-byte pieces followed by a last piece ending with the F7. Bytes outside messages are
// skipped (and counted as consumed); an unterminated last message shorter than a piece is not sent.
class SysExSplitter
{
public:
    static constexpr size_t maxPiece = 4096;

    // Starts over at the beginning of a file.
    void reset();

    // The next piece of data[0 .. total): its start is stored in pieceStart and its length returned; 0 when
    // nothing more is to be sent. position counts the bytes consumed so far.
    size_t next (const uint8_t* data, size_t total, size_t& position, size_t& pieceStart);

private:
    bool continuation = false;
};
} // namespace dizoda::transfer
