#include "OutsideInput.h"
#include "support/ZipBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

using namespace dizoda::outside;

namespace
{
juce::MemoryBlock bytesOf (const std::string& s) { return juce::MemoryBlock (s.data(), s.size()); }

std::string nested (int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<a>";
    for (int i = 0; i < depth; ++i)
        s += "</a>";
    return s;
}

// Reads from nowhere for ever, like /dev/zero, and does not know its length.
struct EndlessZeros : juce::InputStream
{
    juce::int64 getTotalLength() override { return -1; }
    bool isExhausted() override { return false; }
    int read (void* dest, int n) override
    {
        std::memset (dest, 0, (size_t) n);
        position += n;
        return n;
    }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64) override { return false; }
    juce::int64 position = 0;
};
} // namespace

TEST (OutsideUtf8, AcceptsWellFormedAndPointsAtTheFirstBadByte)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::size_t expected;
    };
    const Case cases[] = {
        { "empty", "", valid },
        { "ASCII", "openMidiOut::Port 1", valid },
        { "two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9", valid },
        { "highest code point", "\xf4\x8f\xbf\xbf", valid },
        { "overlong slash (2 bytes)", "a\xc0\xaf", 1 },
        { "overlong (3 bytes)", "ab\xe0\x80\xaf", 2 },
        { "overlong (4 bytes)", "\xf0\x80\x80\xaf", 0 },
        { "surrogate", "x\xed\xa0\x80", 1 },
        { "above U+10FFFF", "\xf4\x90\x80\x80", 0 },
        { "lead byte F5", "\xf5\x80\x80\x80", 0 },
        { "lone continuation at the start", "\x80" "abc", 0 },
        { "invalid in the middle", "abc\xff" "def", 3 },
        { "lead byte at the end", "abc\xc3", 3 },
        { "three-byte sequence cut at the end", "abc\xe2\x82", 3 },
        { "continuation missing", "\xe2(\xa1", 0 },
    };
    for (auto& c : cases)
        EXPECT_EQ (findInvalidUtf8 (c.bytes.data(), c.bytes.size()), c.expected) << c.what;
}

TEST (OutsideUtf8, ReplacementDecodingKeepsGoodTextAndMarksEachBadByte)
{
    const std::string bytes = "Pad\xc0\xaf" "1\xe2\x82";
    const auto decoded = decodeWithReplacement (bytes.data(), bytes.size());
    EXPECT_EQ (decoded, juce::String (juce::CharPointer_UTF8 ("Pad\xef\xbf\xbd\xef\xbf\xbd" "1\xef\xbf\xbd\xef\xbf\xbd")));
    EXPECT_EQ (decodeWithReplacement ("\xc3\xa9t\xc3\xa9", 6), juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9")));
}

TEST (OutsideText, RefusesWithAMessageNamingTheInputAndTheFault)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        Kind kind;
        const char* message; // empty: accepted
    };
    const Case cases[] = {
        { "empty text", "", Kind::pipeText, "" },
        { "one byte", "q", Kind::pipeText, "" },
        { "invalid at the start", "\xc0\xaf" "quit", Kind::pipeText, "Pipe message: not valid UTF-8 at byte 0." },
        { "invalid in the middle", "openMidiIn::\xe0\x80\xaf::1", Kind::pipeText, "Pipe message: not valid UTF-8 at byte 12." },
        { "lead byte at the end", "numBytesSoFar::12\xf0", Kind::pipeText, "Pipe message: not valid UTF-8 at byte 17." },
        { "one byte over the cap", std::string (257, 'x'), Kind::presetName, "Preset name: larger than 256 bytes (257 bytes)." },
        { "exactly the cap", std::string (256, 'x'), Kind::presetName, "" },
    };
    for (auto& c : cases)
    {
        const auto result = text (c.bytes.data(), c.bytes.size(), c.kind);
        EXPECT_EQ (result.error, juce::String (c.message)) << c.what;
        if (result.ok())
            EXPECT_EQ (result.text, juce::String::fromUTF8 (c.bytes.data(), (int) c.bytes.size())) << c.what;
        else
            EXPECT_TRUE (result.text.isEmpty()) << c.what;
    }
}

TEST (OutsideText, DropsAByteOrderMark)
{
    const std::string bytes = "\xef\xbb\xbfsequence";
    EXPECT_EQ (text (bytes.data(), bytes.size(), Kind::sequenceFile).text, "sequence");
}

TEST (OutsideXml, ChecksTheDocumentBeforeTheParserSeesIt)
{
    struct Case
    {
        const char* what;
        std::string document;
        const char* message; // empty: accepted
    };
    const Case cases[] = {
        { "declaration, comment, CDATA and quoted '>'",
          "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a <b> -->\n<root a=\"x>y\" b='<'><![CDATA[<<]]><c/>&#65;&#x20AC;</root>",
          "" },
        { "DOCTYPE naming /dev/zero", "<!DOCTYPE r SYSTEM \"/dev/zero\"><r/>",
          "Category file: declares a DOCTYPE, which is not accepted." },
        { "DOCTYPE after the declaration", "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>",
          "Category file: declares a DOCTYPE, which is not accepted." },
        { "entity declaration", "<r><!ENTITY e \"x\"></r>", "Category file: holds a markup declaration, which is not accepted." },
        { "processing instruction followed by text", "<?xml version=\"1.0\"?><?p x?>text<r/>",
          "Category file: holds a processing instruction, which is not accepted." },
        { "processing instruction inside", "<r><?p?>text</r>", "Category file: holds a processing instruction, which is not accepted." },
        { "declaration not at the start", "<r/><?xml version=\"1.0\"?>", "Category file: holds a processing instruction, which is not accepted." },
        { "processing instruction inside a start tag", "<r><a n=\"m\"/<?x?>yyyy</r>", "Category file: a tag holds '<'." },
        { "processing instruction inside a closing tag", "<r></r<?x?>yyyy>", "Category file: a tag holds '<'." },
        { "unquoted value before a processing instruction", "<r><a n=m\"/><?x?>yyyy\"/></r>",
          "Category file: an attribute value is not quoted." },
        { "quote outside a value", "<r><a n\"=\"/><?x?>yyyy\"/></r>", "Category file: a quote stands outside an attribute value." },
        { "spaces around '='", "<r a = 'x' b\t=\n\"y\"/>", "" },
        { "nesting at the limit", nested (16), "" },
        { "nesting one deeper", nested (17), "Category file: nests elements deeper than 16 levels." },
        { "empty elements do not nest", "<r>" + std::string (100, ' ') + "<a/><a/><a/></r>", "" },
        { "NUL byte", std::string ("<r>\0</r>", 8), "Category file: holds a NUL byte." },
        { "comment not closed", "<r><!-- </r>", "Category file: a comment is not closed." },
        { "tag not closed", "<r a=\">\"", "Category file: a tag is not closed." },
        { "closes what is not open", "</r><r>", "Category file: closes an element that is not open." },
        { "empty", "", "Category file: holds no XML element." },
        { "only text", "just text", "Category file: holds no XML element." },
        { "reference to NUL", "<r>&#0;</r>", "Category file: holds a malformed character reference." },
        { "reference above U+10FFFF", "<r a=\"&#x110000;\"/>", "Category file: holds a malformed character reference." },
        { "reference to a surrogate", "<r>&#xD800;</r>", "Category file: holds a malformed character reference." },
        { "reference with a letter", "<r>&#6a;</r>", "Category file: holds a malformed character reference." },
        { "reference not ended", "<r/>&#65", "Category file: holds a malformed character reference." },
        { "entity that is not predefined", "<r>&<r>&#x1000;</r>",
          "Category file: holds an entity reference other than &amp; &lt; &gt; &quot; &apos; or a character." },
        { "bare ampersand in a value", "<r a=\"x & y\"/>",
          "Category file: holds an entity reference other than &amp; &lt; &gt; &quot; &apos; or a character." },
        { "predefined entities", "<r a=\"&quot;&apos;\">&amp;&lt;&gt;<!-- & --><![CDATA[&]]></r>", "" },
    };
    for (auto& c : cases)
        EXPECT_EQ (checkXml (c.document.data(), c.document.size(), Kind::categoryFile), juce::String (c.message)) << c.what;
    // An empty file read into a MemoryBlock comes with no buffer at all.
    EXPECT_EQ (checkXml (nullptr, 0, Kind::categoryFile), "Category file: holds no XML element.");
}

TEST (OutsideXml, ParsesAcceptedDocumentsAndReportsMalformedOnes)
{
    const std::string good = "<?xml version=\"1.0\"?><Categories><Category name=\"Bass &amp; Lead\"/></Categories>";
    auto parsed = xml (good.data(), good.size(), Kind::categoryFile);
    ASSERT_TRUE (parsed.ok()) << parsed.error;
    EXPECT_EQ (parsed.xml->getChildByName ("Category")->getStringAttribute ("name"), "Bass & Lead");

    const std::string mismatched = "<Categories><Category></Categories>";
    auto broken = xml (mismatched.data(), mismatched.size(), Kind::categoryFile);
    EXPECT_EQ (broken.xml, nullptr);
    EXPECT_TRUE (broken.error.startsWith ("Category file: not a well-formed XML document")) << broken.error;

    const std::string badText = "<r a=\"\xc0\xaf\"/>";
    EXPECT_EQ (xml (badText.data(), badText.size(), Kind::categoryFile).error, "Category file: not valid UTF-8 at byte 6.");
}

TEST (OutsideXml, HostileDocumentsAreRefusedInBoundedTime)
{
    // 100,000 nested elements overflow JUCE's recursive parser; an endless loop follows a processing instruction.
    const auto deep = nested (100000);
    const std::string loop = "<?xml version=\"1.0\"?><?x?>" + std::string (10000, 'y');
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ (xml (deep.data(), deep.size(), Kind::stateMachines).error, "State-machine document: nests elements deeper than 32 levels.");
    EXPECT_EQ (xml (loop.data(), loop.size(), Kind::stateMachines).error,
               "State-machine document: holds a processing instruction, which is not accepted.");
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5));
}

TEST (OutsideFiles, SizeIsCheckedBeforeReading)
{
    auto folder = juce::File::createTempFile ("outside");
    folder.createDirectory();
    const auto big = folder.getChildFile ("big.xml");
    big.replaceWithText ("<r/>");
    std::filesystem::resize_file (big.getFullPathName().toStdString(), 2u << 20);

    EXPECT_EQ (xmlFile (big, Kind::sequenceFile).error, "Sequence file: larger than 1048576 bytes (2097152 bytes).");
    EXPECT_TRUE (xmlFile (folder.getChildFile ("missing.xml"), Kind::sequenceFile).error.startsWith ("Sequence file: cannot be opened"));

    const auto good = folder.getChildFile ("good.xml");
    good.replaceWithText ("<Sequence steps=\"64\"/>");
    auto parsed = xmlFile (good, Kind::sequenceFile);
    ASSERT_TRUE (parsed.ok()) << parsed.error;
    EXPECT_EQ (parsed.xml->getIntAttribute ("steps"), 64);
    folder.deleteRecursively();
}

TEST (OutsideFiles, AStreamOfUnknownLengthStopsAtTheCap)
{
    EndlessZeros zeros;
    const auto read = readStream (zeros, Kind::propertyList);
    EXPECT_EQ (read.error, "Property list: larger than 1048576 bytes.");
    EXPECT_EQ (read.bytes.getSize(), 0u);
    EXPECT_LE (zeros.position, (juce::int64) (1 << 20) + 16384);
}

TEST (OutsideZip, DirectoryNamesAndDeclaredSizesAreCheckedFirst)
{
    using dizoda::test::RawZipEntry;
    struct Case
    {
        const char* what;
        std::vector<RawZipEntry> entries;
        const char* message;
    };
    const Case cases[] = {
        { "plain names", { { "dizoda-1.3.2.sha", bytesOf ("x") }, { "dizoda-fw2-1.3.2.syx", bytesOf ("y") } }, "" },
        { "overlong UTF-8 in a name", { { "dizoda-\xc0\xae\xc0\xae.sha", bytesOf ("x") } },
          "Firmware archive entry name: entry 1 is not valid UTF-8 at byte 7." },
        { "name cut in a sequence", { { "a", bytesOf ("") }, { "fw\xe2\x82", bytesOf ("x") } },
          "Firmware archive entry name: entry 2 is not valid UTF-8 at byte 2." },
        { "name too long", { { std::string (1025, 'n'), bytesOf ("x") } },
          "Firmware archive entry name: entry 1 has a name longer than 1024 bytes." },
        { "NUL in a name", { { std::string ("a\0b", 3), bytesOf ("x") } }, "Firmware archive entry name: entry 1 holds a NUL byte." },
        { "size near 2^32", { { "dizoda-1.3.2.sha", bytesOf ("x"), false, 0xfffffff0u } },
          "Firmware file: \"dizoda-1.3.2.sha\" declares 4294967280 bytes, more than the limit of 16777216." },
    };
    for (auto& c : cases)
    {
        juce::MemoryInputStream stream (dizoda::test::makeRawZip (c.entries), true);
        EXPECT_EQ (checkZipDirectory (stream, Kind::firmwareFile), juce::String (c.message)) << c.what;
    }

    // Not a zip at all, one byte, nothing: no directory, so nothing reaches a String.
    for (auto* bytes : { "not an archive", "P", "" })
    {
        juce::MemoryInputStream stream (bytes, std::strlen (bytes), false);
        EXPECT_EQ (checkZipDirectory (stream, Kind::firmwareFile), "") << bytes;
    }
}

TEST (OutsideZip, EntriesAreReadWithinTheirCap)
{
    using dizoda::test::RawZipEntry;
    const auto bomb = dizoda::test::deflatedZeros (1024); // 1 GiB of zeros
    const auto archive = dizoda::test::makeRawZip ({
        { "dizoda-1.3.2.sha", bytesOf ("abc *dizoda-fw2-1.3.2.syx\n") },
        { "bomb-declared.sha", bomb, true, 1u << 30 },
        { "bomb-understated.sha", bomb, true, 100 },
        { "bad-text.sha", bytesOf ("\xc0\xaf") },
    });

    juce::MemoryInputStream stream (archive, false);
    ASSERT_EQ (checkZipDirectory (stream, Kind::firmwareFile),
               "Firmware file: \"bomb-declared.sha\" declares 1073741824 bytes, more than the limit of 16777216.");

    juce::ZipFile zip (new juce::MemoryInputStream (archive, false), true);
    ASSERT_EQ (zip.getNumEntries(), 4);
    const auto start = std::chrono::steady_clock::now();

    const auto manifest = readZipEntryText (zip, 0, Kind::archiveManifest);
    EXPECT_EQ (manifest.text, "abc *dizoda-fw2-1.3.2.syx\n");

    EXPECT_EQ (readZipEntry (zip, 1, Kind::archiveManifest).error,
               "Firmware archive manifest: \"bomb-declared.sha\" declares 1073741824 bytes, more than the limit of 262144.");
    const auto understated = readZipEntry (zip, 2, Kind::archiveManifest);
    EXPECT_FALSE (understated.ok());
    EXPECT_EQ (understated.bytes.getSize(), 0u);
    EXPECT_TRUE (understated.error.startsWith ("Firmware archive manifest: \"bomb-understated.sha\"")) << understated.error;
    EXPECT_EQ (readZipEntryText (zip, 3, Kind::archiveManifest).error, "Firmware archive manifest: not valid UTF-8 at byte 0.");
    EXPECT_EQ (readZipEntry (zip, 9, Kind::archiveManifest).error, "Firmware archive manifest: no such entry in the archive.");
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (10));
}
