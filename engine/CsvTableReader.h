#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    Reads one of the editor's embedded tables (PARAMETERS.csv, PREFERENCES.csv) into a value tree.

    The tables are plain text: LF-terminated lines, cells separated by ';', text cells in double quotes. The first
    line names the columns. Every further line whose second cell is a valid identifier becomes a child of the root,
    typed by that cell, with one string property per named column (missing cells read as the empty string).
*/
class CsvTableReader
{
public:
    /** The store keeps the text as it is; the processor's reader first turns every doubled quote into one. */
    enum class Variant
    {
        store, ///< root type "PARAMETERS"
        processor ///< root type "DATA", doubled quotes collapsed
    };

    static juce::ValueTree createValueTreeFromCsvBinary (const void* data, int size, Variant variant);

    /** Not empty and made only of a-z, A-Z, 0-9 and _-:#@$% */
    static bool isValidIdentifier (const juce::String& text);

    /** Drops a leading quote (double or single) and, when the cell ends in a quote, the last character too. */
    static juce::String unquote (const juce::String& cell);

    /** Cuts a line into cells at every ';' (an empty line gives no cell). */
    static juce::StringArray splitCells (const juce::String& line);

private:
    CsvTableReader() = delete;
};
