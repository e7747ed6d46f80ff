#pragma once

#include <juce_graphics/juce_graphics.h>
#include <list/FileList.h>

namespace zq
{
// The settings the tool keeps between runs, read from and written to its preferences property list. Every value
// is clamped to its range when read.
struct Settings
{
    int chosenInput = 0; // 1-based item numbers, 0 = none
    int chosenOutput = 0;
    int locationX = -1, locationY = -1, windowW = -1, windowH = -1;
    int turboLimit = 11; // speed index, -1 to 11
    int sdsFormat = 1; // 1 to 4
    bool reloadFiles = false;
    bool ignoreHandshake = true;
    bool sendFileName = false;
    juce::String delay = "0"; // digits
    juce::String deviceNumber = "0"; // digits as typed

    int delayTicks() const;
    int deviceNumberValue() const; // 0 to 127
};

// Digits only: what the number fields accept.
juce::String digitsOnly (const juce::String& text);

class Preferences
{
public:
    static constexpr int version = 1;
    static constexpr int maxDelayTicks = 3600;

    // ~/.config/Zelk Music Inc./Preferences/com.zelkmusic.zq.plist
    static juce::File defaultFile();

    explicit Preferences (juce::File file = defaultFile());

    // Reads the file. Port numbers beyond `sources` / `destinations` leave no port chosen. Returns the stored
    // list entries (only "File", "Loop", "Stereo" and "New" are used; a stored "Addr" is never used).
    std::vector<ListEntry> load (int sources, int destinations);

    // Writes the whole dictionary with the window frame and the list, through a temporary file. A file of another
    // version (or one that could not be read) is first kept as "<name>.old".
    bool save (const juce::Rectangle<int>& frame, const std::vector<ListEntry>& list);

    Settings settings;
    const juce::var& dictionary() const { return dict; }
    void storeSettingsInDictionary();
    bool usedDefaults() const { return defaultsUsed; }
    juce::File getFile() const { return file; }

private:
    juce::File file;
    juce::var dict;
    bool defaultsUsed = true;
    bool keepCopyBeforeSaving = false;
};

// The "Turbo limit" popup: item -> speed index and speed index -> item shown.
int turboIndexForItem (int item);
int turboItemForIndex (int index);
} // namespace zq
