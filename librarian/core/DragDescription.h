#pragma once

#include <juce_core/juce_core.h>

/** The texts a drag inside the librarian page carries: one token per dragged row, ascending, separated by single
    blanks. Preset-table rows give a quoted "PresetsDisplay:" + the file's full path, bank-table rows
    "HardwareBank" + the row number, categories-editor rows "CategoriesEditor:" + the row number + 1. */
namespace dizoda::drag
{
enum class Kind
{
    other,
    presets, ///< contains "PresetsDisplay:" anywhere (tested first)
    hardwareBank, ///< begins with "HardwareBank"
    categories ///< begins with "CategoriesEditor:"
};

extern const char* const presetsMarker; // "PresetsDisplay:"
extern const char* const hardwareBankMarker; // "HardwareBank"
extern const char* const categoriesMarker; // "CategoriesEditor:"

juce::String describePresets (const juce::StringArray& fullPaths);
juce::String describeHardwareRows (const juce::Array<int>& rows);
juce::String describeCategoryRows (const juce::Array<int>& rows);

/** Splits at blanks, keeping quoted parts together, and removes the quotes. */
juce::StringArray splitTokens (const juce::String& description);

Kind kindOf (const juce::String& description);

/** The paths of a "PresetsDisplay:" description: what follows the marker (case ignored) in each token that has it. */
juce::StringArray presetPaths (const juce::String& description);

/** The rows of a "HardwareBank" description; a token whose rest is not a number is left out. */
juce::Array<int> hardwareRows (const juce::String& description);
} // namespace dizoda::drag
