/*
 * Runs fixed tables of inputs through the ZelkConverters functions and compares the results with
 * literal expectations. One table takes floats from 0 to 1 to a 14-bit integer, then splits that
 * integer into two 7-bit halves; the other cleans up preset names. No state passes from one case
 * to the next.
 */
#include "ZelkConverters.h"

#include <gtest/gtest.h>

TEST (ZelkConverters, FourteenBitConversion)
{
    struct Case
    {
        float x;
        int value, msb, lsb;
    };

    // The float is scaled by 16383 and its fraction cut off, not rounded: 0.5 gives 8191.5, so
    // 8191, which is 63 * 128 + 127.
    const Case cases[] = {
        { 0.0f, 0, 0, 0 },
        { 0.5f, 8191, 63, 127 },
        { 1.0f, 16383, 127, 127 },
        { 0.25f, 4095, 31, 127 },
        { 1.0f / 16383.0f, 1, 0, 1 },
    };

    for (const auto& c : cases)
    {
        const int v = ZelkConverters::convertFloatTo14bitsInt (c.x);
        EXPECT_EQ (v, c.value) << c.x;
        EXPECT_EQ (ZelkConverters::getMSBFrom14bitsInt (v), c.msb) << c.x;
        EXPECT_EQ (ZelkConverters::getLSBFrom14bitsInt (v), c.lsb) << c.x;
    }

    // Division and remainder go toward zero, as the instrument's messages were always built.
    EXPECT_EQ (ZelkConverters::getMSBFrom14bitsInt (-130), -1);
    // A shift and a mask would give -2 and 126 for -130, so they cannot stand in for division and
    // remainder.
    EXPECT_EQ (ZelkConverters::getLSBFrom14bitsInt (-130), -2);

    // Values far outside the range do not overflow.
    EXPECT_EQ (ZelkConverters::convertFloatTo14bitsInt (std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_GT (ZelkConverters::convertFloatTo14bitsInt (1.0e30f), 0);
    EXPECT_LT (ZelkConverters::convertFloatTo14bitsInt (-1.0e30f), 0);
}

TEST (ZelkConverters, PresetNameRules)
{
    struct Case
    {
        juce::String input, ascii, legal;
    };

    // The legal form also turns each slash into # and each dot into an underscore.
    const Case cases[] = {
        { "a/b.c", "a/b.c", "a#b_c" },
        { juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 Bass")), "Caf Bass", "Caf Bass" }, // e-acute has code 233: dropped
        { juce::String::charToString ((juce::juce_wchar) 0x141) + "BC", "ABC", "ABC" }, // code 0x141 mod 256 is 'A'
        { juce::String::charToString ((juce::juce_wchar) 0x100) + "x", "x", "x" }, // code 0x100 mod 256 is 0: dropped
        { "../../etc/passwd", "../../etc/passwd", "__#__#etc#passwd" },
        { "", "", "" },
        { "Tab\tkept", "Tab\tkept", "Tab\tkept" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (ZelkConverters::convertStringToAscii (c.input), c.ascii) << c.input;
        EXPECT_EQ (ZelkConverters::createLegalPresetName (c.input), c.legal) << c.input;
    }
}
