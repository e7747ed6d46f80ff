/*
 * Turns dragged rows into one line of text and, on the drop side, turns such a text back into file
 * paths or row numbers. The describe functions put a marker in front of each row. kindOf tells
 * from the marker which reader fits, and presetPaths and hardwareRows both cut the text with
 * splitTokens first. Nothing is kept between calls.
 */
#include "DragDescription.h"

namespace dizoda::drag
{
const char* const presetsMarker = "PresetsDisplay:";
const char* const hardwareBankMarker = "HardwareBank";
const char* const categoriesMarker = "CategoriesEditor:";

juce::String describePresets (const juce::StringArray& fullPaths)
{
    juce::StringArray tokens;

    for (const auto& path : fullPaths)
        tokens.add ("\"" + juce::String (presetsMarker) + path + "\"");

    return tokens.joinIntoString (" ").trim();
}

static juce::String describeRows (const juce::Array<int>& rows, const char* marker, int offset)
{
    // Sorts a copy, so the caller's array keeps its order. Rows 4 and 2 with offset 1 give
    // "CategoriesEditor:3 CategoriesEditor:5".
    auto sorted = rows;
    sorted.sort();
    juce::StringArray tokens;

    for (const int row : sorted)
        tokens.add (juce::String (marker) + juce::String (row + offset));

    return tokens.joinIntoString (" ").trim();
}

juce::String describeHardwareRows (const juce::Array<int>& rows) { return describeRows (rows, hardwareBankMarker, 0); }

juce::String describeCategoryRows (const juce::Array<int>& rows) { return describeRows (rows, categoriesMarker, 1); }

juce::StringArray splitTokens (const juce::String& description)
{
    juce::StringArray tokens;
    tokens.addTokens (description, " ", "\"");
    tokens.removeEmptyStrings();

    for (auto& t : tokens)
        t = t.unquoted();

    return tokens;
}

Kind kindOf (const juce::String& description)
{
    // A preset text starts with a quote character, so its marker is not at position 0 as the other
    // two are.
    if (description.contains (presetsMarker))
        return Kind::presets;

    if (description.startsWith (hardwareBankMarker))
        return Kind::hardwareBank;

    if (description.startsWith (categoriesMarker))
        return Kind::categories;

    return Kind::other;
}

juce::StringArray presetPaths (const juce::String& description)
{
    juce::StringArray paths;

    for (const auto& token : splitTokens (description))
    {
        const int at = token.indexOfIgnoreCase (presetsMarker);

        if (at >= 0)
            paths.add (token.substring (at + (int) strlen (presetsMarker)));
    }

    return paths;
}

juce::Array<int> hardwareRows (const juce::String& description)
{
    juce::Array<int> rows;

    for (const auto& token : splitTokens (description))
    {
        const int at = token.indexOfIgnoreCase (hardwareBankMarker);

        if (at < 0)
            continue;

        const auto number = token.substring (at + (int) strlen (hardwareBankMarker));

        // At most six digits are taken, so the number fits an int: "HardwareBank12" gives 12,
        // while "HardwareBank" alone and "HardwareBank-1" are dropped.
        if (number.isNotEmpty() && number.length() < 7 && number.containsOnly ("0123456789"))
            rows.add (number.getIntValue());
    }

    return rows;
}
} // namespace dizoda::drag
