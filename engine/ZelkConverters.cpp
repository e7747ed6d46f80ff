#include "ZelkConverters.h"

int ZelkConverters::convertFloatTo14bitsInt (float x)
{
    const float scaled = 16383.0f * x;

    // Out-of-range input must not overflow the conversion; NaN gives 0.
    if (std::isnan (scaled))
        return 0;

    if (! (scaled > -2147483648.0f && scaled < 2147483647.0f))
        return scaled > 0.0f ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();

    return (int) scaled;
}

int ZelkConverters::getMSBFrom14bitsInt (int v) { return v / 128; }

int ZelkConverters::getLSBFrom14bitsInt (int v) { return v % 128; }

juce::String ZelkConverters::convertStringToAscii (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes ((size_t) text.length() + 1);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto code = (juce::juce_wchar) (((juce::uint32) p.getAndAdvance()) % 256u);

        if (code >= 1 && code <= 127)
            result += juce::String::charToString (code);
    }

    return result;
}

juce::String ZelkConverters::createLegalPresetName (const juce::String& text)
{
    return convertStringToAscii (text).replaceCharacter ('/', '#').replaceCharacter ('.', '_');
}
