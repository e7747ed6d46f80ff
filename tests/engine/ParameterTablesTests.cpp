// Facts about the two embedded tables that the engine, the pages and the preset format rely on.

#include "BinaryData.h"
#include "CsvTableReader.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
// Decoding is bounded by the byte count, so the result does not depend on a terminator after the
// data.
juce::String tableText (const char* data, int size)
{
    return juce::String::fromUTF8 (data, size);
}

juce::StringArray tableLines (const juce::String& text)
{
    juce::StringArray lines;
    // No quote characters are passed, so an LF inside a quoted cell would also split the line and
    // show up as a wrong row or column count.
    lines.addTokens (text, "\n", {});
    // This drops all empty lines, not just the last token, so a blank line between rows would not
    // be counted.
    lines.removeString ({}); // the final LF
    return lines;
}

juce::ValueTree parameters()
{
    return CsvTableReader::createValueTreeFromCsvBinary (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize, CsvTableReader::Variant::store);
}

// This variant leaves out the rows with IDs 44, 45 and 46, so 62 file rows become 59 children.
juce::ValueTree settings()
{
    return CsvTableReader::createValueTreeFromCsvBinary (
        BinaryData::PREFERENCES_csv, BinaryData::PREFERENCES_csvSize, CsvTableReader::Variant::processor);
}

// Items of a "|a| |b|" label; -1 when the cell does not follow that form.
int countLabelItems (const juce::String& label)
{
    // For "|Off| |On|" the first item closes at 4, the blank is at 5, the second item runs from 6
    // to 9, and position 10 equals the length, giving 2. An empty label gives 0, not -1.
    int items = 0, pos = 0;
    const auto length = label.length();

    while (pos < length)
    {
        if (label[pos] != '|')
            return -1;

        // The search starts after the opening bar, so an empty item "||" still counts as one.
        const auto end = label.indexOfChar (pos + 1, '|');

        if (end < 0)
            return -1;

        ++items;
        pos = end + 1;

        if (pos == length)
            break;

        if (label[pos] != ' ')
            return -1;

        ++pos;
    }

    return items;
}
} // namespace

TEST (ParameterTables, TextFormat)
{
    struct Table
    {
        const char* data;
        int size;
        int rows, columns;
    };

    for (auto& t : { Table { BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize, 196, 20 },
                     Table { BinaryData::PREFERENCES_csv, BinaryData::PREFERENCES_csvSize, 62, 13 } })
    {
        const auto text = tableText (t.data, t.size);
        ASSERT_TRUE (text.endsWithChar ('\n'));
        EXPECT_FALSE (text.containsChar ('\r'));
        // A doubled quote would be either an escaped quote or an empty quoted cell, and the tables
        // hold neither: empty cells are written with nothing between the separators.
        EXPECT_FALSE (text.contains ("\"\""));

        // The cast matters where char is signed: a byte of 0x80 or more would be negative there
        // and pass the comparison.
        for (int i = 0; i < t.size; ++i)
            ASSERT_TRUE ((unsigned char) t.data[i] < 0x80) << "byte " << i;

        const auto lines = tableLines (text);
        // One more than the row count, for the header line.
        ASSERT_EQ (lines.size(), t.rows + 1);

        for (auto& line : lines)
            EXPECT_EQ (CsvTableReader::splitCells (line).size(), t.columns) << line;

        for (auto& name : CsvTableReader::splitCells (lines[0]))
            EXPECT_TRUE (name.startsWithChar ('"') && name.endsWithChar ('"')) << name;
    }
}

// The byte count catches edits that leave rows and columns intact, such as a default going from
// one digit to two.
TEST (ParameterTables, SettingsTableHasItsExactSize)
{
    EXPECT_EQ (BinaryData::PREFERENCES_csvSize, 7900);
}

TEST (ParameterTables, ParameterRowsAreUnique)
{
    const auto tree = parameters();
    std::set<juce::String> names, descriptions;
    std::map<juce::String, int> types;

    for (const auto& row : tree)
    {
        // The insert reports false for a duplicate. Row types become identifiers and descriptions
        // become property names in the program tree, so a repeated one would merge two parameters.
        EXPECT_TRUE (names.insert (row.getType().toString()).second) << row.getType().toString();
        EXPECT_TRUE (descriptions.insert (row["Description"].toString()).second) << row["Description"].toString();
        ++types[row["Type"].toString()];
    }

    // The four counts add up to 196, so no row can carry another type; two rows have none.
    EXPECT_EQ (types["float"], 86);
    EXPECT_EQ (types["stepped"], 61);
    EXPECT_EQ (types["bool"], 47);
    EXPECT_EQ (types[""], 2);
}

TEST (ParameterTables, StructureIDsAndWireNumbers)
{
    const auto tree = parameters();
    // Seven of the 196 rows have no StructureID. The other 189 hold distinct numbers within
    // 14..204, which has 191 places, so two places stay unused.
    const std::set<int> withoutField { 0, 148, 191, 192, 193, 194, 195 };
    // Rows whose NRPN column differs from MSB * 128 + LSB. A regular row with MSB 3 and LSB 5
    // would hold 389.
    const std::map<int, int> irregularNrpn { { 68, 431 }, { 69, 432 }, { 160, 561 }, { 161, 562 } };
    std::set<int> fields;

    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        const auto row = tree.getChild (i);
        const auto structureID = row["StructureID"].toString();

        if (withoutField.count (i) > 0)
        {
            EXPECT_TRUE (structureID.isEmpty()) << i;
        }
        else
        {
            ASSERT_TRUE (structureID.isNotEmpty()) << i;
            EXPECT_TRUE (fields.insert (structureID.getIntValue()).second) << i;
            EXPECT_GE (structureID.getIntValue(), 14);
            EXPECT_LE (structureID.getIntValue(), 204);
        }

        const auto msb = row["NRPNMSB"].toString(), lsb = row["NRPNLSB"].toString();

        // These six rows have no wire number at all, so the checks below do not apply to them.
        if (i >= 187 && i <= 192)
        {
            EXPECT_TRUE (msb.isEmpty() && lsb.isEmpty()) << i;
            continue;
        }

        EXPECT_TRUE (msb == "3" || msb == "4" || msb == "6") << i;
        EXPECT_LT (lsb.getIntValue(), 128) << i;
        const auto expected = irregularNrpn.count (i) > 0 ? irregularNrpn.at (i) : msb.getIntValue() * 128 + lsb.getIntValue();
        EXPECT_EQ (row["NRPN"].toString().getIntValue(), expected) << i;
    }
}

TEST (ParameterTables, RangesDefaultsAndLabelsAgree)
{
    const auto tree = parameters();

    // Rows with fewer items than values: the display picks among the items that exist.
    const std::map<int, int> shortLists { { 84, 3 }, { 72, 1 }, { 73, 1 }, { 75, 1 }, { 76, 1 } };
    // Percent lists spread over a 0..16383 range.
    const std::set<int> percentRows { 29, 54, 169, 170, 173, 174, 177, 178, 181, 182 };

    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        const auto row = tree.getChild (i);
        const auto min = row["Min"].toString().getIntValue(), max = row["Max"].toString().getIntValue();
        const auto def = row["Default"].toString().getIntValue();
        const auto type = row["Type"].toString();
        const auto label = row["Label"].toString();

        // The comparison is strict because a row with equal limits could not be spread over the
        // host's 0..1.
        EXPECT_LT (min, max) << i;
        EXPECT_GE (def, min) << i;
        EXPECT_LE (def, max) << i;

        if (type == "bool")
        {
            EXPECT_EQ (min, 0) << i;
            EXPECT_EQ (max, 1) << i;
            EXPECT_EQ (label, "|Off| |On|") << i;
        }

        if (label.isEmpty())
        {
            // A stepped or bool row must have a list, since its text is picked from the items.
            EXPECT_TRUE (type == "float" || type.isEmpty()) << i;
            continue;
        }

        const auto items = countLabelItems (label);
        // This stops at a malformed label (-1) before its count is compared with a range.
        ASSERT_GT (items, 0) << i << ": " << label;

        // These lists go in whole percents, 0% to 200% on row 29 and -100% to 100% on row 169,
        // hence 201 items where max - min + 1 would ask for 16384.
        if (percentRows.count (i) > 0)
            EXPECT_EQ (items, 201) << i;
        else if (shortLists.count (i) > 0)
            EXPECT_EQ (items, shortLists.at (i)) << i;
        else
            EXPECT_EQ (items, max - min + 1) << i;
    }
}

TEST (ParameterTables, ColumnRules)
{
    const auto tree = parameters();

    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        const auto row = tree.getChild (i);
        // Rows 167 to 186 leave the cell empty instead of writing 0.
        EXPECT_EQ (row["Decimal"].toString(), (i >= 167 && i <= 186) ? "" : "0") << i;
        // The comparison works both ways: rows 0 to 40 must have a SysexID and later rows must
        // not.
        EXPECT_TRUE (row["SysexID"].toString().isEmpty() == (i > 40)) << i;

        for (auto* empty : { "Unit", "Value", "MidiCCLSB", "MidiOffset" })
            EXPECT_TRUE (row[empty].toString().isEmpty()) << i << " " << empty;

        const auto step = row["MidiStepSize"].toString();
        EXPECT_TRUE (step.isEmpty() || step == "64" || step == "1" || step.startsWith ("128/")) << i;

        if (row["Type"].toString() == "bool")
        {
            // Row 195 is the one bool row that may use a step of 1.
            EXPECT_TRUE (step == "64" || (i == 195 && step == "1")) << i;
        }
    }
}

TEST (ParameterTables, SettingsRows)
{
    const auto text = tableText (BinaryData::PREFERENCES_csv, BinaryData::PREFERENCES_csvSize);
    const auto lines = tableLines (text);

    // The three calibration rows are in the file but give no child.
    for (int id : { 44, 45, 46 })
        EXPECT_TRUE (lines[id + 1].startsWith (juce::String (id) + ";\"&globals.")) << id;

    // Counted in the raw cells, because "-0" turned into an integer would no longer differ from 0.
    int bareMinusZero = 0;

    for (int i = 1; i < lines.size(); ++i)
        if (CsvTableReader::splitCells (lines[i])[10] == "-0")
            ++bareMinusZero;

    EXPECT_EQ (bareMinusZero, 6);

    const auto tree = settings();
    ASSERT_EQ (tree.getNumChildren(), 59);

    for (const auto& row : tree)
    {
        // Checks go by the ID column, not the child's position: the omitted rows shift the
        // children after them, so the two numbers differ from ID 47 on.
        const auto id = (int) row["ID"];
        EXPECT_EQ (row["Description"].toString(), row.getType().toString());
        EXPECT_EQ (row["Tooltip"].toString(), "");
        EXPECT_EQ (row["Field"].toString(), id <= 52 ? "Hardware" : "") << id;
        // The comparison demands both halves: IDs below 51 have a default, and the later ones have
        // none.
        EXPECT_EQ (row["Default"].toString().isEmpty(), id >= 51) << id;
        EXPECT_TRUE (row["StructureID"].toString().isNotEmpty()) << id;

        const auto control = row["JuceControl"].toString();
        EXPECT_TRUE (control == "ComboBox" || control == "Slider") << id;

        auto label = row["Label"].toString();
        const auto min = (int) row["Min"], max = (int) row["Max"];

        // Here the word "float" stands in place of an item list and marks a slider over the full
        // 0..16383 range.
        if (label == "float")
        {
            EXPECT_EQ (control, "Slider");
            EXPECT_EQ (max, 16383);
            continue;
        }

        // Labels that do not start with a bar are not item lists, so there is nothing to count.
        if (! label.startsWithChar ('|'))
            continue;

        // Two lists end in one blank after their last item.
        const bool trailingBlank = row.getType().toString() == "lcd_contrast" || row.getType().toString() == "led_brightness";
        EXPECT_EQ (label.endsWithChar (' '), trailingBlank) << id;

        if (trailingBlank)
            label = label.dropLastCharacters (1);

        const auto items = countLabelItems (label);

        // "midi_out_cc14b" runs 0..2 with two items.
        EXPECT_EQ (items, id == 30 ? 2 : max - min + 1) << row.getType().toString();
    }
}
