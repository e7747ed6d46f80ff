/*
 * Turns a sequence record with its settings into XML bytes and back. Going out, save has write
 * build the whole document in memory, then puts it in place through a temporary file. Coming in,
 * load and parse both end in read, which limits the numbers and fills a local Content; applyTo is
 * a separate call that copies the steps and the step range into a record. The ratchet count and
 * modulation settings stay in Content, so a caller that needs them has to take them from there.
 */
#include "SequenceFile.h"

#include "OutsideInput.h"

#include <cstdio>
#include <cstring>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <sys/stat.h>
#endif

namespace dizoda
{
bool SequenceSettings::operator== (const SequenceSettings& o) const noexcept
{
    return ratchetCount == o.ratchetCount && firstStep == o.firstStep && lastStep == o.lastStep
           && modDestination == o.modDestination && modAmount == o.modAmount && modOnly == o.modOnly;
}

namespace
{
constexpr const char* newLine = "\r\n";
constexpr int lineWrapLength = 60;

//==============================================================================
// Writing: the layout of the editor's XML writer, produced here so that element names beginning with a digit
// (which stored files use for their steps) need no special permission.
void writeEscaped (juce::MemoryOutputStream& out, const juce::String& text)
{
    static constexpr const char* plain = " .,;:-()_+=?!$#@[]/|*%~{}'\\";

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (juce::uint32) p.getAndAdvance();

        // The range test comes first, so the narrowing to char loses nothing. An apostrophe may
        // pass as it is because writeElement puts values in double quotes. Line breaks and
        // non-ASCII characters reach the last branch: é becomes &#233;.
        if (c < 128 && (juce::CharacterFunctions::isLetterOrDigit ((char) c) || std::strchr (plain, (int) c) != nullptr))
            out.writeByte ((char) c);
        else if (c == '&')
            out << "&amp;";
        else if (c == '"')
            out << "&quot;";
        else if (c == '>')
            out << "&gt;";
        else if (c == '<')
            out << "&lt;";
        else
            out << "&#" << juce::String ((int) c) << ";";
    }
}

using Attributes = std::vector<std::pair<const char*, juce::String>>;

void writeElement (juce::MemoryOutputStream& out, int indent, const juce::String& name, const Attributes& attributes, bool closeNow)
{
    out.writeRepeatedByte (' ', (size_t) indent);
    out << "<" << name;
    // Counts the "<" and the name; the blank that starts each attribute supplies the last column.
    // Step "10" at indent 2 gives 5 blanks, so a wrapped attribute's name follows 6 characters,
    // like the first one's.
    const auto attributeIndent = (size_t) (indent + name.length() + 1);
    int lineLength = 0;

    for (const auto& [attributeName, value] : attributes)
    {
        // Tested before an attribute is written, so a line may run past the limit. In a step with
        // note 60, note2 60, vel 100 and single-digit values after them, the attributes up to tie
        // take 56 characters, SkipBit still fits the test and makes 68, and RatchetBit wraps.
        if (lineLength > lineWrapLength)
        {
            out << newLine;
            out.writeRepeatedByte (' ', attributeIndent);
            lineLength = 0;
        }

        const auto start = out.getPosition();
        out << " " << attributeName << "=\"";
        writeEscaped (out, value);
        out << "\"";
        lineLength += (int) (out.getPosition() - start);
    }

    out << (closeNow ? "/>" : ">");
}

juce::String flag (bool on)
{
    return on ? "1" : "0";
}

//==============================================================================
// Reading.
// A whole number from the start of the text (blanks first allowed), 0 when there is none; very long numbers
// saturate instead of overflowing.
juce::int64 readWholeNumber (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    juce::int64 value = 0;
    while (*p >= '0' && *p <= '9')
    {
        // Capping at every digit keeps value at 10^12 or less, so the next multiplication stays
        // near 10^13, well inside 64 bits.
        value = juce::jmin ((juce::int64) 1000000000000LL, value * 10 + (*p - '0'));
        ++p;
    }

    return negative ? -value : value;
}

int readNumber (const juce::XmlElement& element, const char* name, int minimum, int maximum)
{
    // The limits are applied in 64 bits before narrowing, so 5000000000 ends at the maximum
    // instead of wrapping. An absent attribute reads as empty text, then 0, then is raised to the
    // minimum: a missing firstStep becomes 1.
    return (int) juce::jlimit ((juce::int64) minimum, (juce::int64) maximum, readWholeNumber (element.getStringAttribute (name)));
}

bool readFlag (const juce::XmlElement& element, const char* name)
{
    // Any nonzero number counts as on, but a word such as "true" has no digits and reads as off.
    return readWholeNumber (element.getStringAttribute (name)) != 0;
}
} // namespace

//==============================================================================
juce::MemoryBlock SequenceFile::write (const SysexReader::CArpeg& sequence, const SequenceSettings& settings,
                                       const juce::String& version)
{
    juce::MemoryOutputStream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << newLine << newLine;

    writeElement (out, 0, rootName,
                  { { "version", version },
                    { "p_Ratchet_Count", juce::String (settings.ratchetCount) },
                    { "firstStep", juce::String (settings.firstStep) },
                    { "lastStep", juce::String (settings.lastStep) },
                    { "p_Seq_Mod_Dest", settings.modDestination },
                    { "p_Seq_Mod_Amt", juce::String (settings.modAmount) },
                    { "p_Seq_ModOnly", flag (settings.modOnly) } },
                  false);

    for (int s = 0; s < SysexReader::numSteps; ++s)
    {
        const auto& step = sequence.steps[s];
        out << newLine;
        // Only bit 0 of rest and tie is written: 3 gives "1", 2 gives "0". Skip and ratchet are
        // asked from the record by step index, while Content holds them in each step's own fields.
        writeElement (out, 2, juce::String (s),
                      { { "note", juce::String (step.note) },
                        { "note2", juce::String (step.note2) },
                        { "vel", juce::String (step.vel) },
                        { "mod", juce::String (step.mod) },
                        { "rest", flag ((step.rest & 1) != 0) },
                        { "tie", flag ((step.tie & 1) != 0) },
                        { "SkipBit", flag (sequence.GetSkipBit ((unsigned short) s)) },
                        { "RatchetBit", flag (sequence.GetRatchetBit ((unsigned short) s)) } },
                      true);
    }

    // Closes the root that closeNow = false left open. Each step writes its line break first, so
    // the one here ends the last step's line.
    out << newLine << "</" << rootName << ">" << newLine;
    return out.getMemoryBlock();
}

bool SequenceFile::save (const juce::File& file, const SysexReader::CArpeg& sequence, const SequenceSettings& settings,
                         const juce::String& version, juce::String& error)
{
    if (file.isDirectory())
    {
        error = file.getFullPathName() + " is a folder.";
        return false;
    }

    if (! file.getParentDirectory().isDirectory())
    {
        error = "The folder " + file.getParentDirectory().getFullPathName() + " does not exist.";
        return false;
    }

    const auto bytes = write (sequence, settings, version);

    // The old file is replaced only once the new one is complete on disk, by a rename within the folder.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    {
        // The stream lives only in this block, so the file is closed before the rename. On an
        // early return the TemporaryFile destructor then deletes the partial file.
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
        {
            error = "The folder " + file.getParentDirectory().getFullPathName() + " cannot be written to: " + out.getStatus().getErrorMessage();
            return false;
        }

        const auto written = out.write (bytes.getData(), bytes.getSize());
        out.flush();

        // The stream buffers its data, so a full disk may show only at the flush; the status is
        // therefore checked after it as well as the result of write.
        if (! written || out.getStatus().failed())
        {
            error = "Writing " + file.getFullPathName() + " failed: " + out.getStatus().getErrorMessage();
            return false;
        }
    }

    if (std::rename (temporary.getFile().getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
    {
        error = file.getFullPathName() + " could not be replaced.";
        return false;
    }

    return true;
}

bool SequenceFile::load (const juce::File& file, Content& content, juce::String& error)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // Only a plain file: opening a pipe could wait for ever for a writer.
    struct stat info;
    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
    {
        error = "Sequence file: not a plain file (" + file.getFullPathName() + ").";
        return false;
    }
#endif

    return read (outside::xmlFile (file, outside::Kind::sequenceFile), content, error);
}

bool SequenceFile::parse (const juce::MemoryBlock& bytes, Content& content, juce::String& error)
{
    return read (outside::xml (bytes, outside::Kind::sequenceFile), content, error);
}

bool SequenceFile::read (const outside::XmlResult& document, Content& content, juce::String& error)
{
    if (! document.ok())
    {
        error = document.error;
        return false;
    }

    const auto& root = document.xml;
    Content loaded;
    auto& settings = loaded.settings;
    settings.ratchetCount = readNumber (*root, "p_Ratchet_Count", 0, 7);
    settings.firstStep = readNumber (*root, "firstStep", 1, SysexReader::numSteps);
    settings.lastStep = readNumber (*root, "lastStep", 1, SysexReader::numSteps);
    // Lowers the first step rather than raising the last: 20 and 8 become 8 and 8.
    settings.firstStep = juce::jmin (settings.firstStep, settings.lastStep);
    settings.modDestination = root->getStringAttribute ("p_Seq_Mod_Dest");
    settings.modAmount = readNumber (*root, "p_Seq_Mod_Amt", 0, 16383);

    const auto modOnlyText = root->getStringAttribute ("p_Seq_ModOnly").trim();
    // Unlike readFlag, this also takes the words "true" and "yes" in any case; the trim above lets
    // them match with blanks around them.
    settings.modOnly = readWholeNumber (modOnlyText) != 0 || modOnlyText.equalsIgnoreCase ("true")
                       || modOnlyText.equalsIgnoreCase ("yes");

    int s = 0;
    for (auto* element : root->getChildIterator())
    {
        if (s >= SysexReader::numSteps)
            break;
        if (element->isTextElement())
            continue;

        // The index advances only for real elements, so text between them takes no step, and
        // elements after the 64th are ignored by the check above. With fewer elements, the
        // remaining steps keep their initial values from Content.
        auto& step = loaded.steps[(size_t) s++];
        step.note = (juce::uint16) readNumber (*element, "note", 0, 127);
        step.note2 = (juce::uint16) readNumber (*element, "note2", 0, 127);
        step.vel = (juce::uint16) readNumber (*element, "vel", 0, 127);
        step.mod = (juce::uint16) readNumber (*element, "mod", 0, 255);
        step.rest = readFlag (*element, "rest") ? 1 : 0;
        step.tie = readFlag (*element, "tie") ? 1 : 0;
        step.skip = readFlag (*element, "SkipBit") ? 1 : 0;
        step.ratchet = readFlag (*element, "RatchetBit") ? 1 : 0;
    }

    content = loaded;
    return true;
}

void SequenceFile::applyTo (const Content& content, SysexReader::CArpeg& sequence)
{
    for (int s = 0; s < SysexReader::numSteps; ++s)
    {
        const auto& from = content.steps[(size_t) s];
        auto& step = sequence.steps[s];
        step.note = from.note;
        step.note2 = from.note2;
        step.vel = from.vel;
        step.mod = from.mod;
        step.rest = from.rest;
        step.tie = from.tie;
        sequence.SetSkipBit ((unsigned short) s, from.skip != 0);
        sequence.SetRatchetBit ((unsigned short) s, from.ratchet != 0);
    }

    // Settings count steps from 1 and the record from 0, so 1..64 becomes 0..63. Content filled by
    // hand must keep to at least 1, since a 0 would turn into 65535 in the cast.
    sequence.firstStep = (juce::uint16) (content.settings.firstStep - 1);
    sequence.lastStep = (juce::uint16) (content.settings.lastStep - 1);
}
} // namespace dizoda
