/*
 * Holds the embedded init preset against the parameter table it is built from. One test rebuilds
 * the message and compares all bytes, one checks the raw frame and the fields SysexReader decodes
 * from it, and one looks up each table row's default in the decoded preset. A changed default
 * therefore fails here until the embedded file is generated again.
 */
#include "InitPresetBuilder.h"
#include "SysexReader.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock embeddedInitPreset() { return juce::MemoryBlock (BinaryData::Init_Preset_syx, (size_t) BinaryData::Init_Preset_syxSize); }
} // namespace

TEST (InitPreset, EmbeddedFileMatchesTheParameterTable)
{
    const auto built = dizoda::initpreset::buildInitPreset (BinaryData::PARAMETERS_csv, (size_t) BinaryData::PARAMETERS_csvSize);
    EXPECT_EQ (built, embeddedInitPreset()) << "resources/Init_Preset.syx is out of date: build the target regenerate_init_preset";
}

TEST (InitPreset, IsAVersion7PresetNamedInitPreset)
{
    const auto message = embeddedInitPreset();
    // The size must be settled first, because the checks below read raw bytes up to index 755, the
    // last one.
    ASSERT_EQ (message.getSize(), 756u);
    const auto* bytes = static_cast<const juce::uint8*> (message.getData());
    const juce::uint8 header[] = { 0xF0, 0x04, 0x0C, 0x04, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01 };
    EXPECT_EQ (memcmp (bytes, header, sizeof (header)), 0);
    EXPECT_EQ (bytes[755], 0xF7);

    SysexReader reader;
    ASSERT_TRUE (reader.fillPresetFromMemory (message)) << reader.getLastError();
    EXPECT_EQ (reader.getPresetName(), "Init Preset");
    EXPECT_EQ (reader.getPresetCategory(), 0);
    // packed still shows the version the message carried, 7 as in the fifth header byte, while
    // preset holds the upgraded fields.
    EXPECT_EQ (reader.packed[25] & 0xFF, 7);
    EXPECT_EQ (reader.preset[12], 8); // brought to the current version on reading

    // The sum is cut to 16 bits at each step, so the words of an intact preset add up to a
    // multiple of 65536, which reads as 0.
    juce::uint16 sum = 0;
    for (auto w : reader.packed.words)
        sum = (juce::uint16) (sum + w);
    EXPECT_EQ (sum, 0);

    // The CV and gate routing of an older preset is the documented default set.
    const std::pair<int, int> routing[] = { { 185, 0 }, { 189, 7 }, { 193, 3 }, { 197, 5 }, { 187, 200 }, { 188, 100 }, { 186, 0 }, { 203, 2 } };
    for (auto [field, value] : routing)
        EXPECT_EQ (reader.preset[field], value) << field;

    // A new step sequence: every step cleared, steps 0..63.
    EXPECT_EQ (reader.arpeg, SysexReader::CArpeg());
}

TEST (InitPreset, EveryParameterStartsAtItsDefault)
{
    SysexReader reader;
    ASSERT_TRUE (reader.fillPresetFromMemory (embeddedInitPreset()));

    juce::StringArray lines;
    lines.addTokens (juce::String::fromUTF8 (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize), "\n", {});
    lines.removeEmptyStrings();
    juce::StringArray header;
    header.addTokens (lines[0], ";", {});
    // The empty quote set passed to addTokens leaves the quotes in the cells, so the column names
    // are searched with theirs. A missing column gives -1, which the asserts stop before it is
    // used as an index.
    const int structureColumn = header.indexOf ("\"StructureID\"");
    const int defaultColumn = header.indexOf ("\"Default\"");
    const int nameColumn = header.indexOf ("\"Name\"");
    ASSERT_GE (structureColumn, 0);
    ASSERT_GE (defaultColumn, 0);

    int checked = 0;

    for (int i = 1; i < lines.size(); ++i)
    {
        juce::StringArray cells;
        cells.addTokens (lines[i], ";", {});

        if (cells[structureColumn].isEmpty())
            continue;

        EXPECT_EQ (reader.preset[cells[structureColumn].getIntValue()], cells[defaultColumn].getIntValue()) << cells[nameColumn];
        ++checked;
    }

    // Rows without a StructureID have no field to compare and are passed over; the count keeps the
    // loop from succeeding by skipping too many.
    EXPECT_EQ (checked, 189);
}
