#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace dizoda::standalone
{
// Where the standalone window opens, from the "previousX"/"previousY" keys its editor container wrote when it last
// closed. No "previousX" means a first start (or lost preferences): the window is centred (no position). Otherwise
// each key is read as a whole number (absent or not a number reads as 0) and clamped to 50..1000.
//
// The clamp alone can still put a window off every display (a small screen, or a display that was unplugged), so
// when the window's top-left 100 x 40 pixels do not lie on one of the given display areas, the window is centred
// instead. With no display areas known the clamped position stands.
struct StoredPosition
{
    bool hasX = false;
    juce::String x, y; // as stored (an absent key is empty text)
};

std::optional<juce::Point<int>> chooseStartPosition (const StoredPosition& stored, juce::Rectangle<int> windowSize,
                                                     const juce::Array<juce::Rectangle<int>>& displayAreas);

constexpr int minimumPosition = 50, maximumPosition = 1000;
} // namespace dizoda::standalone

namespace dizoda::standalone
{
// The standalone's preferences file: "Dizoda Editor Standalone.prefs" in the data folder.
juce::File getStandalonePreferencesFile();

// Reads "previousX" and "previousY" from the standalone's preferences file (through the outside-input checks), without
// writing anything.
StoredPosition readStoredPosition (const juce::File& preferencesFile);

// The user areas of the connected displays (empty without a display).
juce::Array<juce::Rectangle<int>> getDisplayUserAreas();
} // namespace dizoda::standalone
