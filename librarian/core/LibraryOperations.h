#pragma once

#include "LibraryFiles.h"
#include "SysexReader.h"

#include <memory>

// What the library's menus do to its files: rename and re-categorise a preset, make and rename a folder. Each
// says how it went; the librarian's Components tell the musician and refresh what they show.
namespace dizoda::library
{
// The editor's loaded preset, when the file renamed is the one it holds: the new name is set there and written from
// there, both under `lock` (which also guards the holder). An empty holder writes nothing.
struct HeldPreset
{
    const std::unique_ptr<SysexReader>& reader;
    const juce::CriticalSection& lock;
};

struct PresetRename
{
    enum class Outcome
    {
        done,
        oldFileKept, // the preset stands under its new name, but the old file could not be removed
        missingFile, // nothing to rename (no file, or it has gone)
        unusableName, // nothing is left of the name for a file name
        nameTaken, // another file has that name
        notWritten // the new file could not be written: the old one is as it was
    };

    Outcome outcome = Outcome::missingFile;
    juce::File target; // the file the preset is (or was to be) written to
};

// Gives the preset of `file` the typed name and moves it to "<legal file base name>.syx" in its folder. The preset
// is written from the file's own contents, or from `loaded` when given; the new file is complete before the old one
// goes. A name whose file exists is refused and nothing changes.
PresetRename renamePreset (const juce::File& file, const juce::String& typedName, const HeldPreset* loaded = nullptr);

struct Recategorisation
{
    enum class Outcome
    {
        done,
        missingFile,
        unknownCategory, // not one of the preset categories: nothing is written
        notWritten // the file could not be written: it is as it was
    };

    Outcome outcome = Outcome::missingFile;
    SysexReader preset; // the preset as written (when done)
};

// Writes `category` into the preset of `file`.
Recategorisation recategorisePreset (const juce::File& file, int category);

struct FolderChange
{
    enum class Outcome
    {
        done,
        unchanged, // renamed to its own name: nothing to do
        unusableName,
        nameTaken,
        failed // the file system refused: `error` says why when it told
    };

    Outcome outcome = Outcome::unusableName;
    FolderNaming naming = FolderNaming::legalPresetName; // legalPresetName: New Folder; legalFileBaseName: Rename
    juce::String typedName;
    juce::String name; // the folder's name as the rule made it
    juce::File renamed; // the folder renamed (none for a new one)
    juce::File folder; // the new folder, or the renamed one's new place
    juce::String error;
};

// What the musician is told when a folder was not made or not renamed ("Error" boxes); empty when it went well or
// there was nothing to do.
juce::String refusalMessage (const FolderChange& change);

// Makes a folder in `parent` (below the library's `root`) with the New Folder naming.
FolderChange createFolder (const juce::File& root, const juce::File& parent, const juce::String& typedName);

// Renames a folder below the library's `root`, inside its parent, with the Rename naming; a folder that cannot be
// moved stays where it was.
FolderChange renameFolder (const juce::File& root, const juce::File& folder, const juce::String& typedName);
} // namespace dizoda::library
