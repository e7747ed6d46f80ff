/*
 * Checks how step sequences are written to XML and read back through SequenceFile. A fixed pattern
 * of steps and settings is compared byte for byte with a stored file, then makes a round trip
 * through save, load and applyTo. Two tables feed documents straight to parse: those in the first
 * must load with their values brought into range, those in the second must be refused with an
 * error while the caller's content stays as it was. The file system is needed for the stored file
 * and for the save and load tests; the helpers build the other documents in memory.
 */
#include "OutsideInput.h"
#include "SequenceFile.h"
#include "processor/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using dizoda::SequenceFile;
using dizoda::SequenceSettings;

namespace
{
using dizoda::test::TempFolder;

// DIZODA_SEQUENCER_FIXTURES has to be defined by the build as a string with the absolute path of
// the fixture folder, since juce::File expects an absolute path.
juce::File fixture (const char* name)
{
    return juce::File (DIZODA_SEQUENCER_FIXTURES).getChildFile (name);
}

// A sequence with a different value in every field of every step, so a field written to the wrong attribute or
// a step written in the wrong place shows.
SysexReader::CArpeg patternedSequence()
{
    SysexReader::CArpeg sequence;
    for (int s = 0; s < SysexReader::numSteps; ++s)
    {
        auto& step = sequence.steps[s];
        // With 64 steps the values stay inside their fields: note runs from 36 to 99, note2 from
        // 127 down to 64, vel from 0 to 126 and mod from 1 to 253. No clamping on load can
        // therefore alter the pattern, and note and note2 never agree in the same step.
        step.note = (juce::uint16) (36 + s);
        step.note2 = (juce::uint16) (127 - s);
        step.vel = (juce::uint16) ((s * 2) % 128);
        step.mod = (juce::uint16) ((s * 4 + 1) % 256);
        // The flags repeat at different intervals (5, 7, 3 and 4), so two swapped flags show up.
        // Step 5, for example, has rest and ratchet set but neither tie nor skip.
        step.rest = s % 5 == 0 ? 1 : 0;
        step.tie = s % 7 == 0 ? 1 : 0;
        sequence.SetSkipBit ((unsigned short) s, s % 3 == 0);
        sequence.SetRatchetBit ((unsigned short) s, s % 4 == 1);
    }
    // Counted from 0 here. This is the same range that patternedSettings() gives as 3 to 17,
    // counted from 1; the two must be changed together or the round trip no longer matches.
    sequence.firstStep = 2;
    sequence.lastStep = 16;
    return sequence;
}

SequenceSettings patternedSettings()
{
    SequenceSettings settings;
    settings.ratchetCount = 5;
    settings.firstStep = 3;
    settings.lastStep = 17;
    settings.modDestination = "Mod1 Pitch Dest "; // the trailing blank is part of the item
    settings.modAmount = 8192;
    settings.modOnly = true;
    return settings;
}

// The length leaves out the terminating zero of the string. That matters because a NUL byte in the
// input is itself a reason for parse to refuse it.
juce::MemoryBlock bytesOf (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Bytes as they are, for text that is not valid UTF-8 or starts with a byte-order mark.
juce::MemoryBlock rawBytes (const std::string& bytes)
{
    return juce::MemoryBlock (bytes.data(), bytes.size());
}

// With digitNames the elements are called 0, 1, 2 and so on, which standard XML does not allow as
// names but which the loader has to accept. Without it they all share one name, so only their
// order tells them apart.
juce::String stepsXml (int count, const char* stepAttributes, bool digitNames = true)
{
    juce::String xml;
    for (int s = 0; s < count; ++s)
        xml << "<" << (digitNames ? juce::String (s) : "step") << " " << stepAttributes << "/>";
    return xml;
}
} // namespace

TEST (SequenceFile, WritesTheStoredLayoutByteForByte)
{
    // The stored file depends on both patterns and on this version text, so a change to any of
    // them needs a new golden.seq.
    const auto written = SequenceFile::write (patternedSequence(), patternedSettings(), "1.1.0");
    juce::MemoryBlock golden;
    ASSERT_TRUE (fixture ("golden.seq").loadFileAsData (golden));
    // Compared as text first, because a mismatch then prints both documents. The comparison of the
    // blocks after it also covers size and raw bytes.
    EXPECT_EQ (written.toString(), golden.toString());
    EXPECT_TRUE (written == golden);
}

TEST (SequenceFile, SaveAndLoadGiveBackStepsRangeAndSettings)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("Dizoda Sequence.seq");
    const auto sequence = patternedSequence();
    juce::String error;
    ASSERT_TRUE (SequenceFile::save (file, sequence, patternedSettings(), "1.1.0", error)) << error;

    SequenceFile::Content content;
    ASSERT_TRUE (SequenceFile::load (file, content, error)) << error;
    EXPECT_TRUE (content.settings == patternedSettings());

    // Applied to a record whose other fields differ: steps and range come from the file, the rest stays.
    SysexReader::CArpeg record;
    record.currentStep = 9;
    record.rangeFlag14 = 1;
    SequenceFile::applyTo (content, record);
    // The expected record takes the two extra values set above, so the test fails if applyTo
    // resets them as well as if it misses a step or the range.
    auto expected = sequence;
    expected.currentStep = 9;
    expected.rangeFlag14 = 1;
    EXPECT_TRUE (record == expected);
    EXPECT_EQ (record.firstStep, 2);
    EXPECT_EQ (record.lastStep, 16);
}

TEST (SequenceFile, SavingOverAnOldFileReplacesItAndLeavesNoTemporaryFile)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("a.seq");
    ASSERT_TRUE (file.replaceWithText ("old"));
    juce::String error;
    ASSERT_TRUE (SequenceFile::save (file, patternedSequence(), patternedSettings(), "1.1.0", error)) << error;
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml"));
    // Counted twice, without and with hidden files: a leftover temporary file with a hidden name
    // would pass the first count and fail the second.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (SequenceFile, AFailedSaveSaysWhyAndLeavesWhatWasThere)
{
    TempFolder temp;
    const auto folderInTheWay = temp.folder.getChildFile ("taken.seq");
    // Creating the inner file also creates taken.seq as its parent folder. The inner file is
    // looked for again at the end, which shows that the failed save did not clear the folder out
    // of its way.
    ASSERT_TRUE (folderInTheWay.getChildFile ("inside").create().wasOk());
    const auto plainFile = temp.folder.getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));

    // Three ways to fail: the target is itself a folder, its parent folder does not exist, and its
    // parent is a plain file.
    for (const auto& target : { folderInTheWay, temp.folder.getChildFile ("missing/a.seq"), plainFile.getChildFile ("a.seq") })
    {
        SCOPED_TRACE (target.getFullPathName().toStdString());
        juce::String error;
        EXPECT_FALSE (SequenceFile::save (target, patternedSequence(), patternedSettings(), "1.1.0", error));
        EXPECT_TRUE (error.isNotEmpty());
    }
    EXPECT_TRUE (folderInTheWay.getChildFile ("inside").existsAsFile());
    EXPECT_EQ (plainFile.loadFileAsString(), "x");
}

//==============================================================================
// Loading what other writers, older editors and damaged disks leave.
namespace
{
// One document that must load, with the check to run on the result. The text is a juce::String
// turned into bytes by bytesOf(), so input that is not valid UTF-8 cannot be put here and goes
// through rawBytes() instead.
struct LoadCase
{
    const char* name;
    juce::String text;
    std::function<void (const SequenceFile::Content&)> check;
};

// Every value is inside its range and differs from that of an empty step, so a step that was
// skipped or only partly read cannot pass expectFullStep().
const char* fullStep = "note=\"60\" note2=\"61\" vel=\"100\" mod=\"200\" rest=\"1\" tie=\"1\" SkipBit=\"1\" RatchetBit=\"1\"";

// The root attributes begin at byte 59: 38 for the declaration, 4 for the line ends and 17 for the
// tag name with its bracket and blank. The refusal test overwrites bytes at fixed offsets counted
// from here, so a change to this prefix moves its targets.
juce::String document (const juce::String& rootAttributes, const juce::String& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<DIZODA_SEQUENCE " + rootAttributes + ">" + children + "</DIZODA_SEQUENCE>\r\n";
}

const juce::String plainRoot = "version=\"1.1.0\" p_Ratchet_Count=\"2\" firstStep=\"5\" lastStep=\"9\" p_Seq_Mod_Dest=\"Filter Drive\" p_Seq_Mod_Amt=\"100\" p_Seq_ModOnly=\"0\"";

void expectFullStep (const SysexReader::CArpeg::Step& step)
{
    EXPECT_EQ (step.note, 60);
    EXPECT_EQ (step.note2, 61);
    EXPECT_EQ (step.vel, 100);
    EXPECT_EQ (step.mod, 200);
    // Each flag is 1 in fullStep, so the sum is 4 only when all four were read.
    EXPECT_EQ (step.rest + step.tie + step.skip + step.ratchet, 4);
}

void expectEmptyStep (const SysexReader::CArpeg::Step& step)
{
    EXPECT_TRUE (step == SysexReader::CArpeg::Step {});
}
} // namespace

TEST (SequenceFile, LoadsWhatItCanAndKeepsEveryValueInItsRange)
{
    const std::vector<LoadCase> cases = {
        { "ten steps: the rest are empty", document (plainRoot, stepsXml (10, fullStep)),
          [] (const SequenceFile::Content& c)
          {
              expectFullStep (c.steps[9]);
              for (size_t s = 10; s < c.steps.size(); ++s)
                  expectEmptyStep (c.steps[s]);
          } },
        { "steps of other names load by position", document (plainRoot, stepsXml (64, fullStep, false)),
          [] (const SequenceFile::Content& c)
          {
              expectFullStep (c.steps[0]);
              expectFullStep (c.steps[63]);
          } },
        { "text between steps is not a step", document (plainRoot, "hello<a " + juce::String (fullStep) + "/>there<b/>"),
          [] (const SequenceFile::Content& c)
          {
              // The text "hello" must not use up a position. The element a becomes step 0, and b,
              // which has no attributes, becomes step 1 and stays empty.
              expectFullStep (c.steps[0]);
              expectEmptyStep (c.steps[1]);
          } },
        { "another root name and version", "<OTHER version=\"1.1.1\" firstStep=\"2\" lastStep=\"3\">" + stepsXml (1, fullStep) + "</OTHER>",
          [] (const SequenceFile::Content& c)
          {
              // Neither the root's name nor its version decides whether a document loads; the
              // attributes and children are read in the same way.
              EXPECT_EQ (c.settings.firstStep, 2);
              EXPECT_EQ (c.settings.lastStep, 3);
              expectFullStep (c.steps[0]);
          } },
        { "ratchet 9 is the largest count", document ("p_Ratchet_Count=\"9\" firstStep=\"1\" lastStep=\"64\"", ""),
          [] (const SequenceFile::Content& c) { EXPECT_EQ (c.settings.ratchetCount, 7); } },
        { "empty destination", document ("p_Seq_Mod_Dest=\"\" firstStep=\"1\" lastStep=\"64\"", ""),
          [] (const SequenceFile::Content& c) { EXPECT_EQ (c.settings.modDestination, juce::String()); } },
        { "destination keeps its blanks and entities", document ("p_Seq_Mod_Dest=\"Mod1 Pitch Dest \" firstStep=\"1\" lastStep=\"64\"", ""),
          [] (const SequenceFile::Content& c) { EXPECT_EQ (c.settings.modDestination, "Mod1 Pitch Dest "); } },
        { "nothing given reads as zero, steps as 1..1", document ("", ""),
          [] (const SequenceFile::Content& c)
          {
              // Missing attributes give these fixed values whatever the content held before. The
              // range cannot be zero, because steps are counted from 1 here, so both ends rise to
              // 1.
              EXPECT_EQ (c.settings.ratchetCount, 0);
              EXPECT_EQ (c.settings.firstStep, 1);
              EXPECT_EQ (c.settings.lastStep, 1);
              EXPECT_EQ (c.settings.modAmount, 0);
              EXPECT_FALSE (c.settings.modOnly);
              expectEmptyStep (c.steps[0]);
          } },
        { "values beyond their fields are limited",
          document ("p_Ratchet_Count=\"-3\" firstStep=\"0\" lastStep=\"99\" p_Seq_Mod_Amt=\"99999999999999999999\"",
                    stepsXml (1, "note=\"200\" note2=\"-5\" vel=\"128\" mod=\"300\" rest=\"2\" tie=\"-1\" SkipBit=\"7\" RatchetBit=\"abc\"")),
          [] (const SequenceFile::Content& c)
          {
              // Each number goes to the nearest end of its range: -3 becomes 0, 99 becomes 64 and
              // 300 becomes 255. The mod amount is too large even for 64 bits, so it must end at
              // 16383 and not wrap round. For the flags, 2, -1 and 7 all count as set, while "abc"
              // reads as 0.
              EXPECT_EQ (c.settings.ratchetCount, 0);
              EXPECT_EQ (c.settings.firstStep, 1);
              EXPECT_EQ (c.settings.lastStep, 64);
              EXPECT_EQ (c.settings.modAmount, 16383);
              const auto& step = c.steps[0];
              EXPECT_EQ (step.note, 127);
              EXPECT_EQ (step.note2, 0);
              EXPECT_EQ (step.vel, 127);
              EXPECT_EQ (step.mod, 255);
              EXPECT_EQ (step.rest, 1);
              EXPECT_EQ (step.tie, 1);
              EXPECT_EQ (step.skip, 1);
              EXPECT_EQ (step.ratchet, 0);
          } },
        { "a first step after the last gives way to it", document ("firstStep=\"40\" lastStep=\"12\"", ""),
          [] (const SequenceFile::Content& c)
          {
              // The last step wins: 40 is lowered to 12 and the range becomes the single step 12.
              EXPECT_EQ (c.settings.firstStep, 12);
              EXPECT_EQ (c.settings.lastStep, 12);
          } },
        { "numbers read from the start of the text", document ("firstStep=\" 7th\" lastStep=\"12.9\" p_Seq_Mod_Amt=\"+42\"", ""),
          [] (const SequenceFile::Content& c)
          {
              // Leading blanks and a plus sign are accepted, and reading stops at the first
              // character that is no digit. So " 7th" gives 7, and "12.9" gives 12 without
              // rounding.
              EXPECT_EQ (c.settings.firstStep, 7);
              EXPECT_EQ (c.settings.lastStep, 12);
              EXPECT_EQ (c.settings.modAmount, 42);
          } },
        { "mod only as words", document ("p_Seq_ModOnly=\" TRUE \" firstStep=\"1\" lastStep=\"1\"", ""),
          [] (const SequenceFile::Content& c) { EXPECT_TRUE (c.settings.modOnly); } },
        { "mod only yes", document ("p_Seq_ModOnly=\"Yes\"", ""), [] (const SequenceFile::Content& c) { EXPECT_TRUE (c.settings.modOnly); } },
        { "mod only other words are off", document ("p_Seq_ModOnly=\"on\"", ""), [] (const SequenceFile::Content& c) { EXPECT_FALSE (c.settings.modOnly); } },
        { "more than 64 steps: the first 64 count", document (plainRoot, stepsXml (64, "") + stepsXml (5, fullStep)),
          [] (const SequenceFile::Content& c) { expectEmptyStep (c.steps[63]); } },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        SequenceFile::Content content;
        content.steps[20].note = 99; // a step the file does not hold becomes empty, not left over (ten steps)
        juce::String error;
        ASSERT_TRUE (SequenceFile::parse (bytesOf (test.text), content, error)) << error;
        test.check (content);
    }

    SequenceFile::Content content;
    juce::String error;
    ASSERT_TRUE (SequenceFile::parse (rawBytes ("\xef\xbb\xbf" + document (plainRoot, "").toStdString()), content, error)) << error;
    // The value 5 comes from plainRoot, so it shows that the root was still read after the three
    // bytes of the mark.
    EXPECT_EQ (content.settings.firstStep, 5) << "a byte-order mark is allowed";
}

TEST (SequenceFile, RefusesWhatIsNoSequenceAndSaysWhy)
{
    // Fills the content with marker values that none of the refused documents contain. The
    // unclosed root, for instance, carries firstStep 3 and note 1, so copying values out before
    // the whole document is accepted would show.
    const auto refusedContent = [] (SequenceFile::Content& content)
    {
        content.settings.firstStep = 33;
        content.steps[0].note = 77;
    };

    juce::String deep;
    for (int i = 0; i < 200; ++i)
        deep << "<a>";

    juce::MemoryBlock invalidUtf8 = bytesOf (document ("p_Seq_Mod_Dest=\"x\"", ""));
    // Byte 75 is the x of the attribute value: the attributes start at 59, and the name, equals
    // sign and quote take 16 bytes.
    static_cast<char*> (invalidUtf8.getData())[75] = (char) 0xc0; // an overlong lead byte in the middle
    juce::MemoryBlock nulInside = bytesOf (document (plainRoot, ""));
    // Byte 60 is the second letter of "version", the first attribute in plainRoot.
    static_cast<char*> (nulInside.getData())[60] = 0;
    // One byte over the limit, which is looked up here so that the case follows any change to it.
    juce::MemoryBlock tooLarge (dizoda::outside::limitsFor (dizoda::outside::Kind::sequenceFile).maxBytes + 1, true);
    // The next cases each break one rule of UTF-8: ED A0 80 would be the surrogate U+D800, E0 80
    // AF is a slash spread over three bytes, and F4 90 80 80 would be U+110000, one past the last
    // code point. E2 82 starts a three-byte character that never ends, and FF occurs nowhere in
    // UTF-8.
    const auto surrogate = rawBytes ("<DIZODA_SEQUENCE p_Seq_Mod_Dest=\"\xed\xa0\x80\"/>");
    const auto overlongSlash = rawBytes ("<DIZODA_SEQUENCE p_Seq_Mod_Dest=\"\xe0\x80\xaf\"/>");
    const auto beyondUnicode = rawBytes ("<DIZODA_SEQUENCE p_Seq_Mod_Dest=\"\xf4\x90\x80\x80\"/>");
    const auto cutAtTheEnd = rawBytes ("<DIZODA_SEQUENCE p_Seq_Mod_Dest=\"\"/>\xe2\x82");
    const auto invalidAtTheStart = rawBytes ("\xff<DIZODA_SEQUENCE/>");
    std::string distinctSteps = "<DIZODA_SEQUENCE>";
    for (int i = 0; i < 50000; ++i)
        distinctSteps += "<" + std::to_string (i) + "/>";
    distinctSteps += "</DIZODA_SEQUENCE>";

    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases = {
        { "text that is not XML", bytesOf ("note=60 and so on") },
        { "empty", {} },
        { "one byte", bytesOf ("<") },
        { "unclosed root", bytesOf ("<DIZODA_SEQUENCE firstStep=\"3\"><0 note=\"1\"/>") },
        { "document type", bytesOf ("<?xml version=\"1.0\"?>\n<!DOCTYPE DIZODA_SEQUENCE [<!ENTITY z SYSTEM \"/dev/zero\">]>\n"
                                    "<DIZODA_SEQUENCE firstStep=\"&z;\"/>") },
        { "document type in lower case", bytesOf ("<!doctype x><DIZODA_SEQUENCE/>") },
        { "processing instruction", bytesOf ("<?xml version=\"1.0\"?><?php x ?><DIZODA_SEQUENCE/>") },
        { "declaration not first", bytesOf ("<DIZODA_SEQUENCE/><?xml version=\"1.0\"?>") },
        { "deep nesting", bytesOf ("<DIZODA_SEQUENCE>" + deep + "</DIZODA_SEQUENCE>") },
        { "invalid UTF-8", invalidUtf8 },
        { "UTF-16 surrogate in UTF-8", surrogate },
        { "overlong UTF-8", overlongSlash },
        { "beyond Unicode", beyondUnicode },
        { "UTF-8 cut short at the end", cutAtTheEnd },
        { "invalid UTF-8 at the start", invalidAtTheStart },
        { "NUL byte", nulInside },
        { "too large", tooLarge },
        // Found by fuzzing: JUCE's parser looped for ever on the first, overflowed its stack on the second and took
        // seconds over the third.
        { "value without a name hiding a processing instruction", bytesOf ("<DIZODA_SEQUENCE><b=\"<?x?>y\"/></DIZODA_SEQUENCE>") },
        { "nesting hidden in a value", bytesOf ("<DIZODA_SEQUENCE><b=\"" + juce::String::repeatedString ("<c>", 100000) + "\"/></DIZODA_SEQUENCE>") },
        { "distinct names", bytesOf (juce::String (distinctSteps)) },
    };

    // The three parts of a refusal are checked together: parse returns false, gives a reason and
    // leaves the marker values alone.
    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE (name);
        SequenceFile::Content content;
        refusedContent (content);
        juce::String error;
        EXPECT_FALSE (SequenceFile::parse (bytes, content, error));
        EXPECT_TRUE (error.isNotEmpty());
        EXPECT_EQ (content.settings.firstStep, 33) << "a refused file changes nothing";
        EXPECT_EQ (content.steps[0].note, 77);
    }
}

TEST (SequenceFile, LoadReadsOnlyPlainFilesOfBoundedSize)
{
    TempFolder temp;
    const auto fifo = temp.folder.getChildFile ("pipe.seq");
    // Opening a pipe for reading normally waits until someone writes to it, and nobody does here.
    // A load that opened it like an ordinary file would hang the test instead of failing it.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto big = temp.folder.getChildFile ("big.seq");
    {
        // The inner scope closes the stream, so the whole file is on disk before load looks at it.
        juce::FileOutputStream out (big);
        out.writeRepeatedByte (' ', dizoda::outside::limitsFor (dizoda::outside::Kind::sequenceFile).maxBytes + 10);
    }

    // /dev/zero never reaches an end, so reading until the end of the file would not return. The
    // folder and the missing file must also give an error text, not just a false result.
    for (const auto& file : { fifo, big, temp.folder, temp.folder.getChildFile ("missing.seq"), juce::File ("/dev/zero") })
    {
        SCOPED_TRACE (file.getFullPathName().toStdString());
        SequenceFile::Content content;
        juce::String error;
        EXPECT_FALSE (SequenceFile::load (file, content, error));
        EXPECT_TRUE (error.isNotEmpty());
    }
}
