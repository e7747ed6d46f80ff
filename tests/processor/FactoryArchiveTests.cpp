// The embedded factory library: its layout, every preset in it, and that every build makes the same archive.
#include "TempFolder.h"

#include <BinaryData.h>
#include <CsvTableReader.h>
#include <DataFolder.h>
#include <SysexReader.h>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <map>

using namespace dizoda;

namespace
{
juce::MemoryBlock embeddedArchive() { return { BinaryData::Zelk_Music_zip, (size_t) BinaryData::Zelk_Music_zipSize }; }

struct CentralEntry
{
    juce::String name;
    int method = -1; // 0 stored, 8 deflated
};

/** The archive's central directory as written (JUCE's reader does not tell the compression method). */
std::vector<CentralEntry> readCentralDirectory (const juce::MemoryBlock& zip)
{
    const auto* bytes = static_cast<const juce::uint8*> (zip.getData());
    const auto size = zip.getSize();
    // Neither reader checks its range, so the size is tested before each header is read.
    auto u16 = [&] (size_t at) { return (int) juce::ByteOrder::littleEndianShort (bytes + at); };
    auto u32 = [&] (size_t at) { return (size_t) juce::ByteOrder::littleEndianInt (bytes + at); };

    std::vector<CentralEntry> entries;

    // An end record without an archive comment is exactly 22 bytes long, so its signature must
    // stand at size - 22. The size is tested first because the unsigned subtraction would wrap for
    // a shorter block. A failure gives an empty list, which the entry count in the test refuses.
    if (size < 22 || u32 (size - 22) != 0x06054b50)
        return entries;

    const auto count = u16 (size - 22 + 10);
    auto at = u32 (size - 22 + 16);

    // Stops at the stated count, or earlier when the 46 fixed bytes of a header no longer fit or
    // its signature is missing, so a damaged directory gives a shorter list.
    for (int i = 0; i < count && at + 46 <= size && u32 (at) == 0x02014b50; ++i)
    {
        const auto nameLength = (size_t) u16 (at + 28);
        entries.push_back ({ juce::String::fromUTF8 ((const char*) bytes + at + 46, (int) nameLength), u16 (at + 10) });
        // The name, extra field and comment follow the fixed part; their lengths stand at offsets
        // 28, 30 and 32. "Zelk Music/" has 11 bytes, so with neither extra field nor comment the
        // next header starts 46 + 11 = 57 bytes further on.
        at += 46 + nameLength + (size_t) u16 (at + 30) + (size_t) u16 (at + 32);
    }

    return entries;
}

/** Every preset file of the archive, decoded by the engine's reader. */
struct ArchivedPreset
{
    juce::String path;
    juce::MemoryBlock bytes;
    std::unique_ptr<SysexReader> reader;
    bool decoded = false;

    juce::String folder() const { return path.upToLastOccurrenceOf ("/", false, false); }
    juce::String fileName() const { return path.fromLastOccurrenceOf ("/", false, false); }
};

// Keeps the order of the archive and leaves out folder entries. A file that cannot be opened or
// decoded stays in the list, so the tests can fail with its path.
std::vector<ArchivedPreset> readPresets (const juce::MemoryBlock& zip)
{
    // The stream refers to the caller's block without copying it, so the block must live until
    // this function returns. The results own their bytes, which is why libraryPresets can pass a
    // temporary.
    juce::MemoryInputStream stream (zip, false);
    juce::ZipFile archive (stream);
    std::vector<ArchivedPreset> presets;

    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        if (archive.getEntry (i)->filename.endsWithChar ('/'))
            continue;

        ArchivedPreset p;
        p.path = archive.getEntry (i)->filename;
        std::unique_ptr<juce::InputStream> in (archive.createStreamForEntry (i));

        if (in != nullptr)
            in->readIntoMemoryBlock (p.bytes);

        p.reader = std::make_unique<SysexReader>();
        p.decoded = p.reader->fillPresetFromMemory (p.bytes);
        presets.push_back (std::move (p));
    }

    return presets;
}

// The names in file order. A preset stores its category as an index into this list, so the order
// matters as much as the names. XML that does not parse gives an empty list.
juce::StringArray embeddedCategoryNames()
{
    juce::StringArray names;

    if (auto xml = juce::parseXML (juce::String::fromUTF8 (BinaryData::PresetCategories_xml, BinaryData::PresetCategories_xmlSize)))
        for (auto* child : xml->getChildIterator())
            names.add (child->getStringAttribute ("Name"));

    return names;
}

/** Name -> (preset field, Min, Max, continuous) of every parameter the preset stores. */
struct FieldRange
{
    int field;
    int min, max;
    bool continuous;
};

std::map<juce::String, FieldRange> presetFieldRanges()
{
    std::map<juce::String, FieldRange> ranges;
    const auto table = CsvTableReader::createValueTreeFromCsvBinary (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize,
                                                                     CsvTableReader::Variant::store);

    // Rows with an empty StructureID are not stored in a preset. Of two rows with the same name
    // the later one would win.
    for (const auto& row : table)
        if (row["StructureID"].toString().isNotEmpty())
            ranges[row["Name"].toString()] = { row["StructureID"].toString().getIntValue(), row["Min"].toString().getIntValue(),
                                               row["Max"].toString().getIntValue(), row["Type"].toString() == "float" };

    return ranges;
}

// Unpacks and decodes the library once per run, at the first call. The tests share the list and
// its readers, so a test must not change them.
const std::vector<ArchivedPreset>& libraryPresets()
{
    static const auto presets = readPresets (embeddedArchive());
    return presets;
}
} // namespace

//==============================================================================
TEST (FactoryArchive, CollectionsFoldersAndEntriesAsDocumented)
{
    const auto entries = readCentralDirectory (embeddedArchive());
    ASSERT_EQ (entries.size(), 387u);

    std::map<juce::String, int> filesPerFolder;
    juce::StringArray folders;

    for (const auto& e : entries)
    {
        EXPECT_TRUE (e.name.startsWith ("Zelk Music/")) << e.name;

        if (e.name.endsWithChar ('/'))
        {
            folders.add (e.name);
            EXPECT_EQ (e.method, 0) << e.name;
        }
        else
        {
            ++filesPerFolder[e.name.upToLastOccurrenceOf ("/", false, false)];
            EXPECT_EQ (e.method, 8) << e.name << " is not deflated";
            EXPECT_TRUE (e.name.endsWith (".syx")) << e.name;
        }
    }

    const std::map<juce::String, int> expected = {
        { "Zelk Music/Factory Presets", 144 },        { "Zelk Music/Bass Foundations", 32 },
        { "Zelk Music/Step Machines", 39 },           { "Zelk Music/Soundscapes", 32 },
        { "Zelk Music/Style Packs/Techno", 31 },      { "Zelk Music/Style Packs/Synthwave", 32 },
        { "Zelk Music/Style Packs/Ambient", 32 },     { "Zelk Music/Style Packs/Electro Funk", 35 },
    };
    // Comparing whole maps also catches a missing or an extra folder, such as a file put straight
    // into "Zelk Music/Style Packs". The counts add up to 377, which with 10 folders makes the 387
    // entries.
    EXPECT_EQ (filesPerFolder, expected);

    // The top folder, five collections and the four sub-folders of the divided one; each listed before its files.
    EXPECT_EQ (folders.size(), 10);
    EXPECT_EQ (folders[0], "Zelk Music/");
    EXPECT_TRUE (folders.contains ("Zelk Music/Style Packs/"));

    for (const auto& [folder, count] : expected)
        EXPECT_TRUE (folders.contains (folder + "/")) << folder;

    juce::MemoryInputStream stream (BinaryData::Zelk_Music_zip, (size_t) BinaryData::Zelk_Music_zipSize, false);
    juce::ZipFile archive (stream);
    EXPECT_EQ (archive.getNumEntries(), 387);
}

TEST (FactoryArchive, EveryPresetDecodesWithItsChecksumNameAndCategory)
{
    const auto& presets = libraryPresets();
    // Without this an empty list would pass, since the loop would have nothing to check.
    ASSERT_EQ (presets.size(), 377u);

    const auto categories = embeddedCategoryNames();
    ASSERT_EQ (categories.size(), 32);
    std::map<juce::String, juce::StringArray> namesPerFolder;

    for (const auto& p : presets)
    {
        SCOPED_TRACE (p.path.toStdString());
        // Size and decoding are asserted before single bytes and fields are read, so the first
        // file that breaks either one ends the test.
        ASSERT_EQ (p.bytes.getSize(), 756u);
        ASSERT_TRUE (p.decoded) << p.reader->getLastError();

        // The 244 words sum to 0: the checksum word is right.
        juce::uint16 sum = 0;

        // The sum is cut to 16 bits at each step and so wraps at 65536. If the other words add up
        // to 0x1234, the checksum word must be 0xEDCC to bring the total to 0.
        for (auto word : p.reader->packed.words)
            sum = (juce::uint16) (sum + word);

        EXPECT_EQ (sum, 0);
        EXPECT_EQ (p.bytes[4], 8); // written in the current format

        const auto name = p.reader->getPresetName();
        EXPECT_EQ (name + ".syx", p.fileName());
        EXPECT_GE (name.length(), 3);
        EXPECT_LE (name.length(), SysexReader::nameLength);
        // The comparison ignores case: "Warm Pad" and "warm pad" would be one file on some file
        // systems. The same name in two different folders is allowed.
        EXPECT_FALSE (namesPerFolder[p.folder()].contains (name, true)) << "name used twice in the folder";
        namesPerFolder[p.folder()].add (name);

        // A category of the category file that names a kind of sound.
        const auto category = categories[p.reader->getPresetCategory()];
        EXPECT_NE (p.reader->getPresetCategory(), 0);
        EXPECT_NE (category, "MISC");
        EXPECT_NE (category, "USER");
    }
}

TEST (FactoryArchive, EveryStoredValueIsInsideItsParameterRange)
{
    const auto ranges = presetFieldRanges();
    // With a table that was not read, the inner loop would check nothing and the test would pass.
    ASSERT_GT (ranges.size(), 180u);

    for (const auto& p : libraryPresets())
    {
        ASSERT_TRUE (p.decoded) << p.path;

        for (const auto& [name, range] : ranges)
        {
            const int value = p.reader->preset[range.field];
            EXPECT_TRUE (value >= range.min && value <= range.max) << p.path << ": " << name << " = " << value;
        }

        // The record pattern is never stored (the instrument would turn it into the sequence pattern).
        EXPECT_LT (p.reader->preset[ranges.at ("p_Arp_Pattern").field], 5) << p.path;
    }
}

TEST (FactoryArchive, SoundsMatchTheirCategory)
{
    const auto ranges = presetFieldRanges();
    const auto categories = embeddedCategoryNames();

    // Looks up the values of one preset by parameter name. It holds references, so the reader and
    // the ranges must outlive it.
    struct Probe
    {
        const SysexReader& r;
        const std::map<juce::String, FieldRange>& ranges;

        // at() throws for a name the table lacks, so a renamed parameter fails the test instead of
        // reading some other field.
        int value (const char* name) const { return r.preset[ranges.at (name).field]; }
        double level (const char* name) const { return value (name) / 16383.0; } // continuous, as 0..1
    };

    using Rule = std::function<bool (const Probe&)>;
    // The keys must match the names in the category file. Limits on level() are shares of 16383: a
    // BASS cutoff of at most 0.36 allows stored values up to 5897, as 5898 / 16383 is just above
    // 0.36. ARP and SEQUENCE both need the arpeggiator running and differ in the pattern, at most
    // 3 against exactly 4. Presets of a category without a rule skip this check.
    const std::map<juce::String, Rule> rules = {
        { "BASS", [] (const Probe& p) { return p.value ("p_Osc1_Octave") <= 1 && p.level ("p_Filter_Cutoff") <= 0.36
                                               && p.level ("p_F_EG_Decay") <= 0.36 && p.level ("p_A_EG_Release") <= 0.13; } },
        { "LEAD", [] (const Probe& p) { return p.value ("p_Glide_On") == 1 && p.value ("p_Glide_Time") > 0
                                               && p.level ("p_Filter_Resonance") >= 0.19; } },
        { "PADS", [] (const Probe& p) { return p.level ("p_A_EG_Attack") >= 0.44 && p.level ("p_A_EG_Release") >= 0.54; } },
        { "KEYS", [] (const Probe& p) { return p.level ("p_F_EG_Vel_Amt") >= 0.44 && p.value ("p_Glide_On") == 0; } },
        { "ARP", [] (const Probe& p) { return p.value ("p_Arp_Run") == 1 && p.value ("p_Arp_Pattern") <= 3; } },
        { "SEQUENCE", [] (const Probe& p) { return p.value ("p_Arp_Run") == 1 && p.value ("p_Arp_Pattern") == 4; } },
        { "PERCUSSION", [] (const Probe& p) { return p.value ("p_A_EG_Sustain") == 0 && p.level ("p_A_EG_Decay") <= 0.31; } },
    };

    std::map<juce::String, int> seen;

    for (const auto& p : libraryPresets())
    {
        ASSERT_TRUE (p.decoded) << p.path;
        const Probe probe { *p.reader, ranges };
        const auto category = categories[p.reader->getPresetCategory()];
        ++seen[category];

        if (auto rule = rules.find (category); rule != rules.end())
        {
            EXPECT_TRUE (rule->second (probe)) << p.path << " does not sound like " << category;
        }

        // Only arpeggios and sequences start the arpeggiator.
        if (category != "ARP" && category != "SEQUENCE")
        {
            EXPECT_EQ (probe.value ("p_Arp_Run"), 0) << p.path;
        }

        // A sequence plays at least eight steps, each with a pitch unless it rests.
        if (category == "SEQUENCE")
        {
            const auto& seq = p.reader->arpeg;
            EXPECT_EQ (seq.firstStep, 0) << p.path;
            EXPECT_GE (seq.lastStep, 7) << p.path;

            // lastStep belongs to the sequence, so steps 0 to 7 make eight. A resting step passes
            // with any note and velocity.
            for (int i = seq.firstStep; i <= seq.lastStep; ++i)
                EXPECT_TRUE (seq.steps[i].rest == 1 || (seq.steps[i].note >= 24 && seq.steps[i].vel > 0)) << p.path << " step " << i;
        }
    }

    // A rule that no preset falls under would pass unnoticed. A key that matches no category is
    // counted as 0 here and fails too.
    for (const auto& [category, rule] : rules)
        EXPECT_GE (seen[category], 10) << category;

    // Every kind of sound the category file names, not a handful.
    EXPECT_GE (seen.size(), 20u);
}

//==============================================================================
TEST (FactoryArchive, ExtractsIntoAnEmptyLibrary)
{
    test::TempFolder tmp;
    const auto library = tmp.folder.getChildFile ("Presets Library");
    StartupLog log;

    ASSERT_TRUE (extractFactoryPresets (BinaryData::Zelk_Music_zip, (size_t) BinaryData::Zelk_Music_zipSize, library, log))
        << log.getProblems().joinIntoString ("\n");

    const auto files = library.findChildFiles (juce::File::findFiles, true, "*");
    EXPECT_EQ (files.size(), 377);
    // The search starts inside "Zelk Music", so the top folder itself is not counted: 5
    // collections and 4 sub-folders make 9.
    EXPECT_EQ (library.getChildFile ("Zelk Music").findChildFiles (juce::File::findDirectories, true, "*").size(), 9);

    for (const auto& p : libraryPresets())
    {
        juce::MemoryBlock written;
        ASSERT_TRUE (library.getChildFile (p.path).loadFileAsData (written)) << p.path;
        EXPECT_EQ (written, p.bytes) << p.path;
    }
}

TEST (FactoryArchive, ExtractionKeepsTheFilesAlreadyInTheLibrary)
{
    test::TempFolder tmp;
    const auto library = tmp.folder.getChildFile ("Presets Library");
    const auto& presets = libraryPresets();

    // The user edited a few factory presets in place (same names, other content).
    std::vector<juce::File> edited;

    // Picks presets 0, 50, 100 and so on up to 350, eight files in all.
    for (size_t i = 0; i < presets.size(); i += 50)
    {
        const auto file = library.getChildFile (presets[i].path);
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText ("the user's own " + juce::String ((int) i)));
        edited.push_back (file);
    }

    StartupLog log;
    EXPECT_TRUE (extractFactoryPresets (BinaryData::Zelk_Music_zip, (size_t) BinaryData::Zelk_Music_zipSize, library, log))
        << log.getProblems().joinIntoString ("\n");

    // The total stays at 377: the missing presets were added, and no edited one was doubled under
    // another name.
    EXPECT_EQ (library.findChildFiles (juce::File::findFiles, true, "*").size(), 377);

    // Edited file k came from preset k * 50, so for k = 3 the text must still end in 150.
    for (size_t k = 0; k < edited.size(); ++k)
        EXPECT_EQ (edited[k].loadFileAsString(), "the user's own " + juce::String ((int) (k * 50))) << edited[k].getFullPathName();

    EXPECT_EQ (library.getChildFile (presets[1].path).getSize(), 756);
}

//==============================================================================
TEST (FactoryArchive, EveryRunOfTheGeneratorWritesTheSameBytes)
{
    test::TempFolder tmp;
    const juce::File source (DIZODA_SOURCE_DIR);

    auto generate = [&] (const juce::String& zipName, const char* timeZone) {
        // Time stamps in a zip are local times: the archive must not depend on the zone the build runs in.
        const auto* oldZone = std::getenv ("TZ");
        // Copied because setenv may invalidate the string that getenv returned.
        const juce::String previous (oldZone != nullptr ? oldZone : "");
        // The child process inherits the environment as it is when it starts, so both variables
        // are set before that.
        setenv ("TZ", timeZone, 1);
        // In a generator built with AddressSanitizer, a leak reported at exit would turn the exit
        // code away from 0.
        setenv ("ASAN_OPTIONS", "detect_leaks=0", 1);

        const auto out = tmp.folder.getChildFile (zipName);
        juce::ChildProcess generator;
        const bool started = generator.start (juce::StringArray { DIZODA_FACTORY_GENERATOR,
                                                                  source.getChildFile ("resources/PARAMETERS.csv").getFullPathName(),
                                                                  source.getChildFile ("resources/PresetCategories.xml").getFullPathName(),
                                                                  out.getFullPathName() });
        // Reads until the generator closes its output, which also keeps it from stalling on a full
        // pipe. The time zone is put back after that.
        const auto output = started ? generator.readAllProcessOutput() : juce::String();

        if (oldZone != nullptr)
            setenv ("TZ", previous.toRawUTF8(), 1);
        else
            unsetenv ("TZ");

        // These checks come after the time zone is restored. They cannot be ASSERTs, which return
        // without a value and do not compile in a lambda that returns a block.
        EXPECT_TRUE (started);
        EXPECT_EQ (generator.getExitCode(), 0u) << output;
        juce::MemoryBlock bytes;
        out.loadFileAsData (bytes);
        return bytes;
    };

    // In a POSIX zone string a negative offset lies east of UTC. At 12:00 UTC it is 02:00 on the
    // next day in the second zone, so a local time stamp would differ in its date too.
    const auto first = generate ("first.zip", "UTC0");
    const auto second = generate ("second.zip", "ZZZ-14"); // fourteen hours east

    // Two failed runs would give two empty blocks, which compare equal, so the size is checked
    // first.
    ASSERT_GT (first.getSize(), 10000u);
    EXPECT_TRUE (first == second) << "the archive depends on the run or on the time zone";
    EXPECT_TRUE (first == embeddedArchive()) << "the embedded archive differs from what the generator writes";
    EXPECT_FALSE (tmp.folder.getChildFile ("first.zip.part").exists());
}
