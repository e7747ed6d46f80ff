#pragma once

#include "FileListView.h"

#include <core/AudioFile.h>
#include <juce_core/juce_core.h>
#include <memory>
#include <set>
#include <vector>

namespace zq
{
using EntryData = std::shared_ptr<const std::vector<std::uint8_t>>;

// One entry of the file list: a whole file, received data or a generated dump, held in memory. The data is shared
// so that a send that is running keeps its bytes alive whatever happens to the list.
struct ListEntry
{
    juce::String file; // a POSIX path, or a bare name for data that was never saved
    EntryData data;
    int loop = 0; // 0 "Loop:File", 1 "Loop On", 2 "Loop Off"
    int stereo = 0; // 0 "L + R", 1 "Left", 2 "Right"
    bool isNew = false; // received or generated data

    std::size_t size() const { return data != nullptr ? data->size() : 0; }
    const std::uint8_t* bytes() const { return data != nullptr && ! data->empty() ? data->data() : nullptr; }
};

// Loop and stereo titles; the cycle is 0 -> 1 -> 2 -> 0.
juce::String loopTitle (int mode);
juce::String stereoTitle (int mode);
int modeCycle (int mode, int step);

// The size column: bytes below 1024, else whole kilobytes with "k".
juce::String sizeText (std::int64_t bytes);

class FileList
{
public:
    enum Column
    {
        fileColumn,
        sizeColumn,
        typeColumn
    };

    // Files larger than this are not read into the list.
    static constexpr std::int64_t maxFileSize = 256 * 1024 * 1024;

    explicit FileList (FileListView& view);

    int size() const { return (int) entries.size(); }
    const ListEntry& entry (int item) const { return entries[(std::size_t) item - 1]; } // items are 1-based
    ListEntry& entry (int item) { return entries[(std::size_t) item - 1]; }
    const std::vector<ListEntry>& all() const { return entries; }

    // Reads a whole regular file (up to maxFileSize) into a new entry appended to the list, or renews `existing`.
    // Returns false (and changes nothing) when the file cannot be read; `error` says why.
    bool addFile (const juce::File& file, ListEntry* existing = nullptr, juce::String* error = nullptr);
    // Appends received or generated data with a bare name; it is revealed but not selected.
    void addData (const juce::String& name, EntryData data);
    void replaceAll (std::vector<ListEntry> newEntries);

    // Selection (1-based items).
    void setSelection (const std::set<int>& items);
    void select (int item, bool toggle = false);
    const std::set<int>& selection() const { return selected; }
    std::vector<int> collectSelection() const { return { selected.begin(), selected.end() }; }

    juce::String cellText (int item, Column column) const;
    // The item became selected: buttons, titles and the info text.
    void itemSelected (int item);

    void eraseSelected();
    void cycleLoopOfSelected();
    void cycleStereoOfSelected();

    // Drag inside the list: the dragged items go before or after the target as the list's rule says.
    void reorder (const std::vector<int>& draggedItems, int targetItem, bool movedUpwards);

    // Files dropped from outside, or chosen in the open dialog: list files ("zq") are read, others added.
    // From a drop, a list file that is read ends the handling.
    void addFiles (const juce::Array<juce::File>& files, bool fromDrop);

    // Saves an entry's data as a file (the old file is replaced only once the new one is whole).
    bool saveEntry (int item, const juce::File& target);

    // The list file.
    bool writeListFile (const juce::File& target) const;
    bool readListFile (const juce::File& source);

private:
    FileListView& view;
    std::vector<ListEntry> entries;
    std::set<int> selected;
};

// Reads a regular file of at most `maxBytes` bytes; empty pointer when it cannot.
EntryData readWholeFile (const juce::File& file, std::int64_t maxBytes, juce::String* error = nullptr);
// Writes bytes to a file through a temporary file in the same folder and a rename.
bool writeFileSafely (const juce::File& target, const void* data, std::size_t size);
} // namespace zq
