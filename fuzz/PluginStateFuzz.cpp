// Feeds arbitrary bytes to the processor as a plug-in state a host gives back. With the first byte even, the rest
// follows a whole preset message, so that the fuzzer works on the settings block behind it (marker, length, XML).
// The preset must stay a whole 756-byte message and the state must still be written afterwards.
#include "FuzzProcessor.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size);
extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    auto& p = dizoda::fuzz::processor();
    static const juce::MemoryBlock initialState = []
    {
        juce::MemoryBlock block;
        dizoda::fuzz::processor().getStateInformation (block);
        return block;
    }();

    if (size == 0)
        return 0;

    const bool behindAPreset = (data[0] & 1) == 0;
    const size_t prefix = behindAPreset ? 756 : 0;
    const size_t total = prefix + size - 1;

    // Exactly the state's size, so that an over-read is caught.
    std::unique_ptr<juce::uint8[]> state (new juce::uint8[total]);
    if (prefix > 0)
        std::memcpy (state.get(), initialState.getData(), prefix);
    std::memcpy (state.get() + prefix, data + 1, size - 1);

    p.setStateInformation (state.get(), (int) total);
    dizoda::fuzz::checkPresetIsWhole (p);

    juce::MemoryBlock written;
    p.getStateInformation (written);
    if (written.getSize() < 756 || written[0] != (char) 0xf0)
        std::abort();
    return 0;
}
