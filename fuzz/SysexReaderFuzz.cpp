// Feeds arbitrary bytes to the preset, globals and sequence decoders: as whole messages, and as changes to valid
// messages (so that the fuzzer reaches the unpacking code behind the size and header checks). A message that
// decodes must build a message that decodes again.

#include "SysexReader.h"

#include <cstdlib>

namespace
{
enum Kind
{
    presetKind,
    globalsKind,
    sequenceKind,
    numKinds
};

juce::MemoryBlock validMessage (int kind)
{
    SysexReader reader;
    reader.setPresetName ("Fuzz");
    reader.fillMemoryFromPreset();

    if (kind == presetKind)
        return reader.sysexData;

    if (kind == sequenceKind)
        return reader.createMemoryFromPackedSequence();

    juce::MemoryBlock globals (reader.sysexData);
    juce::MemoryBlock tail (static_cast<const char*> (reader.sysexData.getData()) + 23, 72); // 24 more words
    globals.removeSection (globals.getSize() - 1, 1);
    globals.append (tail.getData(), tail.getSize());
    globals.append ("\xF7", 1);
    return globals;
}

void decodeAs (int kind, const juce::MemoryBlock& message)
{
    SysexReader reader;

    switch (kind)
    {
        case presetKind:
            if (reader.fillPresetFromMemory (message))
            {
                (void) reader.getPresetName();
                (void) reader.getPresetCategory();
                reader.fillMemoryFromPreset();

                SysexReader again;
                if (! again.fillPresetFromMemory (reader.sysexData))
                    std::abort();
            }
            else if (reader.getLastError().isEmpty())
            {
                std::abort();
            }
            break;

        case globalsKind:
            if (! reader.fillGlobalsFromMemory (message) && reader.getLastError().isEmpty())
                std::abort();
            break;

        case sequenceKind:
            if (reader.fillPackedSequenceFromMemory (message))
            {
                reader.PackSequence (&reader.packed);
                SysexReader again;
                if (! again.fillPackedSequenceFromMemory (reader.createMemoryFromPackedSequence()))
                    std::abort();
            }
            break;

        default:
            break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size);
extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    if (size < 1)
        return 0;

    const int mode = data[0] % (2 * numKinds);
    ++data;
    --size;

    if (mode < numKinds)
    {
        decodeAs (mode, juce::MemoryBlock (data, size));
        return 0;
    }

    // Overwrite bytes of a valid message: each three input bytes give a position and a value.
    const int kind = mode - numKinds;
    auto message = validMessage (kind);
    auto* bytes = static_cast<juce::uint8*> (message.getData());

    for (size_t i = 0; i + 2 < size; i += 3)
        bytes[(((size_t) data[i] << 8) | data[i + 1]) % message.getSize()] = data[i + 2];

    decodeAs (kind, message);
    return 0;
}
