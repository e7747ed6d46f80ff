// Feeds arbitrary bytes to the processor's incoming-message handler, as the instrument, the port handler's pipe
// or the child process would deliver them: the input is cut into messages (a length byte, then that many bytes),
// and every third message is given the instrument's SysEx header with a real command so that the fuzzer reaches
// the dump handling behind the header check. The preset must stay a whole 756-byte message throughout.
#include "FuzzProcessor.h"
#include "MidiTransport.h"

namespace
{
constexpr juce::uint8 commands[] = { 0x02, 0x04, 0x07, 0x08, 0x18, 0x23, 0x32, 0x36 };
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size);
extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    auto& p = dizoda::fuzz::processor();
    size_t pos = 0;
    int count = 0;

    while (pos < size)
    {
        // Long messages come from two length bytes so that whole dumps (756, 828 bytes) can be reached.
        size_t length = data[pos++];

        if (length == 0xff && pos + 1 < size)
        {
            length = (size_t) data[pos] * 256 + data[pos + 1];
            pos += 2;
        }

        length = std::min (length, size - pos);
        std::vector<juce::uint8> bytes (data + pos, data + pos + length);
        pos += length;

        if (bytes.empty())
            continue;

        if (++count % 3 == 0 && bytes.size() >= 4)
        {
            bytes[0] = 0xf0;
            bytes[1] = 0x04;
            bytes[2] = 0x0c;
            bytes[3] = commands[bytes[3] % std::size (commands)];
        }

        juce::MidiMessage message;

        if (dizoda::makeMidiMessageFromRawBytes (bytes.data(), bytes.size(), message))
            p.handleIncomingMidiMessage (nullptr, message);
    }

    dizoda::fuzz::checkPresetIsWhole (p);
    return 0;
}
