/*
 * Turns the bytes of a table into a value tree: decoded as UTF-8, cut into lines, then into cells,
 * then unquoted. The first line fixes which column positions become properties. Unusable input is
 * skipped without a report, and the root is returned in any case.
 */
#include "CsvTableReader.h"

namespace
{
bool isQuote (juce::juce_wchar c) noexcept
{
    return c == '"' || c == '\'';
}

juce::StringArray splitLines (const juce::String& text)
{
    juce::StringArray lines;
    auto start = text.getCharPointer();

    // Text ending in a newline gives no extra last line, but blank lines in between stay as empty
    // strings.
    while (! start.isEmpty())
    {
        auto end = start;

        while (! end.isEmpty() && *end != '\n')
            ++end;

        lines.add (juce::String (start, end));

        if (end.isEmpty())
            break;

        start = end + 1;
    }

    return lines;
}
} // namespace

bool CsvTableReader::isValidIdentifier (const juce::String& text)
{
    return juce::Identifier::isValidIdentifier (text);
}

juce::String CsvTableReader::unquote (const juce::String& cell)
{
    if (cell.isEmpty() || ! isQuote (cell[0]))
        return cell;

    const auto length = cell.length();

    // A lone quote must not count as both the opening and the closing one; it falls through and
    // gives the empty string.
    if (length >= 2 && isQuote (cell[length - 1]))
        return cell.substring (1, length - 1);

    return cell.substring (1);
}

juce::StringArray CsvTableReader::splitCells (const juce::String& line)
{
    juce::StringArray cells;

    if (line.isEmpty())
        return cells;

    auto start = line.getCharPointer();

    for (;;)
    {
        auto end = start;

        while (! end.isEmpty() && *end != ';')
            ++end;

        cells.add (juce::String (start, end));

        // Tested after the cell is added, so a;b; gives three cells, the last one empty.
        if (end.isEmpty())
            break;

        start = end + 1;
    }

    return cells;
}

juce::ValueTree CsvTableReader::createValueTreeFromCsvBinary (const void* data, int size, Variant variant)
{
    juce::ValueTree root (variant == Variant::processor ? "DATA" : "PARAMETERS");

    if (data == nullptr || size <= 0)
        return root;

    auto text = juce::String::fromUTF8 (static_cast<const char*> (data), size);

    // Done before unquoting: "say ""hi""" becomes "say "hi"" here, and unquote then leaves say
    // "hi".
    if (variant == Variant::processor)
        text = text.replace ("\"\"", "\"");

    const auto lines = splitLines (text);

    if (lines.isEmpty())
        return root;

    // Column j -> property name, or an invalid Identifier for columns that are skipped.
    std::vector<juce::Identifier> columns;

    for (auto& name : splitCells (lines[0]))
    {
        const auto unquoted = unquote (name);
        // A skipped column still takes a slot, so that an index means the same column here and in
        // the cells of each line.
        columns.push_back (isValidIdentifier (unquoted) ? juce::Identifier (unquoted) : juce::Identifier());
    }

    for (int lineIndex = 1; lineIndex < lines.size(); ++lineIndex)
    {
        const auto cells = splitCells (lines[lineIndex]);
        // StringArray gives an empty string for an index out of range, so a line with fewer than
        // two cells is skipped below.
        const auto type = unquote (cells[1]);

        if (! isValidIdentifier (type))
            continue;

        juce::ValueTree child (type);

        for (size_t column = 0; column < columns.size(); ++column)
            if (columns[column].isValid())
                child.setProperty (columns[column], unquote (cells[(int) column]), nullptr);

        root.appendChild (child, nullptr);
    }

    return root;
}
