#pragma once

#include <juce_core/juce_core.h>

/** Small conversions shared by the engine and the pages: host values to the instrument's 14-bit numbers,
    and the rules that turn any text into a name a preset (and its file) can carry.
*/
class ZelkConverters
{
public:
    /** The integer part, toward zero, of 16383 * x in single precision (1.0 gives 16383, 0.5 gives 8191). */
    static int convertFloatTo14bitsInt (float x);

    /** The upper 7 bits of a 14-bit number: v / 128, toward zero. */
    static int getMSBFrom14bitsInt (int v);

    /** The lower 7 bits of a 14-bit number: v % 128 (the remainder keeps the sign of v). */
    static int getLSBFrom14bitsInt (int v);

    /** Keeps each character whose code modulo 256 lies in 1..127, as the character of that code; drops the rest. */
    static juce::String convertStringToAscii (const juce::String& text);

    /** convertStringToAscii, then every '/' becomes '#' and every '.' becomes '_'. The result can name a preset
        and, with ".syx" appended, a file inside a chosen folder (it can hold no path separator and no "..").
    */
    static juce::String createLegalPresetName (const juce::String& text);
};
