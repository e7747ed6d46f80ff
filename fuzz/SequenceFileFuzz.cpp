// Feeds arbitrary bytes to the sequence-file reader, as a file chosen on the sequencer page would give them. A file
// that reads must write out and read back to the same steps.
#include "SequenceFile.h"

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size);
extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    juce::MemoryBlock bytes (data, size); // exactly the input's size

    dizoda::SequenceFile::Content content;
    juce::String error;
    if (! dizoda::SequenceFile::parse (bytes, content, error))
    {
        if (error.isEmpty())
            __builtin_trap();
        return 0;
    }

    SysexReader::CArpeg sequence;
    dizoda::SequenceFile::applyTo (content, sequence);
    const auto written = dizoda::SequenceFile::write (sequence, content.settings, "1.0.0");

    dizoda::SequenceFile::Content again;
    if (! dizoda::SequenceFile::parse (written, again, error))
        __builtin_trap();
    for (size_t i = 0; i < content.steps.size(); ++i)
        if (content.steps[i] != again.steps[i])
            __builtin_trap();
    return 0;
}
