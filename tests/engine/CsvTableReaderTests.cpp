/*
 * Checks how semicolon-separated text becomes a juce::ValueTree. The helpers for quotes,
 * identifiers and cells are tried on their own first; then whole tables go through read, where the
 * header line names the properties and each accepted row becomes a child typed after its name. The
 * last two tests read the tables embedded in BinaryData, so their counts must change along with
 * those CSV files.
 */
#include "BinaryData.h"
#include "CsvTableReader.h"

#include <gtest/gtest.h>

namespace
{
juce::ValueTree read (const std::string& text, CsvTableReader::Variant variant = CsvTableReader::Variant::store)
{
    return CsvTableReader::createValueTreeFromCsvBinary (text.data(), (int) text.size(), variant);
}

// Ends in LF so that a test can append its rows directly; its four columns give each kept row four
// properties.
const char* const smallHeader = "\"ID\";\"Name\";\"Label\";\"Min\"\n";
} // namespace

TEST (CsvTableReader, UnquotesCells)
{
    struct Case
    {
        const char* cell;
        const char* expected;
    };

    // At most one quote, single or double, goes from each end, and the two need not match. Quotes
    // further in stay, so "a"b" becomes a"b.
    const Case cases[] = {
        { "\"Name\"", "Name" },
        { "'Name'", "Name" },
        { "\"open", "open" },
        { "plain", "plain" },
        { "", "" },
        { "\"", "" },
        { "\"\"", "" },
        { "\"a\"b\"", "a\"b" },
        { "|Off| |On|", "|Off| |On|" },
        { "\"mixed'", "mixed" },
        { "12", "12" },
        { "-0", "-0" },
    };

    for (auto& c : cases)
        EXPECT_EQ (CsvTableReader::unquote (c.cell), juce::String (c.expected)) << c.cell;
}

TEST (CsvTableReader, ValidIdentifiers)
{
    for (auto* name : { "p_Filter_Cutoff", "knob_mode", "a-b:c#d@e$f%g", "ID", "9" })
        EXPECT_TRUE (CsvTableReader::isValidIdentifier (name)) << name;

    // Names become tree types and property names, so they are held to the characters of a
    // juce::Identifier: a blank, a dot, an ampersand or a quote rules a name out, and so does
    // having no character.
    for (auto* name : { "", "&globals.noteCalStart", "Filter Cutoff", "a.b", "x\"" })
        EXPECT_FALSE (CsvTableReader::isValidIdentifier (name)) << name;
}

TEST (CsvTableReader, SplitsCellsAtEverySemicolon)
{
    // Empty text has no cell at all; otherwise there is one cell more than there are semicolons,
    // so a trailing semicolon adds an empty cell.
    EXPECT_EQ (CsvTableReader::splitCells ("").size(), 0);
    EXPECT_EQ (CsvTableReader::splitCells ("a").size(), 1);
    EXPECT_EQ (CsvTableReader::splitCells ("a;;b").size(), 3);
    EXPECT_EQ (CsvTableReader::splitCells ("a;b;").size(), 3);
    EXPECT_EQ (CsvTableReader::splitCells ("a;b;")[2], "");
    EXPECT_EQ (CsvTableReader::splitCells (";").size(), 2);
}

TEST (CsvTableReader, RootTypeAndChildrenFollowTheRows)
{
    const auto tree = read (std::string (smallHeader) + "0;\"first\";\"|Off| |On|\";0\n1;\"second\";;3\n");

    EXPECT_EQ (tree.getType().toString(), "PARAMETERS");
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (0).getType().toString(), "first");
    EXPECT_EQ (tree.getChild (1).getType().toString(), "second");
    EXPECT_EQ (tree.getChild (0)["Label"].toString(), "|Off| |On|");
    EXPECT_EQ (tree.getChild (1)["Label"].toString(), "");
    EXPECT_TRUE (tree.getChild (1)["Min"].isString()); // numbers stay text
    EXPECT_EQ (tree.getChild (1)["Min"].toString(), "3");
    EXPECT_EQ (tree.getChild (1).getNumProperties(), 4);

    EXPECT_EQ (read (smallHeader, CsvTableReader::Variant::processor).getType().toString(), "DATA");
}

TEST (CsvTableReader, SkipsRowsWhoseNameIsNoIdentifier)
{
    // Rejected in turn: a name with an ampersand and a dot, one with a blank, an empty name cell,
    // a row too short to have one, and a blank line. The last row stays, at child 0 but with ID 4:
    // skipping shifts positions and leaves IDs alone.
    const auto tree = read (std::string (smallHeader)
                            + "0;\"&globals.noteCalStart\";;0\n"
                              "1;\"Two Words\";;0\n"
                              "2;;;0\n"
                              "3\n"
                              "\n"
                              "4;\"kept\";;0\n");

    ASSERT_EQ (tree.getNumChildren(), 1);
    EXPECT_EQ (tree.getChild (0).getType().toString(), "kept");
    EXPECT_EQ (tree.getChild (0)["ID"].toString(), "4");
}

TEST (CsvTableReader, MissingCellsAreEmptyAndExtraCellsIgnored)
{
    const auto tree = read (std::string (smallHeader) + "0;\"short\"\n1;\"long\";\"x\";5;extra;more\n");

    ASSERT_EQ (tree.getNumChildren(), 2);
    const auto shortRow = tree.getChild (0);
    EXPECT_EQ (shortRow.getNumProperties(), 4);
    EXPECT_TRUE (shortRow.hasProperty ("Label"));
    EXPECT_EQ (shortRow["Label"].toString(), "");
    EXPECT_EQ (shortRow["Min"].toString(), "");
    EXPECT_EQ (tree.getChild (1).getNumProperties(), 4);
    EXPECT_EQ (tree.getChild (1)["Min"].toString(), "5");
}

TEST (CsvTableReader, SkipsColumnsWhoseNameIsNoIdentifier)
{
    // The third and fourth columns are dropped, yet cells keep their places: Ok is the fifth
    // column and must read the fifth cell, c, not the third.
    const auto tree = read ("\"ID\";\"Name\";\"Two Words\";;\"Ok\"\n0;\"row\";a;b;c\n");

    ASSERT_EQ (tree.getNumChildren(), 1);
    const auto row = tree.getChild (0);
    EXPECT_EQ (row.getNumProperties(), 3);
    EXPECT_EQ (row["Ok"].toString(), "c");
}

TEST (CsvTableReader, LineEndings)
{
    // The last line needs no LF; a final LF adds no row; a lone LF at the start is an empty header.
    EXPECT_EQ (read (std::string (smallHeader) + "0;\"a\";;0").getNumChildren(), 1);
    EXPECT_EQ (read (std::string (smallHeader) + "0;\"a\";;0\n\n\n").getNumChildren(), 1);

    // The row is kept although the header names no column, so its name cannot depend on finding a
    // Name column.
    const auto noColumns = read ("\n0;\"a\";;0\n");
    ASSERT_EQ (noColumns.getNumChildren(), 1);
    EXPECT_EQ (noColumns.getChild (0).getNumProperties(), 0);
}

TEST (CsvTableReader, OnlyTheProcessorVariantCollapsesDoubledQuotes)
{
    // Taking off the outer quotes leaves the doubled ones inside; the processor variant then turns
    // each pair into one.
    const std::string text = std::string (smallHeader) + "0;\"row\";\"say \"\"hi\"\"\";0\n";

    EXPECT_EQ (read (text, CsvTableReader::Variant::store).getChild (0)["Label"].toString(), "say \"\"hi\"\"");
    EXPECT_EQ (read (text, CsvTableReader::Variant::processor).getChild (0)["Label"].toString(), "say \"hi\"");
}

TEST (CsvTableReader, EmptyOrMissingInputGivesAnEmptyRoot)
{
    // A null pointer must give the empty root even when the length claims 10 bytes.
    EXPECT_EQ (CsvTableReader::createValueTreeFromCsvBinary (nullptr, 10, CsvTableReader::Variant::store)
                   .getNumChildren(),
               0);
    EXPECT_EQ (read ("").getNumChildren(), 0);
    EXPECT_EQ (read (smallHeader).getNumChildren(), 0);
}

TEST (CsvTableReader, EmbeddedParameterTable)
{
    const auto tree = CsvTableReader::createValueTreeFromCsvBinary (
        BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize, CsvTableReader::Variant::store);

    ASSERT_EQ (tree.getNumChildren(), 196);

    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        const auto row = tree.getChild (i);
        // IDs equal child positions in this table, so a parameter's ID can serve as its index in
        // the tree.
        EXPECT_EQ ((int) row["ID"], i);
        ASSERT_EQ (row.getNumProperties(), 20) << i;

        for (int p = 0; p < row.getNumProperties(); ++p)
            EXPECT_TRUE (row[row.getPropertyName (p)].isString()) << i;
    }
}

TEST (CsvTableReader, EmbeddedSettingsTableSkipsTheGlobalsRows)
{
    const auto tree = CsvTableReader::createValueTreeFromCsvBinary (
        BinaryData::PREFERENCES_csv, BinaryData::PREFERENCES_csvSize, CsvTableReader::Variant::processor);

    EXPECT_EQ (tree.getType().toString(), "DATA");
    ASSERT_EQ (tree.getNumChildren(), 59);
    EXPECT_EQ (tree.getChild (43).getType().toString(), "pot_message_rate");
    EXPECT_EQ (tree.getChild (44).getType().toString(), "last_received_preset");
    // ID 47 stands at child 44: the skipped rows leave a gap of three, so in this table a position
    // is not an ID.
    EXPECT_EQ ((int) tree.getChild (44)["ID"], 47);
    EXPECT_EQ (tree.getChild (44)["Label"].toString(), "-0");
    EXPECT_EQ (tree.getChild (0).getNumProperties(), 13);
}
