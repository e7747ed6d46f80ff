/*
 * Holds an ordered list of entries with their bytes, plus a selection of 1-based item numbers, so
 * item n is the entry at index n - 1. Files reach the list through one bounded read, directly or
 * through a list file that names them; data that is already in memory is appended as new. Changes
 * to the list are followed by a call to the view, and picking an item has its bytes described to
 * set the titles, info text and buttons. Operations that move or remove entries also reset the
 * selection, because its numbers would otherwise point at different entries.
 */
#include "FileList.h"

#include <core/DeviceDump.h>
#include <core/ListFileFormat.h>
#include <sys/stat.h>

namespace zq
{
namespace
{
    constexpr std::int64_t maxListFileSize = 16 * 1024 * 1024;

    // Any value outside 0 to 2 becomes 0, so the title tables are not indexed out of range and
    // list files get valid digits.
    int clampMode (int mode) { return mode >= 0 && mode <= 2 ? mode : 0; }

    juce::String folderPrefix (const juce::File& listFile) { return listFile.getParentDirectory().getFullPathName() + "/"; }
} // namespace

juce::String loopTitle (int mode)
{
    static const char* const titles[] = { "Loop:File", "Loop On", "Loop Off" };
    return titles[clampMode (mode)];
}

juce::String stereoTitle (int mode)
{
    static const char* const titles[] = { "L + R", "Left", "Right" };
    return titles[clampMode (mode)];
}

// Leaving the range at either end lands on 0: 2 with step 1 gives 3 and so 0, and 0 with step -1
// also stays at 0.
int modeCycle (int mode, int step)
{
    const int next = mode + step;
    return next > 2 || next < 0 ? 0 : next;
}

// Kilobytes are cut off, not rounded: 1023 shows as 1023, and 2047 as 1k.
juce::String sizeText (std::int64_t bytes)
{
    return bytes < 1024 ? juce::String (bytes) : juce::String (bytes / 1024) + "k";
}

// Null means failure, with the reason in error if the caller passed one. An empty file succeeds
// and gives a non-null, empty vector, so callers must test the pointer and not the size.
EntryData readWholeFile (const juce::File& file, std::int64_t maxBytes, juce::String* error)
{
    const auto fail = [error] (const juce::String& why)
    {
        if (error != nullptr)
            *error = why;
        return EntryData();
    };
    struct stat info
    {
    };
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return fail ("File not found: " + file.getFullPathName());
    // Tested before opening, since opening a pipe could block and a folder has no bytes to read.
    if (! S_ISREG (info.st_mode))
        return fail ("Not a regular file: " + file.getFullPathName());
    if ((std::int64_t) info.st_size > maxBytes)
        return fail ("File too large: " + file.getFullPathName());

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return fail ("Cannot read " + file.getFullPathName());
    const auto expected = (std::size_t) info.st_size;
    auto bytes = std::make_shared<std::vector<std::uint8_t>> (expected);
    if (expected > 0 && in.read (bytes->data(), (int) expected) != (int) expected)
        return fail ("Cannot read " + file.getFullPathName());
    return bytes;
}

// Writes to a hidden temporary file and swaps it in only after a complete write, so a failure such
// as a full disk leaves the old target as it was.
bool writeFileSafely (const juce::File& target, const void* data, std::size_t size)
{
    // The inner block closes the stream before the temporary file replaces the target.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk() || ! out.write (data, size))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}

//==============================================================================
FileList::FileList (FileListView& v)
    : view (v) {}

// With an existing entry only its bytes are replaced: name and modes stay, and the view is not
// called. Otherwise an entry is appended, and it becomes the selection if nothing was selected.
bool FileList::addFile (const juce::File& file, ListEntry* existing, juce::String* error)
{
    auto data = readWholeFile (file, maxFileSize, error);
    if (data == nullptr)
        return false;
    if (existing != nullptr)
    {
        existing->data = std::move (data);
        return true;
    }
    ListEntry e;
    e.file = file.getFullPathName();
    e.data = std::move (data);
    entries.push_back (std::move (e));
    view.listChanged();
    if (selected.empty())
    {
        selected.insert (size());
        view.revealItem (size());
        itemSelected (size());
    }
    return true;
}

void FileList::addData (const juce::String& name, EntryData data)
{
    ListEntry e;
    e.file = name;
    e.data = std::move (data);
    e.isNew = true;
    entries.push_back (std::move (e));
    view.listChanged();
    view.revealItem (size());
}

void FileList::replaceAll (std::vector<ListEntry> newEntries)
{
    entries = std::move (newEntries);
    selected.clear();
    view.listChanged();
}

// Numbers outside the list are dropped. Unlike select, this does not refresh the info text or
// buttons.
void FileList::setSelection (const std::set<int>& items)
{
    selected.clear();
    for (const int item : items)
        if (item >= 1 && item <= size())
            selected.insert (item);
}

void FileList::select (int item, bool toggle)
{
    if (item < 1 || item > size())
        return;
    if (! toggle)
        selected.clear();
    if (toggle && selected.count (item) > 0)
    {
        selected.erase (item);
        return;
    }
    selected.insert (item);
    itemSelected (item);
}

juce::String FileList::cellText (int item, Column column) const
{
    if (item < 1 || item > size())
        return {};
    const auto& e = entry (item);
    switch (column)
    {
        case fileColumn:
            return e.file;
        case sizeColumn:
            return sizeText ((std::int64_t) e.size());
        case typeColumn:
            return entry_type_label (e.bytes(), e.size());
    }
    return {};
}

// The buttons go off first and come back only as the description allows. If the description sets
// no text, the earlier info text stays.
void FileList::itemSelected (int item)
{
    if (item < 1 || item > size())
        return;
    view.setLoopButtonEnabled (false);
    view.setStereoButtonEnabled (false);
    view.setWaveformButtonEnabled (false);
    const auto& e = entry (item);
    view.setLoopTitle (loopTitle (e.loop));
    view.setStereoTitle (stereoTitle (e.stereo));
    const auto info = describe_entry (e.bytes(), e.size());
    if (info.setsText)
        view.showInfo (juce::String::fromUTF8 (info.text.c_str()));
    view.setLoopButtonEnabled (info.loopButton);
    view.setStereoButtonEnabled (info.stereoButton);
    view.setWaveformButtonEnabled (info.waveformButton);
}

void FileList::eraseSelected()
{
    if (selected.empty())
        return;
    // Erased from the highest number down, so the remaining numbers stay valid. With 2 and 4
    // selected, erasing 2 first would move the fourth entry to place 3.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        entries.erase (entries.begin() + (*it - 1));
    selected.clear();
    view.listChanged();
}

void FileList::cycleLoopOfSelected()
{
    // Entries step from their own mode, so mixed modes stay mixed; the title left showing is that
    // of the last one visited.
    for (const int item : selected)
    {
        auto& e = entry (item);
        e.loop = modeCycle (e.loop, 1);
        view.setLoopTitle (loopTitle (e.loop));
    }
}

void FileList::cycleStereoOfSelected()
{
    for (const int item : selected)
    {
        auto& e = entry (item);
        e.stereo = modeCycle (e.stereo, 1);
        view.setStereoTitle (stereoTitle (e.stereo));
    }
}

// The dragged entries end up as one block in the order given, and that block becomes the
// selection. Example: in A B C D E, item 2 dragged down to target 4 starts at position 4, drops to
// 3 because item 2 lies before it, and goes into A C D E at index 3, giving A C D B E with item 4
// selected.
void FileList::reorder (const std::vector<int>& draggedItems, int targetItem, bool movedUpwards)
{
    int position = targetItem - (movedUpwards ? 1 : 0);
    std::vector<const ListEntry*> order;
    std::set<int> dragged;
    // Invalid and repeated numbers are skipped. The pointers refer into entries, which must
    // therefore stay unchanged until they are copied to taken.
    for (const int item : draggedItems)
        if (item >= 1 && item <= size() && dragged.insert (item).second)
            order.push_back (&entries[(std::size_t) item - 1]);
    if (order.empty())
        return;

    for (const int item : draggedItems)
    {
        position = std::min (position, size());
        if (item < position)
            --position;
    }

    std::vector<ListEntry> taken, kept;
    for (const auto* e : order)
        taken.push_back (*e);
    for (int item = 1; item <= size(); ++item)
        if (dragged.count (item) == 0)
            kept.push_back (entries[(std::size_t) item - 1]);

    position = juce::jlimit (0, (int) kept.size(), position);
    kept.insert (kept.begin() + position, taken.begin(), taken.end());
    entries = std::move (kept);
    selected.clear();
    for (int i = 0; i < (int) taken.size(); ++i)
        selected.insert (position + 1 + i);
    view.listChanged();
}

void FileList::addFiles (const juce::Array<juce::File>& files, bool fromDrop)
{
    for (const auto& f : files)
    {
        if (f.isDirectory() || f.getFileExtension().isEmpty())
            continue;
        if (f.hasFileExtension ("zq"))
        {
            // A dropped list file ends the drop, and the files after it are ignored. One that is
            // not recognised is skipped, not added as an entry.
            if (readListFile (f) && fromDrop)
                return;
            continue;
        }
        addFile (f);
    }
}

bool FileList::saveEntry (int item, const juce::File& target)
{
    if (item < 1 || item > size())
        return false;
    auto& e = entry (item);
    const auto* bytes = e.bytes();
    // The write gets a non-null pointer even when bytes() is null. The entry takes its new path
    // only after the file is written.
    if (! writeFileSafely (target, bytes != nullptr ? (const void*) bytes : (const void*) "", e.size()))
        return false;
    e.file = target.getFullPathName();
    view.listChanged();
    return true;
}

bool FileList::writeListFile (const juce::File& target) const
{
    const auto prefix = folderPrefix (target);
    std::vector<ListFileRecord> records;
    for (const auto& e : entries)
    {
        juce::String path = e.file;
        // Files below the list file's folder are stored relative to it, so the folder can be
        // moved: for a list in /a, /a/b/x.syx becomes *b/x.syx. Other names are stored unchanged.
        if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile() && path.startsWith (prefix))
            path = "*" + path.substring (prefix.length());
        records.push_back ({ clampMode (e.loop), clampMode (e.stereo), path.toStdString() });
    }
    const auto bytes = make_list_file (view.sampleNumber(), records);
    return writeFileSafely (target, bytes.data(), bytes.size());
}

bool FileList::readListFile (const juce::File& source)
{
    const auto data = readWholeFile (source, maxListFileSize);
    if (data == nullptr)
        return false;
    const auto contents = parse_list_file (data->data(), data->size());
    if (! contents.isListFile)
        return false;
    // True here means only that the file was a list file; the current entries and sample number
    // stay untouched.
    if (! contents.versionOk)
        return true;

    view.setSampleNumber (contents.sampleNumber);
    entries.clear();
    selected.clear();
    view.listChanged();

    const auto prefix = folderPrefix (source);
    for (const auto& record : contents.records)
    {
        auto path = juce::String::fromUTF8 (record.path.c_str(), (int) record.path.size());
        if (path.startsWith ("*"))
            path = prefix + path.substring (1);
        // Bare names, as received data may have, cannot be located and are skipped, as are files
        // that are missing or unreadable.
        if (! juce::File::isAbsolutePath (path))
            continue;
        const juce::File file (path);
        if (! file.existsAsFile() || ! addFile (file))
            continue;
        // addFile has just appended this entry, so the record's modes go to the last one.
        auto& added = entries.back();
        added.loop = record.loop;
        added.stereo = record.stereo;
        added.isNew = false;
    }
    view.listChanged();
    return true;
}
} // namespace zq
