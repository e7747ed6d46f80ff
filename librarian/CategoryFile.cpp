/*
 * Reads the category file into an ordered list of tagged entries and writes such a list back as
 * text. A file that fails to read yields a Document with an error and no entries, from which
 * readNames() makes an empty list and namesInUse() the built-in names. rename() is a whole cycle
 * of reading, checking, changing one attribute and writing, and it stops before the write if a
 * check fails.
 */
#include "CategoryFile.h"

#include "DataFolder.h"
#include "outside/OutsideInput.h"

namespace dizoda::categories
{
const juce::StringArray& builtInNames()
{
    static const juce::StringArray names { "MISC", "CLASSIC", "DUO", "DRONE", "NOISE", "BASS", "LEAD", "BRASS",
                                           "WOODWIND", "SOUND FX", "KEYS", "ORGANS", "SYNC", "STRINGS", "PADS", "EVOLVING",
                                           "DISTORTED", "VOX", "ARP", "SEQUENCE", "PERCUSSION", "USER" };
    return names;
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

    if (! parsed.ok() || parsed.xml == nullptr)
    {
        // Some text must be set here, since ok() only looks at whether the error is empty.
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
        if (! child->isTextElement())
        {
            Entry e;
            e.tag = child->getTagName();

            // Attributes other than "Name" are kept as well, so that a rewrite does not lose them.
            for (int i = 0; i < child->getNumAttributes(); ++i)
                e.attributes.set (child->getAttributeName (i), child->getAttributeValue (i));

            doc.entries.add (e);
        }
    }

    return doc;
}

juce::StringArray readNames (const juce::File& file)
{
    juce::StringArray names;

    for (const auto& e : read (file).entries)
        names.add (e.name());

    return names;
}

juce::StringArray namesInUse (const juce::File& file)
{
    auto names = builtInNames();
    const auto fromFile = readNames (file);

    // Names are matched by position: a file with 3 entries replaces the first 3 names and leaves
    // the other 19, and entries past the 22nd are ignored.
    for (int i = 0; i < names.size() && i < fromFile.size(); ++i)
        names.set (i, fromFile[i]);

    return names;
}

namespace
{
    juce::String escape (const juce::String& value)
    {
        juce::String out;

        for (auto p = value.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            switch (c)
            {
                case '&': out << "&amp;"; break;
                case '"': out << "&quot;"; break;
                case '<': out << "&lt;"; break;
                case '>': out << "&gt;"; break;
                default:
                    // Control characters become numeric references: a raw line break in an
                    // attribute would be read back as a blank.
                    if (c < 32)
                        out << "&#" << (int) c << ';';
                    else
                        out << juce::String::charToString (c);
                    break;
            }
        }

        return out;
    }

    bool isWritableTag (const juce::String& tag)
    {
        // Tags are written without escaping, so only plain name characters pass. A leading digit
        // is allowed, as the file's own tags need it.
        return tag.isNotEmpty() && tag.containsOnly ("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-.:");
    }
} // namespace

juce::String toText (const juce::Array<Entry>& entries)
{
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<CATEGORY>\n");

    for (const auto& e : entries)
    {
        text << "  <" << e.tag;

        for (int i = 0; i < e.attributes.size(); ++i)
            text << ' ' << e.attributes.getAllKeys()[i] << "=\"" << escape (e.attributes.getAllValues()[i]) << '"';

        text << "/>\n";
    }

    return text << "</CATEGORY>\n";
}

bool write (const juce::File& file, const juce::Array<Entry>& entries)
{
    // All tags are checked before the file is touched, so one bad tag leaves it as it was.
    for (const auto& e : entries)
        if (! isWritableTag (e.tag))
            return false;

    const auto text = toText (entries);
    const auto utf8 = text.toUTF8();
    // sizeInBytes() counts the terminating zero, which does not belong in the file.
    return dizoda::createFileAndFillFromMemory (file, utf8.getAddress(), utf8.sizeInBytes() - 1);
}

bool rename (const juce::File& file, int tag, const juce::String& newName)
{
    auto doc = read (file);

    // Tags count from 1: tag 5 is entry 4, and tag 0, which an empty tag text turns into, is
    // refused.
    if (! doc.ok() || ! juce::isPositiveAndBelow (tag - 1, doc.entries.size()))
        return false;

    auto& entry = doc.entries.getReference (tag - 1);

    // The position alone is not enough: if the third child is tagged "7", renaming tag 3 fails and
    // the file stays unchanged.
    if (entry.tag != juce::String (tag))
        return false;

    entry.attributes.set ("Name", newName);
    return write (file, doc.entries);
}
} // namespace dizoda::categories
