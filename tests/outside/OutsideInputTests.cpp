/*
 * Exercises the entry points that take bytes from outside the program: UTF-8 checking, text, XML,
 * files, streams and zip archives. Input goes in with a Kind, which selects both the name that
 * opens the message and the limits that apply, and comes back either as a usable value with an
 * empty error or as an error with no value. Messages are largely compared word for word, so
 * rewording one or moving a limit means changing the expectations here too. The zip tests follow
 * the order of use: checkZipDirectory() on the raw stream first, then juce::ZipFile and reads
 * entry by entry. The tests share helper functions but no state.
 */
#include "OutsideInput.h"
#include "support/ZipBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

using namespace dizoda::outside;

namespace
{
// Takes the length from the string, so bytes after an embedded NUL are kept.
juce::MemoryBlock bytesOf (const std::string& s) { return juce::MemoryBlock (s.data(), s.size()); }

// Depth counts elements, the innermost being empty: nested (2) gives "<a><a></a></a>". That lets a
// test pass a nesting limit, or the limit plus one, directly.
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
    // A negative length is JUCE's way of saying that the total is unknown, so a reader cannot
    // refuse this stream by its size beforehand.
    juce::int64 getTotalLength() override { return -1; }
    // Never reports an end, so a loop that waits for one would not finish; only a cap in the
    // reader stops it.
    bool isExhausted() override { return false; }
    // Fills the whole request each time, so there are no short reads. n must not be negative,
    // since it is cast to an unsigned size for memset.
    int read (void* dest, int n) override
    {
        std::memset (dest, 0, (size_t) n);
        position += n;
        return n;
    }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64) override { return false; }
    // Counts the bytes handed out. The test reads it afterwards to see how far the reader went,
    // not merely what it returned.
    juce::int64 position = 0;
};
} // namespace

// The offset expected is that of the first byte of the bad sequence, not of the byte that proves
// it bad: in "\xe2(\xa1" the '(' at 1 breaks the sequence, yet the answer is 0. A sequence cut off
// by the end of the input counts as bad from its lead byte as well.
TEST (OutsideUtf8, AcceptsWellFormedAndPointsAtTheFirstBadByte)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::size_t expected;
    };
    // Some literals are split, as in "\x80" "abc", because a hex escape takes in every hex digit
    // after it; unsplit, the letters a, b and c would become part of the escape.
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

// Replacement works byte by byte, not sequence by sequence: the two bytes of the overlong form
// give two U+FFFD, and so do the two bytes of the sequence cut at the end.
TEST (OutsideUtf8, ReplacementDecodingKeepsGoodTextAndMarksEachBadByte)
{
    // Split before the "1" because that digit would otherwise be read as part of the escape \xaf.
    const std::string bytes = "Pad\xc0\xaf" "1\xe2\x82";
    const auto decoded = decodeWithReplacement (bytes.data(), bytes.size());
    EXPECT_EQ (decoded, juce::String (juce::CharPointer_UTF8 ("Pad\xef\xbf\xbd\xef\xbf\xbd" "1\xef\xbf\xbd\xef\xbf\xbd")));
    EXPECT_EQ (decodeWithReplacement ("\xc3\xa9t\xc3\xa9", 6), juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9")));
}

// Offsets in the messages count bytes from 0: "openMidiIn::" is 12 bytes long, so the bad sequence
// after it is reported at byte 12. The preset name cases sit on both sides of the cap: 256 bytes
// pass and 257 do not.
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
        // The size is passed separately, so the empty case is a length of 0 and not a missing
        // terminator.
        const auto result = text (c.bytes.data(), c.bytes.size(), c.kind);
        EXPECT_EQ (result.error, juce::String (c.message)) << c.what;
        // A refusal must leave the text empty, so that a caller who overlooks the error does not
        // go on with a partly decoded string.
        if (result.ok())
            EXPECT_EQ (result.text, juce::String::fromUTF8 (c.bytes.data(), (int) c.bytes.size())) << c.what;
        else
            EXPECT_TRUE (result.text.isEmpty()) << c.what;
    }
}

// The three bytes EF BB BF are the UTF-8 form of the byte order mark. Left in place they would
// become an invisible first character and the comparison with "sequence" would fail.
TEST (OutsideText, DropsAByteOrderMark)
{
    const std::string bytes = "\xef\xbb\xbfsequence";
    EXPECT_EQ (text (bytes.data(), bytes.size(), Kind::sequenceFile).text, "sequence");
}

TEST (OutsideXml, AcceptsWellFormedDocumentsAndRefusesTheRest)
{
    // Refusals for what is hostile say what they saw; a document that is merely not well-formed XML is refused as
    // such, with expat's reason. (The checks made before JUCE's parser used to name each of these faults; no outside
    // document reaches that parser any more.)
    constexpr const char* malformed = "Category file: not a well-formed XML document";
    // The message has three meanings: empty for accepted, the pointer `malformed` for a refusal
    // whose ending comes from the parser, and anything else for the exact text expected.
    struct Case
    {
        const char* what;
        std::string document;
        const char* message; // empty: accepted; `malformed`: refused as not well-formed
    };
    // The NUL case gives its length, 8, because a std::string made from the bare literal would end
    // at the NUL and hold just "<r>". The nesting cases use 16 and 17 since 16 levels is the limit
    // for a category file; other kinds have their own.
    const Case cases[] = {
        { "declaration, comment, CDATA and quoted '>'",
          "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a <b> -->\n<root a=\"x>y\" b='&lt;'><![CDATA[<<]]><c/>&#65;&#x20AC;</root>",
          "" },
        { "names that begin with a digit, as JUCE writes them", "<CATEGORY><1 Name=\"MISC\"/><22 Name=\"USER\"/></CATEGORY>", "" },
        { "DOCTYPE naming /dev/zero", "<!DOCTYPE r SYSTEM \"/dev/zero\"><r/>",
          "Category file: declares a DOCTYPE, which is not accepted." },
        { "DOCTYPE after the declaration", "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>",
          "Category file: declares a DOCTYPE, which is not accepted." },
        { "property-list DOCTYPE outside a property list",
          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"><plist/>",
          "Category file: declares a DOCTYPE, which is not accepted." },
        { "entity declaration", "<r><!ENTITY e \"x\"></r>", malformed },
        { "processing instruction followed by text", "<?xml version=\"1.0\"?><?p x?>text<r/>",
          "Category file: holds a processing instruction, which is not accepted." },
        { "processing instruction inside", "<r><?p?>text</r>", "Category file: holds a processing instruction, which is not accepted." },
        { "declaration not at the start", "<r/><?xml version=\"1.0\"?>", malformed },
        { "processing instruction inside a start tag", "<r><a n=\"m\"/<?x?>yyyy</r>", malformed },
        { "processing instruction inside a closing tag", "<r></r<?x?>yyyy>", malformed },
        { "unquoted value before a processing instruction", "<r><a n=m\"/><?x?>yyyy\"/></r>", malformed },
        { "quote outside a value", "<r><a n\"=\"/><?x?>yyyy\"/></r>", malformed },
        // Found by fuzzing: JUCE's parser stopped reading the tag at the value without a name and looped for ever on
        // the processing instruction it then took for content.
        { "value without a name hiding a processing instruction", "<a><b=\"<?x?>y\"/></a>", malformed },
        { "value after '/' hiding a processing instruction", "<a><b/ x=\"<?x?>y\"></a>", malformed },
        { "value after a name that is none", "<a><b @=\"<?x?>y\"></a>", malformed },
        { "'<' in a value", "<r a=\"<\"/>", malformed },
        { "a name JUCE would stop reading early", "<r><a \xc3\xa9=\"x\"/></r>",
          "Category file: uses a name with characters other than ASCII letters, digits, '_', '-', '.' and ':'." },
        { "spaces around '='", "<r a = 'x' b\t=\n\"y\"/>", "" },
        { "nesting at the limit", nested (16), "" },
        { "nesting one deeper", nested (17), "Category file: nests elements deeper than 16 levels." },
        { "empty elements do not nest", "<r>" + std::string (100, ' ') + "<a/><a/><a/></r>", "" },
        { "NUL byte", std::string ("<r>\0</r>", 8), "Category file: holds a NUL byte." },
        { "comment not closed", "<r><!-- </r>", malformed },
        { "tag not closed", "<r a=\">\"", malformed },
        { "closes what is not open", "</r><r>", malformed },
        { "two document elements", "<r/><r/>", malformed },
        { "empty", "", "Category file: holds no XML element." },
        { "only text", "just text", "Category file: holds no XML element." },
        { "reference to NUL", "<r>&#0;</r>", malformed },
        { "reference above U+10FFFF", "<r a=\"&#x110000;\"/>", malformed },
        { "reference to a surrogate", "<r>&#xD800;</r>", malformed },
        { "reference with a letter", "<r>&#6a;</r>", malformed },
        { "reference not ended", "<r/>&#65", malformed },
        { "entity that is not predefined", "<r>&e;</r>", malformed },
        { "bare ampersand in a value", "<r a=\"x & y\"/>", malformed },
        { "predefined entities", "<r a=\"&quot;&apos;\">&amp;&lt;&gt;<!-- & --><![CDATA[&]]></r>", "" },
    };
    for (auto& c : cases)
    {
        // The check on its own returns just the error, and an empty string means that the document
        // was accepted.
        const auto error = checkXml (c.document.data(), c.document.size(), Kind::categoryFile);
        // Compares pointers, not text. It works because the table stores `malformed` itself; a new
        // case has to use that name and not spell the same words out in a literal of its own. Only
        // the start of the error is compared, as the parser's reason follows it.
        if (c.message == malformed)
            EXPECT_TRUE (error.startsWith (malformed)) << c.what << ": " << error;
        else
            EXPECT_EQ (error, juce::String (c.message)) << c.what;

        // xml() refuses exactly what checkXml() refuses, and says the same.
        const auto parsed = xml (c.document.data(), c.document.size(), Kind::categoryFile);
        // Running both functions on each case keeps them in step: a rule added to one but not to
        // the other shows up here.
        EXPECT_EQ (parsed.error, error) << c.what;
        EXPECT_EQ (parsed.xml != nullptr, error.isEmpty()) << c.what;
        // The malformed flag separates input that is no XML document, which includes empty input
        // and plain text, from documents refused by a rule such as the one on DOCTYPE, processing
        // instructions, nesting or names. For the latter, and for accepted documents, it is false.
        EXPECT_EQ (parsed.malformed, c.message == malformed || juce::String (c.message).endsWith ("holds no XML element.")) << c.what;
    }
    // An empty file read into a MemoryBlock comes with no buffer at all.
    EXPECT_EQ (checkXml (nullptr, 0, Kind::categoryFile), "Category file: holds no XML element.");
}

TEST (OutsideXml, ParsesAcceptedDocumentsAndReportsMalformedOnes)
{
    const std::string good = "<?xml version=\"1.0\"?><Categories><Category name=\"Bass &amp; Lead\"/></Categories>";
    auto parsed = xml (good.data(), good.size(), Kind::categoryFile);
    // An ASSERT and not an EXPECT, since the next line dereferences parsed.xml, which is null
    // after a refusal.
    ASSERT_TRUE (parsed.ok()) << parsed.error;
    EXPECT_EQ (parsed.xml->getChildByName ("Category")->getStringAttribute ("name"), "Bass & Lead");

    // </Categories> arrives while Category is still open, so the end tag does not match the
    // innermost element. The result must hold no element at all, not the part built up to that
    // point.
    const std::string mismatched = "<Categories><Category></Categories>";
    auto broken = xml (mismatched.data(), mismatched.size(), Kind::categoryFile);
    EXPECT_EQ (broken.xml, nullptr);
    EXPECT_TRUE (broken.error.startsWith ("Category file: not a well-formed XML document")) << broken.error;

    // The text before the bad byte, <r a=", is 6 bytes long, which gives the offset 6. The UTF-8
    // fault is what gets reported, not an XML error from the parser.
    const std::string badText = "<r a=\"\xc0\xaf\"/>";
    EXPECT_EQ (xml (badText.data(), badText.size(), Kind::categoryFile).error, "Category file: not valid UTF-8 at byte 6.");
}

// The same DOCTYPE is refused for a category file in the table further up; here Kind::propertyList
// lets it through. The exception covers this one declaration and not DOCTYPEs in general.
TEST (OutsideXml, TheStandardPropertyListDoctypeIsPartOfThatFormatOnly)
{
    const std::string doctype = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">";
    const std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype + "\n<plist version=\"1.0\"><dict><key>a</key><true/></dict></plist>";
    auto parsed = xml (plist.data(), plist.size(), Kind::propertyList);
    ASSERT_TRUE (parsed.ok()) << parsed.error;
    EXPECT_EQ (parsed.xml->getTagName(), "plist");
    EXPECT_EQ (parsed.xml->getChildByName ("dict")->getChildByName ("key")->getAllSubText(), "a");

    // The DTD it names is never read, so an entity it might declare is not expanded but refused.
    const std::string entity = doctype + "<plist><string>&e;</string></plist>";
    EXPECT_EQ (xml (entity.data(), entity.size(), Kind::propertyList).error,
               "Property list: holds an entity reference other than &amp; &lt; &gt; &quot; &apos; or a character.");

    // Each variant departs from the accepted declaration in one way: no public identifier, the
    // right public identifier with another system identifier, and the right pair followed by an
    // internal subset. All are refused, so matching the public identifier alone would not do.
    for (const std::string other : { "<!DOCTYPE plist SYSTEM \"/dev/zero\"><plist/>",
                                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"file:///dev/zero\"><plist/>",
                                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\" "
                                     "[<!ENTITY e \"x\">]><plist/>" })
        EXPECT_EQ (xml (other.data(), other.size(), Kind::propertyList).error, "Property list: declares a DOCTYPE, which is not accepted.")
            << other;
}

TEST (OutsideXml, BuildsTheElementAsJuceReadsItsOwnFiles)
{
    // Puts into one document the points where a parser could differ from JUCE's own reading: both
    // kinds of quote, a character reference, names starting with a digit or an underscore, a
    // comment in the middle of text, and CDATA.
    const std::string document = "<?xml version=\"1.0\"?>\n<R a=\"1 &amp; 2\" b='&#x20AC;' 7=\"Output Volume\">\n"
                                 "  <1 Name=\"MISC\"/>\n  <_.x/>\n  <t>one <!-- gone -->two</t>\n  <c><![CDATA[<&>]]></c>\n</R>";
    auto parsed = xml (document.data(), document.size(), Kind::preferencesFile);
    ASSERT_TRUE (parsed.ok()) << parsed.error;
    // A reference into the element owned by parsed, so parsed has to live as long as r is used,
    // down to the comparison at the end.
    auto& r = *parsed.xml;
    EXPECT_EQ (r.getTagName(), "R");
    // The count is asserted first because the lines below fetch attributes by index. Their order
    // is that of the document.
    ASSERT_EQ (r.getNumAttributes(), 3);
    EXPECT_EQ (r.getAttributeName (0), "a");
    EXPECT_EQ (r.getAttributeValue (0), "1 & 2");
    // &#x20AC; is U+20AC, whose UTF-8 form is the three bytes E2 82 AC.
    EXPECT_EQ (r.getAttributeValue (1), juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac")));
    EXPECT_EQ (r.getAttributeName (2), "7");
    EXPECT_EQ (r.getAttributeValue (2), "Output Volume");

    // White space between elements makes no text elements; text runs go on across comments.
    ASSERT_EQ (r.getNumChildElements(), 4);
    EXPECT_EQ (r.getChildElement (0)->getTagName(), "1");
    EXPECT_EQ (r.getChildElement (0)->getStringAttribute ("Name"), "MISC");
    EXPECT_EQ (r.getChildElement (1)->getTagName(), "_.x");
    EXPECT_EQ (r.getChildElement (2)->getAllSubText(), "one two");
    EXPECT_EQ (r.getChildElement (3)->getAllSubText(), "<&>");

    // JUCE's writer gives back what it would have read itself.
    const auto written = r.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    auto again = xml (written, Kind::preferencesFile);
    ASSERT_TRUE (again.ok()) << again.error << "\n" << written;
    // The false means that the order of attributes is not ignored, so the round trip has to keep
    // it as well.
    EXPECT_TRUE (again.xml->isEquivalentTo (&r, false)) << written;
}

// Each document is built to fail for one particular reason, and the exact message shows that this
// check fired and not, say, the size cap. The last one has to be accepted, so that the limits are
// not met by simply refusing anything large.
TEST (OutsideXml, HostileDocumentsAreRefusedInBoundedTime)
{
    // 100,000 nested elements overflow JUCE's recursive parser; an endless loop follows a processing instruction.
    const auto deep = nested (100000);
    // The run of text after the processing instruction is what a parser that took the instruction
    // for content would have to get past.
    const std::string loop = "<?xml version=\"1.0\"?><?x?>" + std::string (10000, 'y');

    // Found by fuzzing: a value without a name hid the nesting after it from the checks made before JUCE's parser,
    // which then recursed once per level; the 4 MiB cap of the plug-in state allows about a million of them.
    std::string hidden = "<a><b=\"";
    // At 3 bytes a level this makes about 3,000,000 bytes, below the 4 MiB (4,194,304 bytes) cap,
    // so the size does not decide the outcome. The refusal comes from the value without a name in
    // front.
    for (int i = 0; i < 1000000; ++i)
        hidden += "<c>";
    hidden += "\"/></a>";

    // Found by fuzzing: every distinct name goes into JUCE's process-wide name pool, at a cost that grows with the
    // pool; 200,000 of them took 31 s.
    std::string names = "<PLUGINSETTINGS>";
    // The number makes every name different. The total is about 1.9 MB, and the assertion after
    // the loop confirms that it stays under the cap, so the limit on names is what refuses it.
    for (int i = 0; i < 200000; ++i)
        names += "<n" + std::to_string (i) + "/>";
    names += "</PLUGINSETTINGS>";
    ASSERT_LT (names.size(), (size_t) (4 << 20));

    // Many elements of few names are no such trouble: 200,000 siblings are read in linear time.
    std::string siblings = "<CATEGORY>";
    for (int i = 0; i < 200000; ++i)
        siblings += "<a/>";
    siblings += "</CATEGORY>";

    // The clock starts once the strings are built, so it covers the parsing and not the
    // preparation.
    const auto start = std::chrono::steady_clock::now();
    // State machines may nest 32 levels where a category file may nest 16, so the message also
    // shows that the limit belongs to the kind.
    EXPECT_EQ (xml (deep.data(), deep.size(), Kind::stateMachines).error, "State-machine document: nests elements deeper than 32 levels.");
    EXPECT_EQ (xml (loop.data(), loop.size(), Kind::stateMachines).error,
               "State-machine document: holds a processing instruction, which is not accepted.");
    EXPECT_TRUE (xml (hidden.data(), hidden.size(), Kind::pluginState).error.startsWith ("Plug-in state: not a well-formed XML document"));
    EXPECT_EQ (xml (names.data(), names.size(), Kind::pluginState).error,
               "Plug-in state: uses more than 64 distinct element and attribute names.");
    const auto many = xml (siblings.data(), siblings.size(), Kind::categoryFile);
    ASSERT_TRUE (many.ok()) << many.error;
    EXPECT_EQ (many.xml->getNumChildElements(), 200000);
    // One budget for all the documents together, wide enough for slow machines. It is looked at
    // only after every call has returned, so a call that never ends would hang the test and not
    // fail it here.
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (10));
}

// The limit differs by kind: 1024 names for a category file, against 64 for the plug-in state.
TEST (OutsideXml, DistinctNamesAreCountedAcrossElementsAndAttributes)
{
    // Builds a document with the given number of distinct names, which must be odd: one for
    // CATEGORY and two for each child, such as "1" and "N1". For 1023, i runs from 1 to 1021,
    // making 511 children and 1 + 2 * 511 = 1023 names. An even 1024 would give 1025.
    const auto document = [] (int names)
    {
        std::string s = "<CATEGORY>"; // one name
        for (int i = 1; i < names; i += 2)
            s += "<" + std::to_string (i) + " N" + std::to_string (i) + "=\"x\"/>";
        return s + "</CATEGORY>";
    };
    // The two calls build two separate strings of equal length. The temporary behind data() lives
    // until the end of the full expression, so the pointer stays good during the check.
    EXPECT_EQ (checkXml (document (1023).data(), document (1023).size(), Kind::categoryFile), "");
    EXPECT_EQ (checkXml (document (1025).data(), document (1025).size(), Kind::categoryFile),
               "Category file: uses more than 1024 distinct element and attribute names.");

    // A name used again costs nothing more.
    std::string repeated = "<r>";
    // 15,000 uses of a, b and c, but with r only four distinct names, well within the 64 allowed
    // for the plug-in state.
    for (int i = 0; i < 5000; ++i)
        repeated += "<a b=\"1\" c=\"2\"/>";
    repeated += "</r>";
    EXPECT_EQ (checkXml (repeated.data(), repeated.size(), Kind::pluginState), "");
}

TEST (OutsideFiles, SizeIsCheckedBeforeReading)
{
    // createTempFile() only picks an unused name; createDirectory() then makes a folder of it.
    auto folder = juce::File::createTempFile ("outside");
    folder.createDirectory();
    const auto big = folder.getChildFile ("big.xml");
    big.replaceWithText ("<r/>");
    // Stretches the file to 2 MiB (2,097,152 bytes) while it still begins with a well-formed
    // element. Reading it first and parsing it would lead to a different error, so the message
    // shows that the size came first.
    std::filesystem::resize_file (big.getFullPathName().toStdString(), 2u << 20);

    EXPECT_EQ (xmlFile (big, Kind::sequenceFile).error, "Sequence file: larger than 1048576 bytes (2097152 bytes).");
    EXPECT_TRUE (xmlFile (folder.getChildFile ("missing.xml"), Kind::sequenceFile).error.startsWith ("Sequence file: cannot be opened"));

    const auto good = folder.getChildFile ("good.xml");
    good.replaceWithText ("<Sequence steps=\"64\"/>");
    // The accepting case keeps the refusals above from passing merely because no file is read.
    auto parsed = xmlFile (good, Kind::sequenceFile);
    ASSERT_TRUE (parsed.ok()) << parsed.error;
    EXPECT_EQ (parsed.xml->getIntAttribute ("steps"), 64);
    folder.deleteRecursively();
}

TEST (OutsideFiles, AStreamOfUnknownLengthStopsAtTheCap)
{
    EndlessZeros zeros;
    const auto read = readStream (zeros, Kind::propertyList);
    // Unlike the message for a file, this one gives no actual size, because the stream has none to
    // report.
    EXPECT_EQ (read.error, "Property list: larger than 1048576 bytes.");
    // The bytes read up to the cap are dropped, so a refused stream cannot be taken for a short
    // but complete one.
    EXPECT_EQ (read.bytes.getSize(), 0u);
    // Some overrun is needed to notice that there is more than the cap. The allowance of 16384
    // bytes puts the upper bound at 1,048,576 + 16,384 = 1,064,960 bytes.
    EXPECT_LE (zeros.position, (juce::int64) (1 << 20) + 16384);
}

// Messages number the entries from 1, while byte offsets count from 0: in the second case
// "dizoda-" fills bytes 0 to 6, so the fault in entry 1 is at byte 7. The last case holds one byte
// of data but declares 0xfffffff0, that is 4,294,967,280, which shows that the declared size is
// what is compared.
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
        // The true makes the stream keep its own copy; makeRawZip() returns a temporary that is
        // gone by the next line.
        juce::MemoryInputStream stream (dizoda::test::makeRawZip (c.entries), true);
        EXPECT_EQ (checkZipDirectory (stream, Kind::firmwareFile), juce::String (c.message)) << c.what;
    }

    // Not a zip at all, one byte, nothing: no directory, so nothing reaches a String.
    for (auto* bytes : { "not an archive", "P", "" })
    {
        // No copy is needed here, as string literals outlive the stream.
        juce::MemoryInputStream stream (bytes, std::strlen (bytes), false);
        // An empty error from checkZipDirectory() therefore means that nothing was found wrong in
        // a directory, not that the input is an archive.
        EXPECT_EQ (checkZipDirectory (stream, Kind::firmwareFile), "") << bytes;
    }
}

// One archive is used twice: first for the directory check, which refuses it as a whole, then for
// the per-entry reads, which have to hold their limits without relying on that check.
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

    // The stream refers to the archive's memory without copying it, so archive must outlive it.
    juce::MemoryInputStream stream (archive, false);
    ASSERT_EQ (checkZipDirectory (stream, Kind::firmwareFile),
               "Firmware file: \"bomb-declared.sha\" declares 1073741824 bytes, more than the limit of 16777216.");

    // The true hands the inner stream over to the ZipFile, which deletes it.
    juce::ZipFile zip (new juce::MemoryInputStream (archive, false), true);
    // The reads below use fixed indexes in the order in which the entries were listed, so the
    // count has to be right first.
    ASSERT_EQ (zip.getNumEntries(), 4);
    const auto start = std::chrono::steady_clock::now();

    const auto manifest = readZipEntryText (zip, 0, Kind::archiveManifest);
    EXPECT_EQ (manifest.text, "abc *dizoda-fw2-1.3.2.syx\n");

    // The directory check above measured this same entry against 16,777,216 bytes. Read as a
    // manifest it falls under the smaller limit of 262,144, because the limit goes with the kind
    // passed in and not with the archive.
    EXPECT_EQ (readZipEntry (zip, 1, Kind::archiveManifest).error,
               "Firmware archive manifest: \"bomb-declared.sha\" declares 1073741824 bytes, more than the limit of 262144.");
    // Its declared 100 bytes pass the size limit, so the excess can only show while inflating. No
    // partial output may come back.
    const auto understated = readZipEntry (zip, 2, Kind::archiveManifest);
    EXPECT_FALSE (understated.ok());
    EXPECT_EQ (understated.bytes.getSize(), 0u);
    EXPECT_TRUE (understated.error.startsWith ("Firmware archive manifest: \"bomb-understated.sha\"")) << understated.error;
    // The entry itself can be read; it is the conversion to text that refuses it, with the same
    // UTF-8 message as other text.
    EXPECT_EQ (readZipEntryText (zip, 3, Kind::archiveManifest).error, "Firmware archive manifest: not valid UTF-8 at byte 0.");
    // An index past the last entry yields an error like any other failure, so callers need not
    // check the range beforehand.
    EXPECT_EQ (readZipEntry (zip, 9, Kind::archiveManifest).error, "Firmware archive manifest: no such entry in the archive.");
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (10));
}

// Two separate rules are at work: a budget for the declared sizes added together, and a ban on
// entries whose bytes overlap. The thousand copies meet the first, the pairs the second.
TEST (OutsideZip, EntriesThatShareBytesAreRefused)
{
    // Found by fuzzing: directory records pointing at one deflate stream made a 16.5 KB archive inflate 16 MiB once
    // per record.
    using dizoda::test::RawZipEntry;
    const auto stream = dizoda::test::deflatedZeros (8);
    // Each entry declares 8 MiB, under the 16 MiB allowed for one. Four make exactly the 32 MiB
    // budget of 33,554,432 bytes, so the fifth goes past it.
    std::vector<RawZipEntry> entries { { "dizoda-fw2-1.3.2.syx", stream, true, 8u << 20 } };
    for (int i = 0; i < 1000; ++i)
    {
        RawZipEntry again { "copy" + std::to_string (i) + ".syx", stream, true, 8u << 20 };
        // The index of the entry whose data this one points at, here the first. It stays valid in
        // the archive of two entries below, where entries[0] is again at index 0.
        again.sharesDataOf = 0;
        entries.push_back (again);
    }
    const auto archive = dizoda::test::makeRawZip (entries);
    // Confirms that the stream is stored once: the copies add little more than their directory
    // records, so the archive stays small while the declared sizes add up to about 8 GiB.
    ASSERT_LT (archive.getSize(), 100000u);

    const auto start = std::chrono::steady_clock::now();
    juce::MemoryInputStream in (archive, false);
    EXPECT_EQ (checkZipDirectory (in, Kind::firmwareFile), "Firmware file: the archive's entries declare more than 33554432 bytes together.");

    // Within the budget, two records of one entry are refused for sharing it.
    const auto two = dizoda::test::makeRawZip ({ entries[0], entries[1] });
    juce::MemoryInputStream twoIn (two, false);
    EXPECT_EQ (checkZipDirectory (twoIn, Kind::firmwareFile), "Firmware file: entries 1 and 2 of the archive overlap.");

    // An entry whose local header starts inside another's data overlaps it too.
    auto inside = dizoda::test::makeRawZip ({ { "a.syx", bytesOf (std::string (100, 'a')) }, { "b.syx", bytesOf ("b") } });
    auto* bytes = static_cast<juce::uint8*> (inside.getData());
    // The end record of a zip without a comment is 22 bytes long and holds the offset of the
    // directory at byte 16, which is 6 bytes before the end of the archive.
    const auto directory = juce::ByteOrder::littleEndianInt (bytes + inside.getSize() - 6);
    // A directory record is 46 fixed bytes plus the name, and "a.syx" has 5. This counts on the
    // first record having no extra field or comment.
    auto* second = bytes + directory + 46 + 5; // the second directory record
    // The first entry's local header takes 30 bytes and its name 5, so its data fills bytes 35 to
    // 134. 30 + 5 + 50 = 85 falls in the middle of them. Zip fields are little-endian, hence the
    // swap on big-endian machines.
    const auto intoFirst = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (30 + 5 + 50));
    // Byte 42 of a directory record holds the offset of the local header. memcpy is used because
    // that address need not be aligned for a 32-bit write.
    std::memcpy (second + 42, &intoFirst, 4);
    juce::MemoryInputStream insideIn (inside, false);
    EXPECT_EQ (checkZipDirectory (insideIn, Kind::firmwareFile), "Firmware file: entries 1 and 2 of the archive overlap.");
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (10));

    // Entries side by side, as every zip writer puts them, are read.
    juce::MemoryOutputStream built;
    {
        // The builder takes ownership of each stream passed to it, and the inner stream copies its
        // bytes because bytesOf() returns a temporary.
        juce::ZipFile::Builder builder;
        for (int i = 0; i < 3; ++i)
            builder.addEntry (new juce::MemoryInputStream (bytesOf (std::string (1000, (char) ('a' + i))), true), 9,
                              "part" + juce::String (i) + ".syx", juce::Time (2026, 0, 1, 0, 0));
        builder.writeToStream (built, nullptr);
    }
    juce::MemoryInputStream builtIn (built.getData(), built.getDataSize(), false);
    EXPECT_EQ (checkZipDirectory (builtIn, Kind::firmwareFile), "");
}

// Covers what the directory cannot reveal: the declared sizes are tiny, so the difference appears
// only when an entry is inflated.
TEST (OutsideZip, AnUnderstatedEntryIsInflatedNoFurtherThanItsDeclaredSize)
{
    using dizoda::test::RawZipEntry;
    // 1,000 entries that each declare 1 byte and inflate to 8 MiB: within every check of the directory, and read
    // entry by entry each stops one byte past what it declared.
    const auto bomb = dizoda::test::deflatedZeros (8);
    std::vector<RawZipEntry> entries;
    // Each entry carries its own copy of the stream, so the overlap rule does not apply, and the
    // declared sizes add up to just 200 bytes.
    for (int i = 0; i < 200; ++i)
        entries.push_back ({ "bomb" + std::to_string (i) + ".sha", bomb, true, 1u });
    const auto archive = dizoda::test::makeRawZip (entries);
    juce::MemoryInputStream in (archive, false);
    // Has to pass, otherwise the reads below would be testing an archive that had already been
    // refused.
    ASSERT_EQ (checkZipDirectory (in, Kind::firmwareFile), "");

    juce::ZipFile zip (new juce::MemoryInputStream (archive, false), true);
    // Inflating every entry in full would produce 200 * 8 MiB = 1600 MiB; the time limit backs up
    // the messages in showing that the reads stop early.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < zip.getNumEntries(); ++i)
        EXPECT_EQ (readZipEntry (zip, i, Kind::archiveManifest).error,
                   "Firmware archive manifest: \"bomb" + juce::String (i) + ".sha\" inflates to more than the 1 bytes it declares.");
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (10));
}
