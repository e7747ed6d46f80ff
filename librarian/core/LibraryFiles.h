#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// The preset library on disk: which files are listed, how names from outside become file names, how a copy finds a
// free name, and moves and copies that never replace a file silently. Plain functions, safe on any thread.
namespace dizoda::library
{
constexpr juce::int64 presetFileSize = 756;

// A file the library lists: extension ".syx" (any case), exactly 756 bytes, file name longer than 4 characters.
bool isListablePreset (const juce::File& file);

// Which folders below a root are scanned: each real folder once (by device and inode), never one reached through a
// link (inside the root it would only repeat a folder, outside it would leave the root), at most `maxDepth` levels below it and at most `maxFolders` in all. A folder met
// again under another name (a link to one already seen, a loop) is refused. Safe to ask from any thread.
class FolderGate
{
public:
    static constexpr int defaultMaxFolders = 1000;
    static constexpr int defaultMaxDepth = 16;

    explicit FolderGate (const juce::File& root, int maxFolders = defaultMaxFolders, int maxDepth = defaultMaxDepth);

    // True when the folder is to be scanned (the root always is, when it is a folder).
    bool admit (const juce::File& folder);

    // True once a folder was refused for the limits (not for being a link out or a repeat).
    bool reachedLimit() const;

    const juce::File& getRoot() const noexcept { return root; }

private:
    using Key = std::pair<juce::uint64, juce::uint64>; // device, inode

    juce::File root;
    int maxFolders, maxDepth, rootDepth;
    mutable std::mutex lock;
    std::map<Key, juce::String> seen; // folder -> the path it was first admitted under
    bool limited = false;
    double lastSweepMs = -1.0e9;
};

// The folders of a tree in breadth-first order, the root first, as the gate admits them. `maxEntries` bounds the
// directory entries looked at in all; `shouldStop` (may be null) ends it early. `complete` (may be null) tells
// whether the walk ran to its end within `maxEntries` (the gate's own limits do not make it incomplete). Hidden
// folders (and what is below them) are left out when `skipHidden`.
std::vector<juce::File> walkFolders (FolderGate& gate, const std::atomic<bool>* shouldStop = nullptr, int maxEntries = 200000,
                                     bool* complete = nullptr, bool skipHidden = false);

// One row of the library's folder tree: a folder below the root and how deep it sits (1: a child of the root).
struct FolderRow
{
    juce::File folder;
    int depth = 1;
};

// The tree of folders below `root` as the library shows it: through a FolderGate rooted there (each real folder
// once, no links, bounded), hidden folders left out, each folder followed by its sub-folders, brothers in natural
// name order, case ignored. The root itself is not a row. `shouldStop` (may be null) ends it early.
std::vector<FolderRow> listFolderTree (const juce::File& root, const std::atomic<bool>* shouldStop = nullptr);

// The listable presets of a folder (and of all its sub-folders when `subfolders`, through a FolderGate rooted at
// the folder), in natural name order, case ignored. `shouldStop` (may be null) ends a long scan early.
juce::Array<juce::File> collectPresetFiles (const juce::File& folder, bool subfolders, const std::atomic<bool>* shouldStop = nullptr);

// The same, looking at no more than `maxEntries` folder entries in the walk and `maxEntries` file entries;
// nothing when that is not enough to list them all. What a small library needs can be listed at once.
std::optional<juce::Array<juce::File>> collectPresetFilesWithin (const juce::File& folder, bool subfolders, int maxEntries);

// What the library table shows of one preset file.
struct ListedPreset
{
    juce::File file;
    juce::String name; // as the preset holds it (legal preset name, trailing blanks removed)
    int category = 0; // 0..21
    bool decoded = false; // false when the file did not decode as a preset
};

// Reads the name and category of each file.
std::vector<ListedPreset> readPresets (const juce::Array<juce::File>& files, const std::atomic<bool>* shouldStop = nullptr);

// The search rule: an empty search lets everything in, otherwise the name must contain it, case ignored.
bool matchesSearch (const juce::String& presetName, const juce::String& searchText);

// The one rule that turns a name from outside (the instrument, a bank, a shared file, the user) into the base of a
// file name: characters below 128 only, "/" to "#", "." to "_", no characters a file system refuses, blanks at
// either end removed. Empty when nothing usable is left.
juce::String legalFileBaseName (const juce::String& name);

// The folder-name rule. New Folder and Rename have always read a typed name in two ways, and the musician sees
// the difference (a ":" or "#" kept by one and dropped by the other, a "/" refused by one and dropped by the other),
// so the way is an option of the rule:
enum class FolderNaming
{
    // New Folder: the text trimmed and made a legal preset name ("/" to "#", "." to "_", characters below 128 only),
    // trimmed again, otherwise as typed; refused when the text or that name is empty, "." or "..", begins with "~" or
    // holds "/" or "\".
    legalPresetName,
    // Rename: the text through legalFileBaseName (which also drops the characters a file system refuses and keeps
    // at most 128); refused when nothing is left.
    legalFileBaseName
};

// The name `typed` gives a folder, or empty when the rule refuses it.
juce::String folderNameFor (const juce::String& typed, FolderNaming naming);

// What a typed name would do below the library's `root`: name a new folder in `parent`, or, when `renamed` is
// given, rename that folder inside its own parent (`parent` is then ignored). Unusable when the rule refuses the
// name, or the folder it names (or the one renamed) would not lie below `root` (a name beginning with "~" names a
// home folder); taken when a file or folder already stands under that name, as the file system compares names.
struct FolderNameCheck
{
    enum class Verdict
    {
        usable,
        unusable,
        taken,
        unchanged // the renamed folder's own name
    };

    Verdict verdict = Verdict::unusable;
    juce::String name;
    juce::File target;
};

FolderNameCheck checkFolderName (const juce::File& root, const juce::File& parent, const juce::String& typed, FolderNaming naming,
                                 const juce::File& renamed = {});

// The copy-name rule: when `target` is free it is returned; otherwise "<name cut before its last ' copy'> copy n"
// with n = 1, 2, ... and `extension` (with its dot) until the name is free.
juce::File freeCopyName (const juce::File& target, const juce::String& extension);

// True when the file holds exactly one preset message that decodes.
bool decodesAsPreset (const juce::File& file);

// Copies `source` into `folder` under `fileName` (made free by the copy-name rule). The bytes go to a temporary
// file first, which is then renamed, so no half-written preset is ever listed. Returns the new file, or
// juce::File() when nothing was copied.
juce::File copyIntoFolder (const juce::File& source, const juce::File& folder, const juce::String& fileName);

// Copies a hardware slot's mirror file into `folder`, named after its preset (through legalFileBaseName;
// "Untitled" when nothing is left) and made free by the copy-name rule. juce::File() when the slot has no file or
// nothing was copied.
juce::File copySlotInto (const juce::File& slotFile, const juce::File& folder);

// Moves `source` into `folder` under its own name made free by the copy-name rule. Returns the new place, or
// juce::File() when the move failed (the source is then where it was).
juce::File moveIntoFolder (const juce::File& source, const juce::File& folder);

// Moves a file or folder to the user's trash where one exists. False when it could not be moved; the file is then
// left where it was.
bool moveToTrash (const juce::File& file);
} // namespace dizoda::library
