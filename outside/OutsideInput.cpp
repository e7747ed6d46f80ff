/*
 * Turns bytes from memory, files, streams and zip entries into checked text, XML trees or raw
 * blocks, and answers with an error sentence when the input breaks a limit of its Kind. Limits
 * come from one table, and size is tested before content is decoded or parsed. Files go through
 * readStream into text() or xml(), zip entries through readZipEntry. XML takes a further path:
 * names are rewritten for expat, one ExpatReader enforces the limits while parsing, and a tree is
 * built only on request. checkZipDirectory looks at an archive's raw directory on its own, without
 * a juce::ZipFile.
 */
#include "OutsideInput.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

namespace dizoda::outside
{
namespace
{
    constexpr std::size_t KiB = 1024, MiB = 1024 * 1024;

    // Most bytes all entries of one archive may declare together: every entry is inflated (and a firmware part
    // hashed) when an archive is checked, so this bounds the work one archive file can cause.
    constexpr juce::uint64 maxArchiveContents = 32 * MiB;

    // Adds the kind's label in front and the full stop behind, so callers pass a bare phrase:
    // "holds a NUL byte" for a sequence file becomes "Sequence file: holds a NUL byte."
    juce::String refusal (Kind kind, const juce::String& problem)
    {
        return juce::String (limitsFor (kind).what) + ": " + problem + ".";
    }

    juce::String tooLarge (Kind kind, juce::uint64 size)
    {
        return refusal (kind, "larger than " + juce::String ((juce::uint64) limitsFor (kind).maxBytes) + " bytes ("
                                  + juce::String (size) + " bytes)");
    }

    // The length is compared first, so memcmp stays inside the range; the range needs no
    // terminating NUL.
    bool startsWith (const char* p, const char* end, const char* literal) noexcept
    {
        const auto n = std::strlen (literal);
        return (std::size_t) (end - p) >= n && std::memcmp (p, literal, n) == 0;
    }

    // Returns the first match or nullptr. The loop ends as soon as fewer than n bytes remain, so
    // it does not read past end.
    const char* find (const char* from, const char* end, const char* literal) noexcept
    {
        const auto n = std::strlen (literal);
        for (auto* p = from; (std::size_t) (end - p) >= n; ++p)
            if (std::memcmp (p, literal, n) == 0)
                return p;
        return nullptr;
    }

    bool isXmlSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Moves the caller's pointer and size past one leading UTF-8 byte order mark. Byte positions
    // in later error messages therefore count from after the mark.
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
            // The extra byte is what reveals an overlong stream: with a cap of 10 the loop stops
            // after 11 bytes and the function returns false, while exactly 10 bytes pass. Limiting
            // to the buffer size first keeps the cast to int in range.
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
        // The output stream may grow its block ahead of the data. The block has to end up exactly
        // as long as what was read, because readZipEntry compares its size with the declared one.
        into.setSize (total);
        return total <= cap;
    }

    // Zip fields are little-endian and may lie at odd addresses, so le16 and le32 assemble them
    // byte by byte: 50 4B 05 06 gives 0x06054b50 on any host.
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
        // Searches backwards through the last 1 MiB at most, since an archive comment may follow
        // the end record.
        const auto lowest = juce::jmax ((juce::int64) 0, pos - 1048576);
        juce::uint8 buffer[32] = {};

        while (pos > lowest)
        {
            pos = juce::jmax ((juce::int64) 0, pos - 22);
            // Keeps the first four bytes of the block read before, which follow the new 22 bytes
            // in the file. A signature that straddles two blocks is then still found, for example
            // at i = 20 with two bytes on each side.
            std::memcpy (buffer + 22, buffer, 4);
            if (! in.setPosition (pos) || in.read (buffer, 22) != 22)
                return 0;

            for (int i = 0; i < 22; ++i)
            {
                if (le32 (buffer + i) == 0x06054b50)
                {
                    // The end record is 22 bytes long without its comment: the total entry count
                    // is at byte 10 and the directory's offset at byte 16.
                    juce::uint8 record[22] = {};
                    in.setPosition (pos + i);
                    in.read (record, 22);
                    numEntries = le16 (record + 10);
                    auto offset = (juce::int64) le32 (record + 16);
                    if (offset >= 4)
                    {
                        // Accepts a directory that begins four bytes before the recorded offset:
                        // if 1004 is recorded but the entry signature 0x02014b50 stands at 1000,
                        // the result is 1000. If neither place has it, the recorded offset is
                        // returned unchanged.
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
        // numEntries is left untouched when no end record is found, so the caller must set it to 0
        // beforehand and test it.
        return 0;
    }
} // namespace

// The one table of limits. Kinds that are not XML have 0 for both XML limits, so if one is passed
// to the XML reader, its first element is already refused as too deep.
Limits limitsFor (Kind kind) noexcept
{
    switch (kind)
    {
        case Kind::pipeText:         return { 64 * KiB, 0, "Pipe message", 0 };
        case Kind::archiveEntryName: return { 1 * KiB, 0, "Firmware archive entry name", 0 };
        case Kind::archiveManifest:  return { 256 * KiB, 0, "Firmware archive manifest", 0 };
        case Kind::firmwareFile:     return { 16 * MiB, 0, "Firmware file", 0 };
        case Kind::stateMachines:    return { 1 * MiB, 32, "State-machine document", 256 };
        case Kind::sequenceFile:     return { 1 * MiB, 16, "Sequence file", 256 };
        case Kind::categoryFile:     return { 1 * MiB, 16, "Category file", 1024 };
        case Kind::preferencesFile:  return { 1 * MiB, 16, "Preferences file", 1024 };
        case Kind::pluginState:      return { 4 * MiB, 16, "Plug-in state", 64 };
        case Kind::listFile:         return { 16 * MiB, 0, "List file", 0 };
        case Kind::propertyList:     return { 1 * MiB, 32, "Property list", 64 };
        case Kind::presetName:       return { 256, 0, "Preset name", 0 };
    }
    // A kind without a case gets a cap of 0 bytes, which makes any non-empty input too large.
    return { 0, 0, "Input", 0 };
}

// Never fails and applies no size limit of its own. Each byte at which utf8SequenceLength gives 0
// becomes one U+FFFD (EF BF BD) and decoding resumes at the very next byte, so three such bytes in
// a row give three replacement characters and the output can be longer than the input.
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

// Strict counterpart of decodeWithReplacement: one bad sequence refuses the whole input and the
// error names its byte position. The size cap is tested first and includes a byte order mark,
// which is not part of the returned text.
TextResult text (const void* data, std::size_t size, Kind kind)
{
    TextResult result;
    if (size > limitsFor (kind).maxBytes)
    {
        result.error = tooLarge (kind, size);
        return result;
    }

    auto* bytes = static_cast<const char*> (data);
    // A null pointer counts as empty input whatever size came with it, and gives an empty text
    // without an error.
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

    // The cap is applied while reading, so an oversized file is never held in memory whole.
    auto read = readStream (stream, kind);
    if (! read.ok())
        return { {}, read.error };
    return text (read.bytes, kind);
}

namespace
{
    // JUCE writes names that begin with a digit (the category file's tags "1", "2", ..., the CC numbers of the
    // preferences' "CCMAPPING" element, the sequence file's step tags), which strict XML does not allow. Before expat
    // reads a document, every name that begins with a digit, or with this prefix itself, gets the prefix; every name
    // expat reports loses one. Only names are touched: text, values, comments and sections pass unchanged, and a
    // document this pass misreads is seen by expat as it is and refused there.
    constexpr const char namePrefix[] = "_.";
    // sizeof counts the terminating NUL, hence the minus one: the prefix is two characters long.
    constexpr std::size_t namePrefixLength = sizeof (namePrefix) - 1;

    // Names that already start with the prefix get a second one, because nameFrom always strips
    // one: "1" becomes "_.1" and returns as "1", "_.a" becomes "_._.a" and returns as "_.a".
    // Without this, "_.a" would come back as "a".
    bool needsNamePrefix (const char* p, const char* end) noexcept
    {
        return p < end && ((*p >= '0' && *p <= '9') || startsWith (p, end, namePrefix));
    }

    // Quotes and "<" end a name too, so a broken name does not swallow the value or tag behind it.
    bool endsName (char c) noexcept
    {
        return isXmlSpace (c) || c == '>' || c == '/' || c == '=' || c == '<' || c == '"' || c == '\'';
    }

    // Copies the document in one forward pass, inserting prefixes on the way. p is the read
    // position shared by both lambdas below; each leaves it just behind what it copied. Traced: <5
    // 2="x 3"> becomes <_.5 _.2="x 3">, with the 3 inside the value left alone.
    std::string withPrefixedNames (const char* p, const char* end)
    {
        std::string out;
        out.reserve ((std::size_t) (end - p) + 64);

        const auto copyThrough = [&] (const char* close)
        {
            // If the closing mark is missing, the rest of the document is copied as it is, and
            // expat then reports the unfinished construct.
            auto* found = find (p, end, close);
            auto* stop = found != nullptr ? found + std::strlen (close) : end;
            out.append (p, stop);
            p = stop;
        };
        const auto copyName = [&]
        {
            if (needsNamePrefix (p, end))
                out += namePrefix;
            auto* from = p;
            while (p < end && ! endsName (*p))
                ++p;
            out.append (from, p);
        };

        while (p < end)
        {
            auto* open = static_cast<const char*> (std::memchr (p, '<', (std::size_t) (end - p)));
            if (open == nullptr)
            {
                out.append (p, end);
                break;
            }
            out.append (p, open);
            p = open;

            // Comments and CDATA sections must be tested before the plain "<!" case, which stops
            // at the first ">" and would then take the rest of a comment such as <!-- a > <1 -->
            // for markup.
            if (startsWith (p, end, "<!--"))
                copyThrough ("-->");
            else if (startsWith (p, end, "<![CDATA["))
                copyThrough ("]]>");
            else if (startsWith (p, end, "<?"))
                copyThrough ("?>");
            else if (startsWith (p, end, "<!"))
                copyThrough (">");
            else if (startsWith (p, end, "</"))
            {
                // Only the name of an end tag needs care; what follows it is copied by the next
                // round of the outer loop, up to the next "<".
                out += "</";
                p += 2;
                copyName();
            }
            else
            {
                out += '<';
                ++p;
                copyName();

                // An attribute name is recognised by the white space in front of it. The flag is
                // cleared by anything that is not white space, so characters stuck to a value or a
                // sign are copied without a prefix.
                bool afterSpace = false;
                // Stopping at "<" hands the next tag back to the outer loop when this one was
                // never closed.
                while (p < end && *p != '<')
                {
                    const auto c = *p;
                    if (c == '>')
                    {
                        out += c;
                        ++p;
                        break;
                    }
                    if (c == '"' || c == '\'')
                    {
                        // A quoted value is copied in one piece, so that a ">", a space or a digit
                        // inside it is not taken for the end of the tag or the start of a name.
                        auto* close = static_cast<const char*> (std::memchr (p + 1, c, (std::size_t) (end - p - 1)));
                        auto* stop = close != nullptr ? close + 1 : end;
                        out.append (p, stop);
                        p = stop;
                        afterSpace = false;
                    }
                    else if (isXmlSpace (c))
                    {
                        out += c;
                        ++p;
                        afterSpace = true;
                    }
                    else if (afterSpace && c != '/' && c != '=')
                    {
                        // At this point c is none of the characters that end a name, so copyName
                        // moves forward by at least one and the loop cannot stall.
                        afterSpace = false;
                        copyName();
                    }
                    else
                    {
                        out += c;
                        ++p;
                        afterSpace = false;
                    }
                }
            }
        }
        return out;
    }

    // Undoes withPrefixedNames for one name. Names that got no prefix pass unchanged.
    juce::String nameFrom (const XML_Char* name)
    {
        if (std::strncmp (name, namePrefix, namePrefixLength) == 0)
            name += namePrefixLength;
        return juce::String::fromUTF8 (name);
    }

    // The property list's one DOCTYPE, as its parts reach expat's handler.
    constexpr const char* propertyListName = "plist";
    constexpr const char* propertyListPublicId = "-//Apple//DTD PLIST 1.0//EN";
    constexpr const char* propertyListSystemId = "http://www.apple.com/DTDs/PropertyList-1.0.dtd";

    // One expat run over a document: the kind's limits enforced as the events come, the element built from them when
    // asked for. Children are gathered per open element and linked when it closes, so that a long list of siblings
    // costs no more than a short one.
    class ExpatReader
    {
    public:
        ExpatReader (Kind k, bool buildElement) : kind (k), limits (limitsFor (k)), build (buildElement) {}

        // Freeing the parser here covers the early returns in read() as well.
        ~ExpatReader()
        {
            if (parser != nullptr)
                XML_ParserFree (parser);
        }

        // Meant to be called once per reader, since neither the parser nor the gathered state is
        // reset. result.malformed is set only when the input is no XML document at all or not well
        // formed; input refused for a rule or a limit leaves it false.
        XmlResult read (const char* data, std::size_t size)
        {
            XmlResult result;

            if (size > 0 && std::memchr (data, 0, size) != nullptr)
            {
                result.error = refusal (kind, "holds a NUL byte");
                return result;
            }
            // Settled before the document is copied: without a "<" there can be no element.
            if (size == 0 || std::memchr (data, '<', size) == nullptr)
            {
                result.error = refusal (kind, "holds no XML element");
                result.malformed = true;
                return result;
            }

            const auto document = withPrefixedNames (data, data + size);
            // Prefixes make the copy longer than the input, and XML_Parse takes its length as an
            // int, so the copy's size is what has to fit.
            if (document.size() > (std::size_t) std::numeric_limits<int>::max())
            {
                result.error = tooLarge (kind, size);
                return result;
            }

            parser = XML_ParserCreate ("UTF-8"); // whatever the document's declaration says
            if (parser == nullptr)
            {
                result.error = refusal (kind, "could not be read (out of memory)");
                return result;
            }

            // Expat calls plain static functions; self() turns this pointer back into the reader.
            XML_SetUserData (parser, this);
            XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
            XML_SetElementHandler (parser, &ExpatReader::startElement, &ExpatReader::endElement);
            XML_SetCharacterDataHandler (parser, &ExpatReader::characters);
            XML_SetCdataSectionHandler (parser, &ExpatReader::startCdata, &ExpatReader::endCdata);
            XML_SetProcessingInstructionHandler (parser, &ExpatReader::processingInstruction);
            XML_SetStartDoctypeDeclHandler (parser, &ExpatReader::startDoctype);
            XML_SetEntityDeclHandler (parser, &ExpatReader::entityDeclaration);
            XML_SetSkippedEntityHandler (parser, &ExpatReader::skippedEntity);

            // XML_TRUE marks this as the last piece of input, which makes expat report elements
            // still open at the end.
            const auto status = XML_Parse (parser, document.data(), (int) document.size(), XML_TRUE);

            // This must come before the status check. XML_StopParser makes XML_Parse fail too, and
            // a document refused for a limit would otherwise be reported as not well formed.
            if (refused.isNotEmpty())
            {
                result.error = refused;
                return result;
            }
            // The line number also fits the original input, since prefixes add no line breaks.
            if (status != XML_STATUS_OK)
            {
                result.error = refusal (kind, "not a well-formed XML document (line "
                                                  + juce::String ((juce::uint64) XML_GetCurrentLineNumber (parser)) + ": "
                                                  + juce::String (XML_ErrorString (XML_GetErrorCode (parser))) + ")");
                result.malformed = true;
                return result;
            }
            if (build)
            {
                if (root == nullptr)
                {
                    result.error = refusal (kind, "holds no XML element");
                    result.malformed = true;
                    return result;
                }
                result.xml = std::move (root);
            }
            return result;
        }

    private:
        // An element whose end tag has not come yet, with its finished children in document order.
        struct Open
        {
            std::unique_ptr<juce::XmlElement> element;
            std::vector<std::unique_ptr<juce::XmlElement>> children;
        };

        Kind kind;
        Limits limits;
        bool build;
        XML_Parser parser = nullptr;
        juce::String refused; // why the document was refused, when it was not for being malformed
        int depth = 0;
        bool sawElement = false;
        // Element and attribute names share this set and one limit. They are stored as expat
        // reports them, prefix included.
        std::unordered_set<std::string> names;
        // The innermost open element is last. Stays empty when no tree is built.
        std::vector<Open> open;
        std::unique_ptr<juce::XmlElement> root;
        // Kept apart because a blank text run is dropped while a blank CDATA section is kept.
        std::string textRun, cdataRun;
        bool inCdata = false;

        static ExpatReader& self (void* data) { return *static_cast<ExpatReader*> (data); }

        // The first reason wins: expat may still deliver some callbacks after XML_StopParser, and
        // a later refusal must not replace the message. XML_FALSE means the parse cannot be
        // resumed.
        void refuse (const juce::String& problem)
        {
            if (refused.isEmpty())
                refused = refusal (kind, problem);
            XML_StopParser (parser, XML_FALSE);
        }

        // Names are made of ASCII letters, digits and "_-.:" only: every format read here uses no others, and they
        // are the characters JUCE's own parser reads as a name in every locale (the preferences file is read by JUCE
        // again once it passed here, and a name JUCE stopped reading early would make it see the rest differently).
        static bool isPlainName (const XML_Char* name) noexcept
        {
            for (auto* c = name; *c != 0; ++c)
                if (! ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_' || *c == '-'
                       || *c == '.' || *c == ':'))
                    return false;
            return true;
        }

        // Returns false after refusing, and the caller must then return at once.
        bool countName (const XML_Char* name)
        {
            if (! isPlainName (name))
            {
                refuse ("uses a name with characters other than ASCII letters, digits, '_', '-', '.' and ':'");
                return false;
            }
            // Names already seen pass even when the set is full. With a limit of 64, the 64th
            // distinct name is accepted because the set holds 63 before it; the 65th is refused.
            if (names.size() < (std::size_t) limits.maxNames || names.count (name) != 0)
            {
                names.emplace (name);
                return true;
            }
            refuse ("uses more than " + juce::String (limits.maxNames) + " distinct element and attribute names");
            return false;
        }

        // Takes ownership. With no element open, the child is destroyed instead of being linked.
        void addChild (std::unique_ptr<juce::XmlElement> child)
        {
            if (! open.empty())
                open.back().children.push_back (std::move (child));
        }

        // Text as JUCE's own reader keeps it: a run of character data (comments do not break it) becomes a text
        // element unless it is all white space.
        void flushText()
        {
            // Expat may deliver one run in several calls, for example around "&amp;", so pieces
            // are collected and turned into one element only at the next tag or CDATA section:
            // a&amp;b becomes the single text "a&b".
            if (textRun.empty())
                return;
            if (build && textRun.find_first_not_of (" \t\r\n") != std::string::npos)
                addChild (std::unique_ptr<juce::XmlElement> (
                    juce::XmlElement::createTextElement (juce::String::fromUTF8 (textRun.data(), (int) textRun.size()))));
            textRun.clear();
        }

        static void XMLCALL startElement (void* data, const XML_Char* name, const XML_Char** attributes)
        {
            auto& r = self (data);
            // Text before this tag belongs to the parent, so it must be flushed while the parent
            // is still the innermost open element.
            r.flushText();
            r.sawElement = true;

            // The root counts as level 1, so a document may nest exactly maxDepth elements.
            if (++r.depth > r.limits.maxDepth)
                return r.refuse ("nests elements deeper than " + juce::String (r.limits.maxDepth) + " levels");
            if (! r.countName (name))
                return;
            // Attributes come as name, value, name, value, ending with a null pointer. All names
            // are checked before the first juce::Identifier is made from them, so a refused name
            // never becomes one.
            for (auto** a = attributes; *a != nullptr; a += 2)
                if (! r.countName (a[0]))
                    return;

            if (! r.build)
                return;

            auto element = std::make_unique<juce::XmlElement> (nameFrom (name));
            for (auto** a = attributes; *a != nullptr; a += 2)
                element->setAttribute (juce::Identifier (nameFrom (a[0])), juce::String::fromUTF8 (a[1]));
            r.open.push_back ({ std::move (element), {} });
        }

        static void XMLCALL endElement (void* data, const XML_Char*)
        {
            auto& r = self (data);
            // The last text inside the element has to be added before the element is taken off the
            // stack.
            r.flushText();
            --r.depth;

            // The stack can be empty even when building: after startElement refused an element
            // such as <a/> before pushing it, expat may still report its end.
            if (! r.build || r.open.empty())
                return;

            auto closing = std::move (r.open.back());
            r.open.pop_back();
            // Prepending needs no walk along the siblings, and going backwards restores the order:
            // c, then b, then a gives a, b, c. release() hands each child over to its parent,
            // which owns it from then on.
            for (auto child = closing.children.rbegin(); child != closing.children.rend(); ++child)
                closing.element->prependChildElement (child->release());

            // An empty stack means the outermost element has just closed; it becomes the result
            // instead of a child.
            if (r.open.empty())
                r.root = std::move (closing.element);
            else
                r.addChild (std::move (closing.element));
        }

        static void XMLCALL characters (void* data, const XML_Char* s, int length)
        {
            auto& r = self (data);
            (r.inCdata ? r.cdataRun : r.textRun).append (s, (std::size_t) length);
        }

        static void XMLCALL startCdata (void* data)
        {
            auto& r = self (data);
            // Ends the text run in front of the section, so a<![CDATA[b]]>c gives three text
            // elements in the order a, b, c.
            r.flushText();
            r.inCdata = true;
        }

        static void XMLCALL endCdata (void* data)
        {
            auto& r = self (data);
            // No test for white space here: a section is kept as a text element even when it is
            // blank or empty.
            if (r.build)
                r.addChild (std::unique_ptr<juce::XmlElement> (
                    juce::XmlElement::createTextElement (juce::String::fromUTF8 (r.cdataRun.data(), (int) r.cdataRun.size()))));
            r.cdataRun.clear();
            r.inCdata = false;
        }

        // The XML declaration <?xml ...?> is not a processing instruction to expat and does not
        // arrive here, so documents may begin with one.
        static void XMLCALL processingInstruction (void* data, const XML_Char*, const XML_Char*)
        {
            self (data).refuse ("holds a processing instruction, which is not accepted");
        }

        static void XMLCALL startDoctype (void* data, const XML_Char* name, const XML_Char* systemId, const XML_Char* publicId,
                                          int hasInternalSubset)
        {
            auto& r = self (data);
            // Expat passes a null pointer for an identifier the DOCTYPE leaves out, so null has to
            // count as no match before strcmp runs.
            const auto same = [] (const XML_Char* a, const char* b) { return a != nullptr && std::strcmp (a, b) == 0; };
            // All conditions must hold together: the property-list kind, no internal subset, and
            // the exact name and identifiers. The DTD named there is not loaded, as no external
            // entity handler is set.
            const bool propertyList = r.kind == Kind::propertyList && hasInternalSubset == 0 && same (name, propertyListName)
                                      && same (publicId, propertyListPublicId) && same (systemId, propertyListSystemId);
            if (! propertyList)
                r.refuse ("declares a DOCTYPE, which is not accepted");
        }

        // Entity declarations need an internal subset, which startDoctype already refuses; this
        // handler is a second barrier against expanding entities.
        static void XMLCALL entityDeclaration (void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                               const XML_Char*, const XML_Char*, const XML_Char*)
        {
            self (data).refuse ("declares an entity, which is not accepted");
        }

        // Without a DOCTYPE, expat itself reports an undeclared entity as an error. With the
        // accepted property-list DOCTYPE, whose DTD is not read, it skips the reference instead,
        // and text would silently go missing if this did not refuse it.
        static void XMLCALL skippedEntity (void* data, const XML_Char*, int)
        {
            self (data).refuse ("holds an entity reference other than &amp; &lt; &gt; &quot; &apos; or a character");
        }
    };

    // Shared by checkXml and the xml() overloads. An error from here, as opposed to one from the
    // reader, leaves malformed false.
    XmlResult readXml (const void* data, std::size_t size, Kind kind, bool build)
    {
        // The size cap and strict UTF-8 first, as text() checks them.
        if (size > limitsFor (kind).maxBytes)
            return { nullptr, tooLarge (kind, size) };

        auto* bytes = static_cast<const char*> (data);
        if (bytes == nullptr)
            size = 0;
        dropByteOrderMark (bytes, size);

        if (const auto bad = findInvalidUtf8 (bytes, size); bad != valid)
            return { nullptr, refusal (kind, "not valid UTF-8 at byte " + juce::String ((juce::uint64) bad)) };

        return ExpatReader (kind, build).read (bytes, size);
    }
} // namespace

// Runs the full parse with all limits but builds no tree; the result is empty when the document is
// accepted.
juce::String checkXml (const void* utf8, std::size_t size, Kind kind) { return readXml (utf8, size, kind, false).error; }

XmlResult xml (const juce::String& document, Kind kind)
{
    // A juce::String made by this module or by the program itself is valid UTF-8; its bytes are checked again.
    const auto* bytes = document.toRawUTF8();
    return xml (bytes, document.getNumBytesAsUTF8(), kind);
}

XmlResult xml (const void* data, std::size_t size, Kind kind) { return readXml (data, size, kind, true); }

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

// A stream that already knows it is too long is refused unread. The length may also be unknown or
// not positive, so readCapped enforces the cap once more on the bytes that really arrive. After a
// refusal the block is empty, not partly filled.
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

// Checks names, sizes and positions from the raw directory and returns an empty string when
// nothing is refused. It moves the stream's read position and does not put it back.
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
    juce::uint64 totalDeclared = 0;

    struct Span
    {
        juce::int64 start, end; // the bytes juce::ZipFile reads for the entry: local header, name, extra field, data
        // The place in the directory, kept for the message because sorting changes the order.
        int entry;
    };
    std::vector<Span> spans;
    spans.reserve ((std::size_t) numEntries);

    for (int i = 0; i < numEntries; ++i)
    {
        // A directory record has 46 fixed bytes before its name. If the directory ends early, the
        // loop stops and the spans gathered so far are still compared.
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
        // A NUL is valid UTF-8, so the test above lets it through, yet it would cut the name short
        // where it is read as a C string.
        if (std::memchr (entry + 46, 0, nameLength) != nullptr)
            return refusal (Kind::archiveEntryName, "entry " + juce::String (i + 1) + " holds a NUL byte");

        const auto declared = (juce::uint64) le32 (entry + 24);
        if (declared > sizeLimit)
        {
            const auto name = juce::String::fromUTF8 (reinterpret_cast<const char*> (entry + 46), (int) nameLength);
            return refusal (contents, "\"" + name + "\" declares " + juce::String (declared)
                                          + " bytes, more than the limit of " + juce::String ((juce::uint64) sizeLimit));
        }

        // Bounds the sum as well as the single entry: three firmware entries of 12 MiB each stay
        // under their own 16 MiB limit, but the third brings the total to 36 MiB and is refused.
        totalDeclared += declared;
        if (totalDeclared > maxArchiveContents)
            return refusal (contents, "the archive's entries declare more than " + juce::String ((juce::uint64) maxArchiveContents)
                                          + " bytes together");

        // Where juce::ZipFile will read the entry: its local header (when it has one there) and its data.
        const auto offset = (juce::int64) le32 (entry + 42);
        const auto compressed = (juce::int64) le32 (entry + 20);
        juce::int64 localHeader = 0;
        juce::uint8 local[30] = {};
        // The local header's own name and extra lengths count here, as they may differ from the
        // directory's. With an 8-byte name, no extra field and 100 compressed bytes at offset 0,
        // the span is 0 to 138. Without the signature, the span covers the compressed bytes only.
        if (archive.setPosition (offset) && archive.read (local, 30) == 30 && le32 (local) == 0x04034b50)
            localHeader = 30 + le16 (local + 26) + le16 (local + 28);
        spans.push_back ({ offset, offset + localHeader + compressed, i });

        // Steps over the name, the extra field and the entry's comment to the next record.
        pos += 46 + nameLength + le16 (entry + 30) + le16 (entry + 32);
    }

    // Entries that share bytes would make one small archive inflate the same data again and again.
    std::sort (spans.begin(), spans.end(), [] (const Span& a, const Span& b) { return a.start < b.start; });
    // After sorting, comparing neighbours is enough: if a later span starts before this one ends,
    // so does the next one. Spans may touch: with one ending at 138, a start at 138 passes and 137
    // is refused.
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].start < spans[i - 1].end)
            return refusal (contents, "entries " + juce::String (juce::jmin (spans[i - 1].entry, spans[i].entry) + 1) + " and "
                                          + juce::String (juce::jmax (spans[i - 1].entry, spans[i].entry) + 1)
                                          + " of the archive overlap");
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
    // The negative test must come first, as the cast would turn a negative size into a huge one.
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

    // No more than the declared size is inflated (and one byte to see a longer entry), so the archive's declared
    // sizes, which checkZipDirectory bounds together, bound the work of reading all of it.
    if (! readCapped (*stream, (std::size_t) entry->uncompressedSize, result.bytes))
    {
        result.bytes.reset();
        result.error = refusal (kind, "\"" + entry->filename + "\" inflates to more than the "
                                          + juce::String (entry->uncompressedSize) + " bytes it declares");
        return result;
    }
    // Catches the opposite case, an entry that ends early. With 100 bytes declared, 101 are
    // refused above, 90 are refused here and exactly 100 pass.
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
    // The size is settled on the raw bytes first; text() then drops a byte order mark and requires
    // valid UTF-8.
    auto read = readZipEntry (archive, index, kind);
    if (! read.ok())
        return { {}, read.error };
    return text (read.bytes, kind);
}
} // namespace dizoda::outside
