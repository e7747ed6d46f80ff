#include "OutsideInput.h"

#include <cstring>

namespace dizoda::outside
{
namespace
{
    constexpr std::size_t KiB = 1024, MiB = 1024 * 1024;

    juce::String refusal (Kind kind, const juce::String& problem)
    {
        return juce::String (limitsFor (kind).what) + ": " + problem + ".";
    }

    juce::String tooLarge (Kind kind, juce::uint64 size)
    {
        return refusal (kind, "larger than " + juce::String ((juce::uint64) limitsFor (kind).maxBytes) + " bytes ("
                                  + juce::String (size) + " bytes)");
    }

    bool startsWith (const char* p, const char* end, const char* literal) noexcept
    {
        const auto n = std::strlen (literal);
        return (std::size_t) (end - p) >= n && std::memcmp (p, literal, n) == 0;
    }

    const char* find (const char* from, const char* end, const char* literal) noexcept
    {
        const auto n = std::strlen (literal);
        for (auto* p = from; (std::size_t) (end - p) >= n; ++p)
            if (std::memcmp (p, literal, n) == 0)
                return p;
        return nullptr;
    }

    // The one DOCTYPE a property list carries by its format. It is accepted in a property list only, and blanked out
    // before JUCE's parser sees the document (it declares nothing the parser needs).
    constexpr const char* propertyListDoctype =
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">";

    bool isXmlSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    void dropByteOrderMark (const char*& data, std::size_t& size) noexcept
    {
        if (size >= 3 && std::memcmp (data, "\xef\xbb\xbf", 3) == 0)
        {
            data += 3;
            size -= 3;
        }
    }

    // Reads at most `cap` + 1 bytes so that a longer stream is seen as too long without reading it all.
    bool readCapped (juce::InputStream& stream, std::size_t cap, juce::MemoryBlock& into)
    {
        into.reset();
        juce::MemoryOutputStream out (into, false);
        char buffer[16384];
        std::size_t total = 0;
        for (;;)
        {
            const auto wanted = (int) juce::jmin ((std::size_t) sizeof (buffer), cap + 1 - total);
            if (wanted <= 0)
                break;
            const auto got = stream.read (buffer, wanted);
            if (got <= 0)
                break;
            out.write (buffer, (std::size_t) got);
            total += (std::size_t) got;
        }
        out.flush();
        into.setSize (total);
        return total <= cap;
    }

    juce::uint16 le16 (const juce::uint8* p) noexcept { return (juce::uint16) (p[0] | (p[1] << 8)); }
    juce::uint32 le32 (const juce::uint8* p) noexcept
    {
        return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24);
    }

    // The central directory's place and entry count, looked for exactly as juce::ZipFile looks for it.
    juce::int64 findCentralDirectory (juce::InputStream& source, int& numEntries)
    {
        juce::BufferedInputStream in (source, 8192);
        const auto total = in.getTotalLength();
        auto pos = total;
        const auto lowest = juce::jmax ((juce::int64) 0, pos - 1048576);
        juce::uint8 buffer[32] = {};

        while (pos > lowest)
        {
            pos = juce::jmax ((juce::int64) 0, pos - 22);
            std::memcpy (buffer + 22, buffer, 4);
            if (! in.setPosition (pos) || in.read (buffer, 22) != 22)
                return 0;

            for (int i = 0; i < 22; ++i)
            {
                if (le32 (buffer + i) == 0x06054b50)
                {
                    juce::uint8 record[22] = {};
                    in.setPosition (pos + i);
                    in.read (record, 22);
                    numEntries = le16 (record + 10);
                    auto offset = (juce::int64) le32 (record + 16);
                    if (offset >= 4)
                    {
                        juce::uint8 sig[4] = {};
                        in.setPosition (offset);
                        if (in.read (sig, 4) != 4 || le32 (sig) != 0x02014b50)
                        {
                            in.setPosition (offset - 4);
                            if (in.read (sig, 4) == 4 && le32 (sig) == 0x02014b50)
                                offset -= 4;
                        }
                    }
                    return offset;
                }
            }
        }
        return 0;
    }
} // namespace

Limits limitsFor (Kind kind) noexcept
{
    switch (kind)
    {
        case Kind::pipeText:         return { 64 * KiB, 0, "Pipe message" };
        case Kind::archiveEntryName: return { 1 * KiB, 0, "Firmware archive entry name" };
        case Kind::archiveManifest:  return { 256 * KiB, 0, "Firmware archive manifest" };
        case Kind::firmwareFile:     return { 16 * MiB, 0, "Firmware file" };
        case Kind::stateMachines:    return { 1 * MiB, 32, "State-machine document" };
        case Kind::sequenceFile:     return { 1 * MiB, 16, "Sequence file" };
        case Kind::categoryFile:     return { 1 * MiB, 16, "Category file" };
        case Kind::preferencesFile:  return { 1 * MiB, 16, "Preferences file" };
        case Kind::pluginState:      return { 4 * MiB, 16, "Plug-in state" };
        case Kind::listFile:         return { 16 * MiB, 0, "List file" };
        case Kind::propertyList:     return { 1 * MiB, 32, "Property list" };
        case Kind::presetName:       return { 256, 0, "Preset name" };
    }
    return { 0, 0, "Input" };
}

juce::String decodeWithReplacement (const void* data, std::size_t size)
{
    const auto* p = static_cast<const unsigned char*> (data);
    juce::MemoryOutputStream out (size + 16);
    std::size_t i = 0;
    while (i < size)
    {
        const auto n = utf8SequenceLength (p + i, size - i);
        if (n == 0)
        {
            out.write ("\xef\xbf\xbd", 3);
            ++i;
        }
        else
        {
            out.write (p + i, n);
            i += n;
        }
    }
    return juce::String::fromUTF8 (static_cast<const char*> (out.getData()), (int) out.getDataSize());
}

TextResult text (const void* data, std::size_t size, Kind kind)
{
    TextResult result;
    if (size > limitsFor (kind).maxBytes)
    {
        result.error = tooLarge (kind, size);
        return result;
    }

    auto* bytes = static_cast<const char*> (data);
    if (bytes == nullptr)
        size = 0;
    dropByteOrderMark (bytes, size);

    const auto bad = findInvalidUtf8 (bytes, size);
    if (bad != valid)
    {
        result.error = refusal (kind, "not valid UTF-8 at byte " + juce::String ((juce::uint64) bad));
        return result;
    }

    result.text = juce::String::fromUTF8 (bytes, (int) size);
    return result;
}

TextResult text (const juce::MemoryBlock& bytes, Kind kind) { return text (bytes.getData(), bytes.getSize(), kind); }

TextResult textFile (const juce::File& file, Kind kind)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return { {}, refusal (kind, "cannot be opened (" + file.getFullPathName() + ")") };

    auto read = readStream (stream, kind);
    if (! read.ok())
        return { {}, read.error };
    return text (read.bytes, kind);
}

namespace
{
    struct XmlScan
    {
        juce::String error;
        bool malformed = false;
    };
} // namespace

static XmlScan scanXml (const void* utf8, std::size_t size, Kind kind);

juce::String checkXml (const void* utf8, std::size_t size, Kind kind) { return scanXml (utf8, size, kind).error; }

// Every '&' in [p, end) starts a reference JUCE reads safely: &amp; &lt; &gt; &quot; &apos; or a numeric reference to
// a character UTF-8 can hold. JUCE turns numeric references into characters without checking them, and takes any other
// name for an entity whose text it parses again as markup, reading past that text's end.
static const char* badReference (const char* p, const char* end)
{
    while ((p = static_cast<const char*> (std::memchr (p, '&', (std::size_t) (end - p)))) != nullptr)
    {
        ++p;
        if (p < end && *p == '#')
        {
            ++p;
            const bool hex = p < end && (*p == 'x' || *p == 'X');
            if (hex)
                ++p;
            juce::uint64 value = 0;
            int digits = 0;
            for (; p < end && *p != ';'; ++p, ++digits)
            {
                const auto d = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p);
                if (d < 0 || (! hex && d > 9) || digits >= 8)
                    return "holds a malformed character reference";
                value = value * (hex ? 16u : 10u) + (juce::uint64) d;
            }
            if (p >= end || digits == 0 || value == 0 || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
                return "holds a malformed character reference";
            continue;
        }
        bool known = false;
        for (const char* name : { "amp;", "lt;", "gt;", "quot;", "apos;" })
            if (startsWith (p, end, name))
                known = true;
        if (! known)
            return "holds an entity reference other than &amp; &lt; &gt; &quot; &apos; or a character";
    }
    return nullptr;
}

static XmlScan scanXml (const void* utf8, std::size_t size, Kind kind)
{
    const auto malformed = [kind] (const char* problem) { return XmlScan { refusal (kind, problem), true }; };

    auto* begin = static_cast<const char*> (utf8);
    if (begin == nullptr)
        size = 0;
    dropByteOrderMark (begin, size);
    const auto* end = begin + size;
    const auto maxDepth = limitsFor (kind).maxDepth;

    if (size > 0 && std::memchr (begin, 0, size) != nullptr) // an empty input may come with no buffer at all
        return { refusal (kind, "holds a NUL byte") };

    auto* firstMarkup = begin;
    while (firstMarkup < end && isXmlSpace (*firstMarkup))
        ++firstMarkup;

    int depth = 0;
    bool sawElement = false;
    for (auto* p = firstMarkup; p < end;)
    {
        // Text up to the next markup.
        auto* text = p;
        p = static_cast<const char*> (std::memchr (p, '<', (std::size_t) (end - p)));
        if (auto* problem = badReference (text, p != nullptr ? p : end))
            return { refusal (kind, problem) };
        if (p == nullptr)
            break;

        if (startsWith (p, end, "<!--"))
        {
            auto* close = find (p + 4, end, "-->");
            if (close == nullptr)
                return malformed ("a comment is not closed");
            p = close + 3;
        }
        else if (startsWith (p, end, "<![CDATA["))
        {
            auto* close = find (p + 9, end, "]]>");
            if (close == nullptr)
                return malformed ("a CDATA section is not closed");
            p = close + 3;
        }
        else if (kind == Kind::propertyList && ! sawElement && startsWith (p, end, propertyListDoctype))
        {
            p += std::strlen (propertyListDoctype);
        }
        else if (startsWith (p, end, "<!DOCTYPE"))
        {
            return { refusal (kind, "declares a DOCTYPE, which is not accepted") };
        }
        else if (startsWith (p, end, "<!"))
        {
            return { refusal (kind, "holds a markup declaration, which is not accepted") };
        }
        else if (startsWith (p, end, "<?"))
        {
            const bool isDeclaration = p == firstMarkup && startsWith (p, end, "<?xml")
                                       && p + 5 < end && (isXmlSpace (p[5]) || p[5] == '?');
            if (! isDeclaration)
                return { refusal (kind, "holds a processing instruction, which is not accepted") };
            auto* close = find (p + 5, end, "?>");
            if (close == nullptr)
                return malformed ("the XML declaration is not closed");
            p = close + 2;
        }
        else if (startsWith (p, end, "</"))
        {
            auto* close = static_cast<const char*> (std::memchr (p, '>', (std::size_t) (end - p)));
            if (close == nullptr)
                return malformed ("a closing tag is not closed");
            if (std::memchr (p + 1, '<', (std::size_t) (close - p - 1)) != nullptr)
                return malformed ("a tag holds '<'");
            if (auto* problem = badReference (p, close))
                return { refusal (kind, problem) };
            if (--depth < 0)
                return malformed ("closes an element that is not open");
            p = close + 1;
        }
        else
        {
            // A start tag: '>' inside a quoted attribute value does not end it. A quote opens a value only right
            // after '=' (and the spaces after it), and every '=' is followed by a quoted value, as JUCE's parser reads
            // them; a '<' outside a value is refused. Where this scan and the parser could disagree about what is
            // inside a tag, JUCE could take a processing instruction hidden there for content and never end.
            auto* q = p + 1;
            char quote = 0;
            bool valueExpected = false;
            for (; q < end; ++q)
            {
                if (quote != 0)
                {
                    if (*q == quote)
                        quote = 0;
                }
                else if (valueExpected)
                {
                    if (*q == '"' || *q == '\'')
                    {
                        quote = *q;
                        valueExpected = false;
                    }
                    else if (! isXmlSpace (*q))
                        return malformed ("an attribute value is not quoted");
                }
                else if (*q == '=')
                    valueExpected = true;
                else if (*q == '"' || *q == '\'')
                    return malformed ("a quote stands outside an attribute value");
                else if (*q == '>')
                    break;
                else if (*q == '<')
                    return malformed ("a tag holds '<'");
            }
            if (q >= end)
                return malformed ("a tag is not closed");
            if (auto* problem = badReference (p, q))
                return { refusal (kind, problem) };

            sawElement = true;
            if (q[-1] != '/' && ++depth > maxDepth)
                return { refusal (kind, "nests elements deeper than " + juce::String (maxDepth) + " levels") };
            p = q + 1;
        }
    }

    if (! sawElement)
        return malformed ("holds no XML element");

    return {};
}

XmlResult xml (const juce::String& document, Kind kind)
{
    // A juce::String made by this module or by the program itself is valid UTF-8; its bytes are checked again.
    const auto* bytes = document.toRawUTF8();
    return xml (bytes, document.getNumBytesAsUTF8(), kind);
}

XmlResult xml (const void* data, std::size_t size, Kind kind)
{
    auto decoded = text (data, size, kind);
    if (! decoded.ok())
        return { nullptr, decoded.error };

    auto* bytes = static_cast<const char*> (data);
    if (auto scan = scanXml (bytes, bytes == nullptr ? 0 : size, kind); scan.error.isNotEmpty())
        return { nullptr, scan.error, scan.malformed };

    if (kind == Kind::propertyList)
        decoded.text = decoded.text.replace (propertyListDoctype, juce::String::repeatedString (" ", (int) std::strlen (propertyListDoctype)));

    juce::XmlDocument document (decoded.text);
    auto element = document.getDocumentElement();
    if (element == nullptr)
    {
        auto why = document.getLastParseError();
        return { nullptr, refusal (kind, "not a well-formed XML document" + (why.isEmpty() ? juce::String() : " (" + why + ")")), true };
    }
    return { std::move (element), {} };
}

XmlResult xml (const juce::MemoryBlock& bytes, Kind kind) { return xml (bytes.getData(), bytes.getSize(), kind); }

XmlResult xmlFile (const juce::File& file, Kind kind)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return { nullptr, refusal (kind, "cannot be opened (" + file.getFullPathName() + ")") };

    auto read = readStream (stream, kind);
    if (! read.ok())
        return { nullptr, read.error };
    return xml (read.bytes, kind);
}

BytesResult readStream (juce::InputStream& stream, Kind kind)
{
    BytesResult result;
    const auto cap = limitsFor (kind).maxBytes;
    const auto declared = stream.getTotalLength();
    if (declared > 0 && (juce::uint64) declared > cap)
    {
        result.error = tooLarge (kind, (juce::uint64) declared);
        return result;
    }
    if (! readCapped (stream, cap, result.bytes))
    {
        result.bytes.reset();
        result.error = refusal (kind, "larger than " + juce::String ((juce::uint64) cap) + " bytes");
    }
    return result;
}

juce::String checkZipDirectory (juce::InputStream& archive, Kind contents)
{
    int numEntries = 0;
    const auto directory = findCentralDirectory (archive, numEntries);
    const auto total = archive.getTotalLength();
    if (numEntries == 0 || directory < 0 || directory >= total)
        return {}; // juce::ZipFile finds no entries in it: nothing reaches a String

    // juce::ZipFile reads the whole directory into memory: it lies at the end of the archive, so it is no larger
    // than the archive itself; cap it all the same.
    const auto directorySize = total - directory;
    constexpr juce::int64 maxDirectory = 16 * (juce::int64) MiB;
    if (directorySize > maxDirectory)
        return "Firmware archive: its directory is larger than " + juce::String (maxDirectory) + " bytes.";

    juce::MemoryBlock header;
    archive.setPosition (directory);
    if (archive.readIntoMemoryBlock (header, (ssize_t) directorySize) != (std::size_t) directorySize)
        return {};

    const auto* base = static_cast<const juce::uint8*> (header.getData());
    const auto size = header.getSize();
    const auto nameLimit = limitsFor (Kind::archiveEntryName).maxBytes;
    const auto sizeLimit = limitsFor (contents).maxBytes;
    std::size_t pos = 0;

    for (int i = 0; i < numEntries; ++i)
    {
        if (pos + 46 > size)
            break;
        const auto* entry = base + pos;
        const std::size_t nameLength = le16 (entry + 28);
        if (pos + 46 + nameLength > size)
            break;

        if (nameLength > nameLimit)
            return refusal (Kind::archiveEntryName, "entry " + juce::String (i + 1) + " has a name longer than "
                                                        + juce::String ((juce::uint64) nameLimit) + " bytes");
        const auto bad = findInvalidUtf8 (entry + 46, nameLength);
        if (bad != valid)
            return refusal (Kind::archiveEntryName, "entry " + juce::String (i + 1) + " is not valid UTF-8 at byte "
                                                        + juce::String ((juce::uint64) bad));
        if (std::memchr (entry + 46, 0, nameLength) != nullptr)
            return refusal (Kind::archiveEntryName, "entry " + juce::String (i + 1) + " holds a NUL byte");

        const auto declared = (juce::uint64) le32 (entry + 24);
        if (declared > sizeLimit)
        {
            const auto name = juce::String::fromUTF8 (reinterpret_cast<const char*> (entry + 46), (int) nameLength);
            return refusal (contents, "\"" + name + "\" declares " + juce::String (declared)
                                          + " bytes, more than the limit of " + juce::String ((juce::uint64) sizeLimit));
        }

        pos += 46 + nameLength + le16 (entry + 30) + le16 (entry + 32);
    }
    return {};
}

BytesResult readZipEntry (juce::ZipFile& archive, int index, Kind kind)
{
    BytesResult result;
    const auto* entry = archive.getEntry (index);
    if (entry == nullptr)
    {
        result.error = refusal (kind, "no such entry in the archive");
        return result;
    }

    const auto cap = limitsFor (kind).maxBytes;
    if (entry->uncompressedSize < 0 || (juce::uint64) entry->uncompressedSize > cap)
    {
        result.error = refusal (kind, "\"" + entry->filename + "\" declares " + juce::String (entry->uncompressedSize)
                                          + " bytes, more than the limit of " + juce::String ((juce::uint64) cap));
        return result;
    }

    std::unique_ptr<juce::InputStream> stream (archive.createStreamForEntry (index));
    if (stream == nullptr)
    {
        result.error = refusal (kind, "\"" + entry->filename + "\" cannot be read");
        return result;
    }

    // The inflater stops at the declared size; the cap holds even if it did not.
    if (! readCapped (*stream, cap, result.bytes))
    {
        result.bytes.reset();
        result.error = refusal (kind, "\"" + entry->filename + "\" inflates to more than "
                                          + juce::String ((juce::uint64) cap) + " bytes");
        return result;
    }
    if ((juce::int64) result.bytes.getSize() != entry->uncompressedSize)
    {
        result.bytes.reset();
        result.error = refusal (kind, "\"" + entry->filename + "\" is damaged (" + juce::String (entry->uncompressedSize)
                                          + " bytes declared)");
    }
    return result;
}

TextResult readZipEntryText (juce::ZipFile& archive, int index, Kind kind)
{
    auto read = readZipEntry (archive, index, kind);
    if (! read.ok())
        return { {}, read.error };
    return text (read.bytes, kind);
}
} // namespace dizoda::outside
