#pragma once

#include "PreferencesFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace dizoda
{
// Collects what went wrong while the processor set itself up (a folder that could not be made, a file that could
// not be written). Start-up never stops for these; the editor shows the list later. Safe to use from any thread.
class StartupLog
{
public:
    void add (const juce::String& problem);
    juce::StringArray getProblems() const;
    bool isEmpty() const;

    // What the musician must be told (a file kept aside, settings that cannot be saved): a title and a text for a
    // message. Each notice is logged as a problem too.
    struct Notice
    {
        juce::String title, text;
    };
    void addNotice (const juce::String& title, const juce::String& text);
    std::vector<Notice> getNotices() const;

private:
    mutable juce::CriticalSection lock;
    juce::StringArray problems;
    std::vector<Notice> notices;
};

// Where the editor keeps its files: the preferences, the category file, the hardware-bank mirror and the library.
struct DataFolderPaths
{
    juce::File dataFolder;
    juce::File hardwareBankFolder;
    juce::File presetsLibraryFolder;
    juce::File userFolder;
    juce::File factoryFolder;
    juce::File categoriesFile;

    // The user's data folder: the application-data directory + "/Zelk Music Inc./Dizoda".
    static juce::File getDefaultDataFolder();
    static DataFolderPaths forDataFolder (const juce::File& dataFolder);
};

// Names of the two preferences files and the application names they are opened with.
extern const char* const pluginPreferencesName; // "Dizoda Editor"
extern const char* const standalonePreferencesName; // "Dizoda Editor Standalone"

// Makes the file hold exactly the given bytes. The bytes go to a temporary file in the same folder first, which then
// replaces the target, so a crash mid-write leaves any old file whole. Missing parent folders are created.
bool createFileAndFillFromMemory (const juce::File& file, const void* data, size_t size);

// Moves the file to "<its name><suffix>" in its folder, or, when that name is taken, "<its name><suffix>-2", "-3",
// ...: an earlier copy is never replaced. Returns where the file went, or juce::File() when it could not be moved
// (it is then where it was).
juce::File moveAsideUnderFreeName (const juce::File& file, const juce::String& suffix);

// The same for a copy: the file stays, its bytes go to the first free name. juce::File() when nothing was copied.
juce::File copyAsideUnderFreeName (const juce::File& file, const juce::String& suffix);

// Why settings and presets cannot be saved in the data folder (it is a file, it cannot be made, it is read-only),
// or an empty string when a file can be written there. Tries by writing and removing a hidden file.
juce::String whyDataFolderCannotBeWritten (const juce::File& dataFolder);

// The title of the messages about the data folder and its files.
extern const char* const dataFolderNoticeTitle; // "Warning : Zelk Dizoda"

// Creates the data folder, "Hardware bank", "Presets Library/User", and writes the category file and both default
// preferences files where they are missing. Failures are logged and passed over; a data folder in which nothing
// can be saved is also a notice, saying why.
void layOutDataFolder (const DataFolderPaths& paths, StartupLog& log);

// The options JUCE's PropertiesFile would open the preferences file with (application name by build, file name,
// saving delay). The editor reads and writes the file with PreferencesFile, never with JUCE's class.
juce::PropertiesFile::Options getPreferencesOptions (bool standaloneBuild);

// Opens the build's own preferences file by its path in the data folder (read through the outside-input checks,
// never by JUCE's XML parser). A damaged file is kept under a name of its
// own (".damaged", then ".damaged-2", ...) before the defaults are used; a file that cannot be opened (its
// permissions) stays where it is and nothing is saved over it (the preferences then live in memory). Either is a
// notice saying what happened and where the copy is.
std::unique_ptr<PreferencesFile> openPreferences (const DataFolderPaths& paths, bool standaloneBuild, StartupLog& log);

// Gives every key that is absent its default and marks the instrument as disconnected; saves when it changed.
void applyPreferenceDefaults (PreferencesFile& preferences, const DataFolderPaths& paths, StartupLog& log);

// True when the factory folder is missing or holds no sub-folder (hidden ones count).
bool factoryPresetsNeedExtraction (const juce::File& factoryFolder);

// Extracts every entry of the factory archive below the library folder. Files that already exist are left as they
// are; each file is written through a temporary file; entries that would land outside the folder are refused.
// Returns false (and logs why) when the archive cannot be read or an entry cannot be written.
bool extractFactoryPresets (const void* zipData, size_t zipSize, const juce::File& presetsLibraryFolder, StartupLog& log);

// The CC mapping kept in the preference "CCMAPPING": the stored tree, or an empty "CCMAPPING" tree when the value is
// empty or not an XML element.
juce::ValueTree restoreCcMapping (const juce::PropertySet& preferences);

// Fills the tree with the 97 CV-target codes and their 8-character display labels.
void fillCvSpecialValues (juce::ValueTree& cvSpecialValues);

// The code whose label is the given text, or -1.
int findCvCodeForLabel (const juce::ValueTree& cvSpecialValues, const juce::String& label);
} // namespace dizoda
