// The instrument's messages as the editor writes them: template conversion and golden bytes.
#include "BinaryData.h"
#include "InstrumentProtocol.h"

#include <gtest/gtest.h>

using namespace dizoda::protocol;

namespace
{
// The bytes come back as ints so that they compare with plain number lists and a failed test
// prints numbers, not characters.
std::vector<int> bytes (const juce::String& text)
{
    const auto block = bytesFromText (text);
    std::vector<int> result;
    // block[i] is a char. Where char is signed, 0xf0 would come out as -16 without the cast to
    // juce::uint8.
    for (size_t i = 0; i < block.getSize(); ++i)
        result.push_back ((juce::uint8) block[i]);
    return result;
}

// Reads the expected side with JUCE's own tokenizer and hex parser, not with bytesFromText(), so
// an error in the conversion under test cannot hide in both sides of a comparison.
std::vector<int> hex (const char* text)
{
    std::vector<int> result;
    for (const auto& token : juce::StringArray::fromTokens (text, " ", {}))
        result.push_back (token.getHexValue32());
    return result;
}

const ParametersManager& store()
{
    // Built on the first call and shared by the tests that follow, so the CSV is parsed once per
    // run.
    static ParametersManager p (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize);
    return p;
}
} // namespace

TEST (TemplateText, TokensBecomeBytes)
{
    struct Case
    {
        const char* text;
        std::vector<int> expected;
    };

    // Tab, CR and LF separate tokens just as a blank does. In the third case the \r\n therefore
    // encloses an empty token, which gives the 00 between 01 and 02.
    const Case cases[] = {
        { "F0 04 0C 35 F7", { 0xf0, 0x04, 0x0c, 0x35, 0xf7 } },
        { "F0  F7", { 0xf0, 0x00, 0xf7 } }, // two blanks: an empty token is a 00 byte
        { "f0\t1\r\n2 F7", { 0xf0, 0x01, 0x00, 0x02, 0xf7 } },
        { "1ff zz 7q", { 0xff, 0x00, 0x07 } }, // low 8 bits; no hex digit gives 0; other characters skipped
        { "0 6 21 7f", { 0x00, 0x06, 0x21, 0x7f } },
        { "", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (bytes (c.text), c.expected) << c.text;

    EXPECT_EQ (bytesFromText ("").getSize(), 0u);
}

TEST (TemplateText, GoldenBytesOfEveryRequestAndSender)
{
    struct Case
    {
        juce::String text;
        const char* expected;
    };

    // Numbers above 127 are split into two 7-bit halves, high first: slot 200 is 1 * 128 + 72 and
    // goes out as 01 48.
    const Case cases[] = {
        { requestPresetText (200), "F0 04 0C 06 01 01 48 00 00 00 00 00 00 00 00 00 F7" },
        { requestPresetText (0), "F0 04 0C 06 01 00 00 00 00 00 00 00 00 00 00 00 F7" },
        { requestPanelSoundText (5), "F0 04 0C 06 00 00 00 00 00 00 00 00 00 00 00 05 F7" },
        { requestPanelSoundText (0), "F0 04 0C 06 00 00 00 00 00 00 00 00 00 00 00 00 F7" },
        { requestAllPresetsText(), "F0 04 0C 06 03 00 00 00 00 00 00 00 00 00 00 00 F7" },
        { requestGlobalText(), "F0 04 0C 06 04 00 00 00 00 00 00 00 00 00 00 00 F7" },
        { requestNrpnParameterText (6, 32, 3), "F0 04 0C 06 09 06 20 00 00 00 00 00 00 00 60 03 F7" },
        { requestCurrentNrpnText (15), "F0 04 0C 32 00 00 00 00 00 00 00 00 00 00 00 0F F7" },
        { requestMappingText(), "F0 04 0C 18 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 F7" },
        { factoryCcMapText (2), "F0 04 0C 18 7D 00 00 00 00 00 00 00 00 00 01 02 F7" },
        { globalSettingText (0x37, 0, 5), "F0 04 0C 23 37 00 05 00 F7" },
        { globalSettingText (30, 1, 0x7f), "F0 04 0C 23 1E 01 7F 00 F7" },
        { cancelGetText(), "F0 04 0C 35 F7" },
        { parameterChangeText (3, 115, 127, 127), "F0 04 0C 37 01 03 73 7F 7F F7" },
        { factoryResetGlobalsText(), "F0 04 0C 1D F7" },
        { setupToggleText (true), "F0 04 0C 12 48 74 F7" },
        { setupToggleText (false), "F0 04 0C 13 F7" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (bytes (c.text), hex (c.expected)) << c.text;

    EXPECT_EQ (bytes (requestMappingText()).size(), 24u);
    // Compares the text itself: numbers are written in hex without padding, so 33 becomes 21 and 6
    // stays a single digit.
    EXPECT_EQ (parameterChangeText (6, 33, 0, 5), "F0 04 0C 37 01 6 21 0 5 F7");
}

TEST (TemplateText, ParameterChangeBytesAreTheFilledTemplatesBytes)
{
    // Every parameter change goes out through the direct form: it must give exactly what the template gives.
    const int values[] = { 0, 1, 15, 16, 63, 64, 100, 127 };

    for (auto nm : values)
        for (auto nl : values)
            for (auto d : values)
            {
                // 127 - d never equals d, so exchanging the two data bytes would show: d = 15
                // gives 15 and 112.
                const auto direct = parameterChangeBytes (nm, nl, d, 127 - d);
                const auto fromText = bytesFromText (parameterChangeText (nm, nl, d, 127 - d));
                // The sizes must agree before memcmp reads direct.size() bytes from both blocks.
                ASSERT_EQ (fromText.getSize(), direct.size());
                ASSERT_EQ (std::memcmp (fromText.getData(), direct.data(), direct.size()), 0) << nm << " " << nl << " " << d;
            }
}

TEST (TemplateText, CcMapCarriesTargetsAndLeavesUnknownDescriptionsOut)
{
    // Property names are controller numbers and the values are parameter descriptions, which are
    // looked up in the parameter tree.
    juce::ValueTree map ("CCMAPPING");
    map.setProperty ("74", "Filter Cutoff", nullptr);
    map.setProperty ("71", "", nullptr);
    map.setProperty ("80", "No Such Parameter", nullptr);
    map.setProperty ("bad", "Filter Cutoff", nullptr); // not a controller number: never sent as one

    const auto sent = bytes (ccMappingText (map, store().getParameterTree(), 9));
    // An entry is three bytes: controller, then its target in two 7-bit halves. 4a 00 63 is
    // controller 74 with target 99. Two entries behind 16 leading bytes, plus F7, make 23;
    // controller 80 (50 in hex) is absent.
    EXPECT_EQ (sent, hex ("F0 04 0C 18 00 00 00 00 00 00 00 00 00 00 01 09 4a 00 63 47 00 01 F7"));
    EXPECT_EQ (sent.size(), 23u);

    EXPECT_EQ (bytes (ccMappingText (juce::ValueTree ("CCMAPPING"), store().getParameterTree(), 0)),
               hex ("F0 04 0C 18 00 00 00 00 00 00 00 00 00 00 01 00 F7"));
}

TEST (TemplateText, PresetAndSequenceGoOutBehindTheirHeaders)
{
    SysexReader preset;
    preset.setPresetName ("Golden");
    preset.preset[125] = 1234;
    // Writes the name and the field into sysexData, which the comparison below reads.
    preset.fillMemoryFromPreset();

    const auto edit = bytes (panelSoundText (preset));
    ASSERT_EQ (edit.size(), 756u);
    EXPECT_EQ (std::vector<int> (edit.begin(), edit.begin() + 23),
               hex ("F0 04 0C 04 05 00 00 00 00 00 00 00 00 00 60 00 00 00 00 00 00 00 01"));
    const auto* original = static_cast<const juce::uint8*> (preset.sysexData.getData());
    // The header is 23 bytes long. From there on the message must match the preset's own memory,
    // the closing F7 at index 755 included.
    for (size_t i = 23; i < 756; ++i)
        ASSERT_EQ (edit[i], original[i]) << i;

    // The caller's preset keeps its own header.
    EXPECT_EQ (original[4], 0x08);

    const auto store200 = bytes (storePresetText (preset, 200));
    ASSERT_EQ (store200.size(), 756u);
    EXPECT_EQ (std::vector<int> (store200.begin(), store200.begin() + 7), hex ("F0 04 0C 05 01 01 48"));
    // 256 is one past the last slot, so the result is empty text and not a message with the slot
    // bytes 02 00.
    EXPECT_TRUE (storePresetText (preset, 256).isEmpty());

    SysexReader empty;
    empty.sysexData.reset();
    EXPECT_TRUE (panelSoundText (empty).isEmpty());

    preset.arpeg.firstStep = 3;
    preset.arpeg.lastStep = 40;
    const auto sequence = bytes (sequenceText (preset));
    ASSERT_EQ (sequence.size(), 414u);
    EXPECT_EQ (std::vector<int> (sequence.begin(), sequence.begin() + 23),
               hex ("F0 04 0C 08 08 02 00 00 00 00 00 00 00 00 60 00 00 00 00 00 00 00 01"));
    EXPECT_EQ (sequence.back(), 0xf7);
}

TEST (ValueCoding, DataBytesOfTheThreeSenders)
{
    const auto& p = store();
    const int arpRange = 4, seqModDest = 159;

    // The 14-bit value is cut off, not rounded: 0.5 * 16383 is 8191.5 and goes out as 8191, which
    // is 3f 7f. Rounding up would give 40 00.
    EXPECT_EQ (dataFor14Bits (1.0f), (DataBytes { 0x7f, 0x7f }));
    EXPECT_EQ (dataFor14Bits (0.5f), (DataBytes { 0x3f, 0x7f }));
    EXPECT_EQ (dataFor14Bits (0.0f), (DataBytes { 0, 0 }));

    EXPECT_EQ (dataForStepped (p, arpRange, 0.5f, false), (DataBytes { 0, 3 }));
    EXPECT_EQ (dataForStepped (p, arpRange, 0.5f, true), (DataBytes { 0, 3 }));
    // The first step above zero must arrive as 1 and not be lost to 0 in the float arithmetic.
    EXPECT_EQ (dataForStepped (p, seqModDest, 1.0f / 94.0f, false), (DataBytes { 0, 1 }));

    // The switch point belongs to the on side, and the state travels in the low data byte.
    EXPECT_EQ (dataForOnOff (0.5f), (DataBytes { 0, 1 }));
    EXPECT_EQ (dataForOnOff (0.49f), (DataBytes { 0, 0 }));
    EXPECT_EQ (dataForOnOff (1.0f), (DataBytes { 0, 1 }));
}

TEST (ValueCoding, ChannelOfTheReceiveChannelPreference)
{
    // The preference counts from 0 and channels from 1. Results are held to 1..16, so 16 gives 16
    // and not 17, and -3 gives 1.
    EXPECT_EQ (channelFromPreference (0), 1);
    EXPECT_EQ (channelFromPreference (15), 16);
    EXPECT_EQ (channelFromPreference (16), 16);
    EXPECT_EQ (channelFromPreference (-3), 1);
}
