/*
 * Finds preset files and folders on disk, turns outside names into file names, and copies, moves
 * or trashes files. Scans with sub-folders go through a FolderGate, which decides folder by folder
 * what may be entered: walkFolders builds a breadth-first list with it, which listFolderTree
 * rearranges into tree rows and collect turns into a sorted list of presets. Names pass through
 * legalFileBaseName or folderNameFor before they reach the disk, and freeCopyName picks an unused
 * target ahead of a copy or move. The state kept between calls lives in the gate, where a mutex
 * guards it.
 */
#include "LibraryFiles.h"

#include "FileSorter.h"
#include "SysexReader.h"
#include "ZelkConverters.h"

#include <cstdlib>
#include <limits>
#include <sys/stat.h>

namespace dizoda::library
{
bool isListablePreset (const juce::File& file)
{
    // The length test keeps out a file called just ".syx". collect applies the same three
    // conditions to directory entries, so a change to one has to be made in the other.
    return file.getFileExtension().equalsIgnoreCase (".syx") && file.getFileName().length() > 4 && file.getSize() == presetFileSize;
}

//==============================================================================
namespace
{
    // Counts slashes, so "/a/b" gives 2. Meaningful only as a difference: below that root,
    // "/a/b/c/d" gives 4 and so lies 2 levels down.
    int depthOf (const juce::String& path)
    {
        int depth = 0;

        for (auto p = path.getCharPointer(); ! p.isEmpty();)
            if (p.getAndAdvance() == '/')
                ++depth;

        return depth;
    }
} // namespace

FolderGate::FolderGate (const juce::File& r, int maxFoldersToAdmit, int maxDepthBelowRoot)
    : root (r), maxFolders (maxFoldersToAdmit), maxDepth (maxDepthBelowRoot), rootDepth (depthOf (r.getFullPathName()))
{
}

// Tests run from the path alone, to the link, to the folder's identity, and the mutex is not held
// during the first file system calls. Asking again for an admitted folder under the same path
// gives true again and uses up no room.
bool FolderGate::admit (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    const bool isRoot = folder == root;

    // With a root of depth 2 and a maximum of 16, a path with 18 slashes passes and one with 19 is
    // refused.
    if (! isRoot && (! folder.isAChildOf (root) || depthOf (path) - rootDepth > maxDepth))
    {
        // Being too deep counts as reaching a limit; lying outside the root does not.
        if (folder.isAChildOf (root))
        {
            const std::lock_guard<std::mutex> l (lock);
            limited = true;
        }

        return false;
    }

    struct stat linkInfo {};

    // lstat describes the link itself, where stat below describes what it leads to. Both are
    // needed: the first to recognise links, the second because the root may be a link and must
    // still prove to be a folder. A path that has vanished fails here and is refused.
    if (::lstat (path.toRawUTF8(), &linkInfo) != 0)
        return false;

    // A link is never followed: one that leads into the library only repeats a folder listed under its own name,
    // and one that leads out of it leaves the library.
    if (S_ISLNK (linkInfo.st_mode) && ! isRoot)
        return false;

    struct stat info {};

    if (::stat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return false;

    // Inode numbers are unique only within one device, so the key needs both.
    const Key key { (juce::uint64) info.st_dev, (juce::uint64) info.st_ino };
    const std::lock_guard<std::mutex> l (lock);

    if (auto found = seen.find (key); found != seen.end())
    {
        if (found->second == path)
            return true;

        // Seen under another name: a repeat while that name still leads to it (a link, a loop), else a folder
        // that was moved or renamed, which now goes by its new name.
        struct stat earlier {};

        if (::stat (found->second.toRawUTF8(), &earlier) == 0 && (juce::uint64) earlier.st_dev == key.first
            && (juce::uint64) earlier.st_ino == key.second)
            return false;

        // The entry is renamed in place, so the map does not grow and the folder limit need not be
        // checked.
        found->second = path;
        return true;
    }

    // Known folders have returned by now, so a full gate still admits them. The root is exempt,
    // whatever the maximum is.
    if ((int) seen.size() >= maxFolders && ! isRoot)
    {
        // Folders gone since they were admitted make room first (looked for at most every few seconds: a folder
        // of thousands of sub-folders asks here for each one beyond the bound).
        if (const auto now = juce::Time::getMillisecondCounterHiRes(); now - lastSweepMs > 3000.0)
        {
            // The starting value of -1.0e9 lets the first sweep run at once, however short the
            // time counter is.
            lastSweepMs = now;

            for (auto it = seen.begin(); it != seen.end();)
            {
                struct stat current {};

                // An entry goes when its path no longer exists or now leads to another inode.
                // erase hands back the next iterator, which keeps the loop valid.
                if (::stat (it->second.toRawUTF8(), &current) != 0 || (juce::uint64) current.st_ino != it->first.second)
                    it = seen.erase (it);
                else
                    ++it;
            }
        }

        // Counted again, since the sweep may have freed room. Once set, the limited flag stays
        // set, even if later folders fit.
        if ((int) seen.size() >= maxFolders)
        {
            limited = true;
            return false;
        }
    }

    seen.emplace (key, path);
    return true;
}

bool FolderGate::reachedLimit() const
{
    const std::lock_guard<std::mutex> l (lock);
    return limited;
}

// The result vector is also the queue: admitted folders are appended and the outer loop reaches
// them later, which gives breadth-first order without recursion.
std::vector<juce::File> walkFolders (FolderGate& gate, const std::atomic<bool>* shouldStop, int maxEntries, bool* complete, bool skipHidden)
{
    std::vector<juce::File> folders;

    if (complete != nullptr)
        *complete = true;

    // Asking for the root first also records its identity, so the same folder met under another
    // path is refused as a repeat. A refused root gives an empty list that still counts as
    // complete.
    if (! gate.admit (gate.getRoot()))
        return folders;

    folders.push_back (gate.getRoot());
    int entries = 0;
    const int what = juce::File::findDirectories | (skipHidden ? juce::File::ignoreHiddenFiles : 0);

    for (size_t next = 0; next < folders.size(); ++next)
    {
        // A copy: the vector grows below.
        const auto folder = folders[next];

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", what))
        {
            // Entries are counted across the whole walk and before the gate is asked, so refused
            // folders use up the budget too. With maxEntries 3, the fourth entry ends the walk,
            // and the folders admitted so far are returned.
            if (++entries > maxEntries || (shouldStop != nullptr && shouldStop->load()))
            {
                if (complete != nullptr)
                    *complete = false;

                return folders;
            }

            if (gate.admit (entry.getFile()))
                folders.push_back (entry.getFile());
        }
    }

    return folders;
}

std::vector<FolderRow> listFolderTree (const juce::File& root, const std::atomic<bool>* shouldStop)
{
    FolderGate gate (root);
    const auto folders = walkFolders (gate, shouldStop, 200000, nullptr, true);

    // Each folder's sub-folders, in the order the tree shows them.
    std::map<juce::String, std::vector<juce::File>> children;

    // Index 0 is the root, which has no row of its own. The keys are full parent paths, the same
    // form push looks up below.
    for (size_t i = 1; i < folders.size(); ++i)
        children[folders[i].getParentDirectory().getFullPathName()].push_back (folders[i]);

    // Natural order puts "Bank 2" before "Bank 10".
    for (auto& [parent, list] : children)
        std::sort (list.begin(), list.end(), [] (const juce::File& a, const juce::File& b)
                   { return a.getFileName().compareNatural (b.getFileName()) < 0; });

    std::vector<FolderRow> rows;
    // The empty case is separate because size() - 1 is unsigned and would wrap to a huge number.
    rows.reserve (folders.empty() ? 0 : folders.size() - 1);

    // Depth first, without recursion: the gate bounds the depth, but a stack of our own bounds nothing less.
    std::vector<std::pair<juce::File, int>> pending;
    // Pushed in reverse, because the stack gives back the last one first: A and B go in as B, A
    // and come out as A, B.
    const auto push = [&] (const juce::File& parent, int depth)
    {
        if (auto found = children.find (parent.getFullPathName()); found != children.end())
            for (auto it = found->second.rbegin(); it != found->second.rend(); ++it)
                pending.emplace_back (*it, depth);
    };

    push (root, 1);

    while (! pending.empty())
    {
        // Copied out before pop_back destroys the element. If A holds A1 and B is A's brother, the
        // rows are A at 1, A1 at 2, B at 1: A's children land above B on the stack.
        auto [folder, depth] = pending.back();
        pending.pop_back();
        rows.push_back ({ folder, depth });
        push (folder, depth + 1);
    }

    return rows;
}

namespace
{
    // The presets below a folder; `complete` is false when `maxEntries` entries were not enough.
    juce::Array<juce::File> collect (const juce::File& folder, bool subfolders, const std::atomic<bool>* shouldStop, int maxEntries, bool& complete)
    {
        // Stays true for a path that is not a folder, so callers get an empty but complete list.
        complete = true;
        juce::Array<juce::File> found;

        if (! folder.isDirectory())
            return found;

        // Each file's name is taken once: sorting thousands of files by the sorter's rule would otherwise make two
        // new name strings for every comparison.
        struct Named
        {
            juce::String name;
            juce::File file;
        };
        std::vector<Named> named;

        std::vector<juce::File> folders { folder };
        int entries = 0;

        if (subfolders)
        {
            // The walk itself stops at its own bound of entries and still lists what it found; only a smaller
            // budget of the caller's makes the listing incomplete.
            constexpr int walkEntryLimit = 200000;
            bool walked = true;
            FolderGate gate (folder);
            folders = walkFolders (gate, shouldStop, juce::jmin (maxEntries, walkEntryLimit), &walked);

            // With maxEntries 500, a walk cut short gives up here. With the largest int, the walk
            // ends at 200000 entries and the files of the folders found are still listed.
            if (! walked && maxEntries <= walkEntryLimit)
            {
                complete = false;
                return found;
            }
        }

        for (const auto& each : folders)
        {
            for (const auto& entry : juce::RangedDirectoryIterator (each, false, "*", juce::File::findFiles))
            {
                // Leaves the current folder only; the flag ends the following ones at their first
                // entry. What was found so far is still sorted and returned, and complete stays
                // true.
                if (shouldStop != nullptr && shouldStop->load())
                    break;

                // This count starts at zero after the walk, so folders and files have a budget of
                // maxEntries apiece.
                if (++entries > maxEntries)
                {
                    complete = false;
                    return {};
                }

                const auto& file = entry.getFile();
                auto name = file.getFileName();

                if (name.length() > 4 && name.endsWithIgnoreCase (".syx") && entry.getFileSize() == presetFileSize)
                    named.push_back ({ std::move (name), file });
            }
        }

        std::sort (named.begin(), named.end(), [] (const Named& a, const Named& b) { return FileSorter::compareNames (a.name, b.name) < 0; });

        found.ensureStorageAllocated ((int) named.size());
        for (auto& n : named)
            found.add (std::move (n.file));
        return found;
    }
} // namespace

juce::Array<juce::File> collectPresetFiles (const juce::File& folder, bool subfolders, const std::atomic<bool>* shouldStop)
{
    bool complete = true;
    // The file budget is the largest int and the completeness result is dropped, but the walk
    // through sub-folders keeps its own bound.
    return collect (folder, subfolders, shouldStop, std::numeric_limits<int>::max(), complete);
}

std::optional<juce::Array<juce::File>> collectPresetFilesWithin (const juce::File& folder, bool subfolders, int maxEntries)
{
    bool complete = true;
    auto files = collect (folder, subfolders, nullptr, maxEntries, complete);

    // Separates a listing that ran out of budget from an empty folder, which gives an empty array.
    if (! complete)
        return std::nullopt;

    return files;
}

// Gives one row per file in the order received, including files that fail to load or decode. When
// stopped early, the result covers just the first files.
std::vector<ListedPreset> readPresets (const juce::Array<juce::File>& files, const std::atomic<bool>* shouldStop)
{
    std::vector<ListedPreset> listed;
    listed.reserve ((size_t) files.size());
    juce::MemoryBlock bytes;
    SysexReader reader;

    for (const auto& file : files)
    {
        if (shouldStop != nullptr && shouldStop->load())
            break;

        ListedPreset p;
        p.file = file;
        // loadFileAsData appends to the block. Without the reset, a second preset would make it
        // 1512 bytes and fail the size test.
        bytes.reset();

        // The size is tested again because the file may have changed since it was listed; the
        // reader is given nothing of another length.
        if (file.loadFileAsData (bytes) && bytes.getSize() == (size_t) presetFileSize && reader.fillPresetFromMemory (bytes))
        {
            p.name = reader.getPresetName();
            p.category = reader.getPresetCategory();
            p.decoded = true;
        }

        listed.push_back (std::move (p));
    }

    return listed;
}

bool matchesSearch (const juce::String& presetName, const juce::String& searchText)
{
    return searchText.isEmpty() || presetName.containsIgnoreCase (searchText);
}

juce::String legalFileBaseName (const juce::String& name)
{
    // The order matters: the preset rule turns "A/B" into "A#B", then the file name rule drops the
    // "#" and leaves "AB". Trimming comes last, as dropped characters can expose blanks at the
    // ends.
    auto legal = juce::File::createLegalFileName (ZelkConverters::createLegalPresetName (name)).trim();

    // A name of dots only would name the folder itself or its parent.
    if (legal.containsOnly ("."))
        return {};

    return legal;
}

namespace
{
    bool isAcceptableNewFolderName (const juce::String& name)
    {
        return name.isNotEmpty() && name != "." && name != ".." && ! name.startsWith ("~") && ! name.containsAnyOf ("/\\");
    }
} // namespace

juce::String folderNameFor (const juce::String& typed, FolderNaming naming)
{
    if (naming == FolderNaming::legalFileBaseName)
        return legalFileBaseName (typed);

    // Trimmed before the test, so that " ~x" is recognised as beginning with "~".
    const auto trimmed = typed.trim();
    const auto name = ZelkConverters::createLegalPresetName (trimmed).trim();
    // Both forms are tested. "a/b" would become the acceptable "a#b", so the typed text must be
    // refused itself, while the conversion can leave nothing of a text that was acceptable.
    return isAcceptableNewFolderName (trimmed) && isAcceptableNewFolderName (name) ? name : juce::String();
}

FolderNameCheck checkFolderName (const juce::File& root, const juce::File& parent, const juce::String& typed, FolderNaming naming,
                                 const juce::File& renamed)
{
    const bool renaming = renamed != juce::File();
    const auto folder = renaming ? renamed.getParentDirectory() : parent;

    FolderNameCheck check;
    check.name = folderNameFor (typed, naming);

    // The verdict is still unusable at this point, and target stays an empty File.
    if (check.name.isEmpty())
        return check;

    // A name the file system reads as a path of its own ("~..." is a home folder) lands outside the parent.
    check.target = folder.getChildFile (check.name);

    // The order of the tests decides the verdict. Location comes first, so nothing outside the
    // root is reported as taken or usable, and the unchanged case precedes the exists test, which
    // the renamed folder would itself meet.
    if (! check.target.isAChildOf (folder) || ! check.target.isAChildOf (root) || (renaming && ! renamed.isAChildOf (root)))
        check.verdict = FolderNameCheck::Verdict::unusable;
    else if (renaming && check.target == renamed)
        check.verdict = FolderNameCheck::Verdict::unchanged;
    else if (check.target.exists())
        check.verdict = FolderNameCheck::Verdict::taken;
    else
        check.verdict = FolderNameCheck::Verdict::usable;

    return check;
}

juce::File freeCopyName (const juce::File& target, const juce::String& extension)
{
    auto candidate = target;

    // If "Bass.syx" is taken, "Bass copy 1.syx" is tried, then "Bass copy 2.syx". Cutting at the
    // last " copy" prevents "Bass copy 1 copy 2". The name is not reserved, so callers check the
    // target again before using it.
    for (int n = 1; candidate.exists(); ++n)
    {
        auto base = candidate.getFileNameWithoutExtension();
        const int cut = base.toLowerCase().lastIndexOf (" copy");

        if (cut >= 0)
            base = base.substring (0, cut);

        candidate = target.getSiblingFile (base + " copy " + juce::String (n) + extension);
    }

    return candidate;
}

bool decodesAsPreset (const juce::File& file)
{
    // Testing the size first avoids loading a large file into memory.
    if (! file.existsAsFile() || file.getSize() != presetFileSize)
        return false;

    juce::MemoryBlock bytes;
    SysexReader reader;
    return file.loadFileAsData (bytes) && bytes.getSize() == (size_t) presetFileSize && reader.fillPresetFromMemory (bytes);
}

juce::File copyIntoFolder (const juce::File& source, const juce::File& folder, const juce::String& fileName)
{
    if (! source.existsAsFile() || ! folder.isDirectory())
        return {};

    const auto target = freeCopyName (folder.getChildFile (fileName), juce::File (fileName).getFileExtension());

    // A fileName holding path parts such as ".." could lead out of the folder.
    if (! target.isAChildOf (folder))
        return {};

    // The temporary file lies beside the target, so the last step is a rename within one folder.
    // Its destructor deletes it on the failing returns. moveFileTo replaces an existing file,
    // hence the further look at the target just before it.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

    if (! source.copyFileTo (temp.getFile()))
        return {};

    // Taken between the scan and the rename: leave the other file alone.
    if (target.exists() || ! temp.getFile().moveFileTo (target))
        return {};

    return target;
}

juce::File copySlotInto (const juce::File& slotFile, const juce::File& folder)
{
    if (! slotFile.existsAsFile())
        return {};

    auto base = legalFileBaseName (SysexReader (slotFile).getPresetName());

    if (base.isEmpty())
        base = "Untitled";

    return copyIntoFolder (slotFile, folder, base + slotFile.getFileExtension());
}

juce::File moveIntoFolder (const juce::File& source, const juce::File& folder)
{
    if (! source.existsAsFile() || ! folder.isDirectory())
        return {};

    // Without this, the file would find its own name taken and be renamed to a copy of itself.
    if (source.getParentDirectory() == folder)
        return source;

    const auto target = freeCopyName (folder.getChildFile (source.getFileName()), source.getFileExtension());

    // Checked again because moveFileTo would delete a file that had appeared at the target since
    // the name was chosen.
    if (target.exists() || ! source.moveFileTo (target))
        return {};

    return target;
}

bool moveToTrash (const juce::File& file)
{
    // A file already gone counts as success, so a repeated call does no harm.
    if (! file.exists())
        return true;

    return file.moveToTrash() && ! file.exists();
}
} // namespace dizoda::library
