/*
 * Finds, decodes, names, copies and moves preset files on disk. A folder is first collected into a
 * sorted list of files, which readPresets then decodes; both steps poll an optional stop flag and
 * return what they have so far. Copies and moves pick a free name first, so an existing file is
 * kept, and they report failure with an empty File.
 */
#include "LibraryFiles.h"

#include "FileSorter.h"
#include "SysexReader.h"
#include "ZelkConverters.h"

namespace dizoda::library
{
bool isListablePreset (const juce::File& file)
{
    // The length test turns away a file called just ".syx", which has the extension but no name.
    return file.getFileExtension().equalsIgnoreCase (".syx") && file.getFileName().length() > 4 && file.getSize() == presetFileSize;
}

juce::Array<juce::File> collectPresetFiles (const juce::File& folder, bool subfolders, const std::atomic<bool>* shouldStop)
{
    juce::Array<juce::File> found;

    if (! folder.isDirectory())
        return found;

    // Each file's name is taken once: sorting thousands of files by the sorter's rule would otherwise make two new
    // name strings for every comparison.
    struct Named
    {
        juce::String name;
        juce::File file;
    };
    std::vector<Named> named;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, subfolders, "*", juce::File::findFiles))
    {
        if (shouldStop != nullptr && shouldStop->load())
            break;

        const auto& file = entry.getFile();
        auto name = file.getFileName();

        // The same rule as isListablePreset, but with the size taken from the directory entry
        // instead of asking the file again.
        if (name.length() > 4 && name.endsWithIgnoreCase (".syx") && entry.getFileSize() == presetFileSize)
            named.push_back ({ std::move (name), file });
    }

    std::sort (named.begin(), named.end(), [] (const Named& a, const Named& b) { return FileSorter::compareNames (a.name, b.name) < 0; });

    found.ensureStorageAllocated ((int) named.size());
    for (auto& n : named)
        found.add (std::move (n.file));
    return found;
}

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
        // loadFileAsData appends to the block, so without this reset the second file would fail
        // the size test.
        bytes.reset();

        // A file that can't be read or decoded is still listed, so the entries match the files in
        // order.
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
    auto legal = juce::File::createLegalFileName (ZelkConverters::createLegalPresetName (name)).trim();

    // A name of dots only would name the folder itself or its parent.
    if (legal.containsOnly ("."))
        return {};

    return legal;
}

juce::File freeCopyName (const juce::File& target, const juce::String& extension)
{
    auto candidate = target;

    // If "Bass.syx" is taken, "Bass copy 1.syx" is tried; if that is taken too, its " copy 1" is
    // cut off and "Bass copy 2.syx" follows.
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

    // A file name holding a path such as "../x.syx" would lead out of the folder, so it is
    // refused.
    if (! target.isAChildOf (folder))
        return {};

    // The temporary file lies beside the target and is deleted when it goes out of scope, so a
    // failed copy leaves no partial preset behind.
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

    // legalFileBaseName returns an empty string when no usable name remains.
    if (base.isEmpty())
        base = "Untitled";

    return copyIntoFolder (slotFile, folder, base + slotFile.getFileExtension());
}

juce::File moveIntoFolder (const juce::File& source, const juce::File& folder)
{
    if (! source.existsAsFile() || ! folder.isDirectory())
        return {};

    // A file already in the folder counts as moved; going on would rename it to a copy of itself.
    if (source.getParentDirectory() == folder)
        return source;

    const auto target = freeCopyName (folder.getChildFile (source.getFileName()), source.getFileExtension());

    // moveFileTo replaces an existing target, hence the second look just before it.
    if (target.exists() || ! source.moveFileTo (target))
        return {};

    return target;
}

bool moveToTrash (const juce::File& file)
{
    // A file that is already gone counts as success.
    if (! file.exists())
        return true;

    return file.moveToTrash() && ! file.exists();
}
} // namespace dizoda::library
