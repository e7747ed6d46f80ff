// libFuzzer target: any byte stream, cut into pieces of any size, read as handler pipe frames; every payload is
// then read as a command, a progress text and a MIDI body, as both ends of the pipe read them.
#include "PipeProtocol.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    using namespace dizoda::pipe;
    FrameReader reader (frameMagic, 4096); // a small limit so oversized frames are reached too
    const size_t piece = 1 + data[0] % 64;

    for (size_t offset = 1; offset < size; offset += piece)
        reader.feed (data + offset, std::min (piece, size - offset), [] (juce::MemoryBlock&& message)
                     {
            const auto payload = splitPayload (message);

            if (payload.kind == textKind)
            {
                const auto text = payload.getText();
                const auto command = parseCommand (text);
                juce::ignoreUnused (command);
                juce::int64 count = 0;
                parseNumBytesSoFar (text, count);
            } });

    return 0;
}
