#include "StartPosition.h"

namespace dizoda::standalone
{
std::optional<juce::Point<int>> chooseStartPosition (const StoredPosition& stored, juce::Rectangle<int> windowSize,
                                                     const juce::Array<juce::Rectangle<int>>& displayAreas)
{
    if (! stored.hasX)
        return std::nullopt;

    const juce::Point<int> position { juce::jlimit (minimumPosition, maximumPosition, stored.x.getIntValue()),
                                      juce::jlimit (minimumPosition, maximumPosition, stored.y.getIntValue()) };

    if (displayAreas.isEmpty())
        return position;

    // The corner the user sees and grabs first: 100 x 40 pixels of the window's top left (the native title bar
    // sits above it, so it stays reachable too).
    const juce::Rectangle<int> corner { position.x, position.y, juce::jmin (100, juce::jmax (1, windowSize.getWidth())),
                                        juce::jmin (40, juce::jmax (1, windowSize.getHeight())) };

    for (const auto& area : displayAreas)
        if (area.contains (corner))
            return position;

    return std::nullopt;
}
} // namespace dizoda::standalone

#include "DataFolder.h"

namespace dizoda::standalone
{
juce::File getStandalonePreferencesFile()
{
    const auto options = dizoda::getPreferencesOptions (true);
    return dizoda::DataFolderPaths::getDefaultDataFolder().getChildFile (options.applicationName + "." + options.filenameSuffix);
}

StoredPosition readStoredPosition (const juce::File& preferencesFile)
{
    // Read only, through the outside-input checks; a file that cannot be read gives no position.
    const auto read = dizoda::PreferencesFile::readFile (preferencesFile);
    const auto& values = read.values;

    StoredPosition stored;
    stored.hasX = read.ok() && values.containsKey ("previousX");
    stored.x = values["previousX"];
    stored.y = values["previousY"];
    return stored;
}

juce::Array<juce::Rectangle<int>> getDisplayUserAreas()
{
    juce::Array<juce::Rectangle<int>> areas;

    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        areas.add (display.userArea);

    return areas;
}
} // namespace dizoda::standalone
