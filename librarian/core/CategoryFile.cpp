/*
 * Reads and writes the XML list of category names, in which a category is found by its position
 * and its numbered tag. The readers and rename() go through read(), which gives either entries or
 * an error; the name readers other than readNames fall back to built-in names. rename() changes a
 * readable file, while renameReplacingUnreadable() moves the old file aside and starts from the
 * defaults. The problems already told are shared by all callers under a lock.
 */
#include "CategoryFile.h"

#include "DataFolder.h"
#include "OutsideInput.h"

#include <BinaryData.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace dizoda::categories
{
const juce::StringArray& builtInNames()
{
    // Built once, on first use, and handed out by reference; callers that change the list work on
    // a copy.
    static const juce::StringArray names { "MISC", "CLASSIC", "DUO", "DRONE", "NOISE", "BASS", "LEAD", "BRASS",
                                           "WOODWIND", "SOUND FX", "KEYS", "ORGANS", "SYNC", "STRINGS", "PADS", "EVOLVING",
                                           "DISTORTED", "VOX", "ARP", "SEQUENCE", "PERCUSSION", "USER" };
    return names;
}

namespace
{
    std::mutex problemsLock;
    std::map<juce::String, juce::String> problemsTold; // by full path

    // Called after a successful read, so that the same problem is told again if it comes back
    // later.
    void forgetProblem (const juce::File& file)
    {
        const std::lock_guard<std::mutex> l (problemsLock);
        problemsTold.erase (file.getFullPathName());
    }
} // namespace

bool isNewProblem (const juce::File& file, const juce::String& problem)
{
    const std::lock_guard<std::mutex> l (problemsLock);
    // Only the last problem of each file is kept: A, B, A is told three times, A, A once. The
    // lookup adds an empty entry for a new file, so an empty problem text is not new for it.
    auto& told = problemsTold[file.getFullPathName()];

    if (told == problem)
        return false;

    told = problem;
    return true;
}

juce::String describeUnreadable (const juce::File& file, const juce::String& problem)
{
    return "The category file \"" + file.getFullPathName() + "\" could not be read (" + problem
           + ").\nIt was left as it is and the default categories are shown. Renaming a category keeps the file under"
             " another name beside it and writes the default categories with the new name.";
}

Document read (const juce::File& file)
{
    Document doc;

    if (! file.existsAsFile())
    {
        doc.error = "Category file: " + file.getFullPathName() + " does not exist.";
        return doc;
    }

    auto parsed = dizoda::outside::xmlFile (file, dizoda::outside::Kind::categoryFile);

    // A result without a document counts as unreadable too, with a general sentence when the
    // parser gave none.
    if (! parsed.ok() || parsed.xml == nullptr)
    {
        doc.error = parsed.error.isNotEmpty() ? parsed.error : juce::String ("Category file: not readable.");
        return doc;
    }

    if (! parsed.xml->hasTagName ("CATEGORY"))
    {
        doc.error = "Category file: the document is not a category list.";
        return doc;
    }

    for (auto* child : parsed.xml->getChildIterator())
    {
        // Text between the tags is skipped, so an entry's index counts tags only; rename relies on
        // that.
        if (! child->isTextElement())
        {
            Entry e;
            e.tag = child->getTagName();

            // Every attribute is kept, not just the name, so rename can write the others back.
            for (int i = 0; i < child->getNumAttributes(); ++i)
                e.attributes.set (child->getAttributeName (i), child->getAttributeValue (i));

            doc.entries.add (e);
        }
    }

    forgetProblem (file);
    return doc;
}

juce::StringArray readNames (const juce::File& file)
{
    juce::StringArray names;

    // An unreadable file has no entries here, so the caller gets an empty list and no reason.
    for (const auto& e : read (file).entries)
        names.add (e.name());

    return names;
}

juce::StringArray namesInUse (const juce::File& file)
{
    auto names = builtInNames();
    const auto fromFile = readNames (file);

    // Names are replaced by position and the list keeps its 22 places. A file with 5 names leaves
    // 17 built-in ones; from a file with 32, the last 10 are not used.
    for (int i = 0; i < names.size() && i < fromFile.size(); ++i)
        names.set (i, fromFile[i]);

    return names;
}

juce::StringArray namesOrDefaults (const juce::File& file, juce::String& notice)
{
    notice = {};
    const auto document = read (file);

    // A readable file's names are returned as they are, without padding; a list without entries
    // gives an empty array.
    if (document.ok())
    {
        juce::StringArray names;

        for (const auto& entry : document.entries)
            names.add (entry.name());

        return names;
    }

    // A missing file gives the defaults without a notice. isNewProblem also records the problem,
    // so it is asked only once the file is known to exist.
    if (file.exists() && isNewProblem (file, document.error))
        notice = describeUnreadable (file, document.error);

    return defaultNames();
}

namespace
{
    // What XML 1.0 can carry in an attribute value: no control character but tab, line feed and carriage return
    // (which are written as character references so they read back unchanged), and not U+FFFE or U+FFFF.
    bool isXmlCharacter (juce::juce_wchar c)
    {
        if (c < 0x20)
            return c == 0x09 || c == 0x0a || c == 0x0d;

        return c != 0xfffe && c != 0xffff && c <= 0x10ffff;
    }

    // Appends the value's UTF-8, escaped for a double-quoted attribute; characters XML cannot carry are left out.
    void writeEscaped (juce::MemoryOutputStream& out, const juce::String& value)
    {
        // `run` marks the first byte not yet written. It and the character pointer walk the same
        // UTF-8 buffer, which is what lets their addresses be subtracted.
        const auto* start = value.toRawUTF8();
        const auto* run = start;
        auto flushRun = [&] (const char* end)
        {
            if (end > run)
                out.write (run, (size_t) (end - run));
        };

        for (auto p = value.getCharPointer(); ! p.isEmpty();)
        {
            const auto* here = p.getAddress();
            const auto c = p.getAndAdvance();
            const char* replacement = nullptr;
            // Declared outside the switch because `replacement` may point to it until it is
            // written below.
            char reference[16] = {};

            switch (c)
            {
                case '&': replacement = "&amp;"; break;
                case '"': replacement = "&quot;"; break;
                case '<': replacement = "&lt;"; break;
                case '>': replacement = "&gt;"; break;
                default:
                    // An empty replacement is not null, so the character is skipped and nothing
                    // takes its place.
                    if (! isXmlCharacter (c))
                        replacement = "";
                    else if (c < 0x20)
                    {
                        // A tab becomes "&#9;"; written plainly, an XML parser may turn it into a
                        // space.
                        std::snprintf (reference, sizeof (reference), "&#%d;", (int) c);
                        replacement = reference;
                    }
                    break;
            }

            if (replacement != nullptr)
            {
                // For "a&b" this writes "a", then "&amp;", and starts the next run at "b".
                flushRun (here);
                out << replacement;
                run = p.getAddress();
            }
        }

        flushRun (start + std::strlen (start));
    }

    bool isWritableTag (const juce::String& tag)
    {
        // A digit may come first, as the default tags are plain numbers.
        return tag.isNotEmpty() && tag.containsOnly ("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-.:");
    }
} // namespace

namespace
{
    // The file's bytes, built in one growing buffer so that a long name or many entries cost linear time.
    juce::MemoryBlock toBytes (const juce::Array<Entry>& entries)
    {
        juce::MemoryOutputStream out;
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<CATEGORY>\n";

        for (const auto& e : entries)
        {
            out << "  <" << e.tag;
            const auto& keys = e.attributes.getAllKeys();
            const auto& values = e.attributes.getAllValues();

            for (int i = 0; i < keys.size(); ++i)
            {
                out << ' ' << keys[i] << "=\"";
                writeEscaped (out, values[i]);
                out << '"';
            }

            out << "/>\n";
        }

        out << "</CATEGORY>\n";
        return out.getMemoryBlock();
    }
} // namespace

juce::String toText (const juce::Array<Entry>& entries)
{
    const auto bytes = toBytes (entries);
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
}

bool write (const juce::File& file, const juce::Array<Entry>& entries)
{
    // All tags are checked before anything is written, so one bad tag leaves the file untouched.
    for (const auto& e : entries)
        if (! isWritableTag (e.tag))
            return false;

    const auto bytes = toBytes (entries);
    return dizoda::createFileAndFillFromMemory (file, bytes.getData(), bytes.getSize());
}

namespace
{
    // The value's UTF-8 without the characters `keep` refuses, copied run by run (appending to a juce::String
    // one character at a time measures the whole string each time).
    template <typename Keep>
    juce::String filtered (const juce::String& value, Keep keep)
    {
        juce::MemoryOutputStream out (value.getNumBytesAsUTF8() + 1);
        const auto* run = value.toRawUTF8();

        for (auto p = value.getCharPointer(); ! p.isEmpty();)
        {
            const auto* here = p.getAddress();

            // getAndAdvance moves past the character, so `here` is its first byte and p the one
            // after it. A refused character ends the run before it and the next run begins behind
            // it.
            if (! keep (p.getAndAdvance()))
            {
                out.write (run, (size_t) (here - run));
                run = p.getAddress();
            }
        }

        out.write (run, std::strlen (run));
        return juce::String::fromUTF8 (static_cast<const char*> (out.getData()), (int) out.getDataSize());
    }
} // namespace

juce::String storableText (const juce::String& value)
{
    return filtered (value, [] (juce::juce_wchar c) { return isXmlCharacter (c); });
}

juce::String cleanName (const juce::String& name)
{
    // Stricter than storableText: tab and line breaks go as well, and so do 7F to 9F. "Bass", a
    // tab and "Lead" become "BassLead".
    return filtered (name, [] (juce::juce_wchar c) { return c >= 0x20 && ! (c >= 0x7f && c < 0xa0) && c != 0xfffe && c != 0xffff; });
}

juce::Array<Entry> defaultEntries()
{
    juce::Array<Entry> entries;
    // Tags count from 1, so the entry at index 0 has tag "1", the pairing that rename checks.
    int tag = 1;

    for (const auto& name : defaultNames())
    {
        Entry e;
        e.tag = juce::String (tag++);
        e.attributes.set ("Name", name);
        entries.add (e);
    }

    return entries;
}

juce::StringArray defaultNames()
{
    auto names = builtInNames();

    // The 22 built-in names are followed by ten times "MISC", which makes 32.
    for (int i = names.size(); i < 32; ++i)
        names.add ("MISC");

    return names;
}

bool renameReplacingUnreadable (const juce::File& file, int tag, const juce::String& newName, juce::File& keptAs)
{
    keptAs = juce::File();
    auto entries = defaultEntries();

    // Tags 1 to 32 are accepted; any other is refused before the disk is touched.
    if (! juce::isPositiveAndBelow (tag - 1, entries.size()))
        return false;

    entries.getReference (tag - 1).attributes.set ("Name", cleanName (newName));

    // exists() follows links, so a link whose target is gone is caught by the second test.
    if (file.exists() || file.isSymbolicLink())
    {
        if (file.isDirectory())
            return false;

        // This must come before the write, which would otherwise take the place of the old
        // contents. If the file cannot be moved, nothing is written.
        keptAs = dizoda::moveAsideUnderFreeName (file, ".unreadable");

        if (keptAs == juce::File())
            return false;
    }

    if (write (file, entries))
        return true;

    // Nothing new could be written: the old file goes back where it was.
    if (keptAs != juce::File() && ! file.exists())
        keptAs.moveFileTo (file);

    // keptAs names a file only on success, so a caller does not point the user to one that was
    // moved back.
    keptAs = juce::File();
    return false;
}

bool rename (const juce::File& file, int tag, const juce::String& newName)
{
    auto doc = read (file);

    if (! doc.ok() || ! juce::isPositiveAndBelow (tag - 1, doc.entries.size()))
        return false;

    auto& entry = doc.entries.getReference (tag - 1);

    // Position and tag must agree: tag 3 has to be the third entry and be named "3". A reordered
    // list is refused rather than having the wrong category renamed.
    if (entry.tag != juce::String (tag))
        return false;

    entry.attributes.set ("Name", cleanName (newName));
    return write (file, doc.entries);
}
} // namespace dizoda::categories
