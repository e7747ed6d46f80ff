/*
 * Builds firmware archives in memory or in a temporary folder and checks which ones the updater
 * accepts, under which version and in which order. An accepted archive gives its version as one
 * number and a refused one gives -1, so a single integer carries each verdict. The first tests
 * hand streams straight to checkFirmwareFile; the later ones let the constructor search paths or
 * the program file and then read the list of versions. The program file to search is a static
 * setting shared by all engines, so it has to be set before an engine is built.
 */
#include "UpdaterBinaryData.h"
#include "UpdaterTestSupport.h"

#include "support/ZipBytes.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace updater_test;

namespace
{
juce::String builtInDocument()
{
    return juce::String::fromUTF8 (UpdaterBinaryData::StateMachines_xml, UpdaterBinaryData::StateMachines_xmlSize);
}

// The program file named here does not exist, so the engine finds archives through the given paths
// alone. The setting has to come before the constructor, which does the search.
std::unique_ptr<FirmwareUpdater> makeEngine (juce::StringArray paths, const juce::String& device = "Dizoda")
{
    FirmwareUpdater::setApplicationFileForSearch (juce::File ("/nonexistent/updater-program"));
    return std::make_unique<FirmwareUpdater> (builtInDocument(), device, false, nullptr, paths, false);
}

juce::MemoryBlock good (const juce::String& version) { return makeFirmwareArchive ("dizoda-" + version + ".sha", dizodaParts (version)); }

class FirmwareArchives : public ::testing::Test
{
protected:
    juce::TemporaryFile folderHolder;
    juce::File folder;

    void SetUp() override
    {
        // The temporary file only lends its unique name; a directory is created under it. TearDown
        // removes it with its contents, before folderHolder is destroyed.
        folder = folderHolder.getFile();
        folder.createDirectory();
    }
    void TearDown() override { folder.deleteRecursively(); }
};
} // namespace

// The expected value is the version packed into an int, or -1 for an archive that is refused.
struct ArchiveCase
{
    const char* what;
    juce::MemoryBlock data;
    int expected;
};

TEST_F (FirmwareArchives, FixtureTableVerdicts)
{
    auto parts = dizodaParts ("1.3.2");
    auto wrongDigest = parts;
    auto* d = static_cast<char*> (wrongDigest[1].data.getData());
    // The manifest is made from the untouched parts, while wrongDigest is a deep copy. The bit
    // therefore has to be flipped in the copy, and before the loop below copies it into the
    // archive; the digest listed for that part then no longer matches.
    const auto manifestOfGood = manifestFor (parts);
    std::vector<ArchiveEntry> tampered { { "dizoda-1.3.2.sha", juce::MemoryBlock (manifestOfGood.toRawUTF8(), manifestOfGood.getNumBytesAsUTF8()) } };
    d[10] ^= 1;
    for (auto& p : wrongDigest)
        tampered.push_back (p);

    auto upperCaseName = parts;
    upperCaseName[2].name = "dizoda-fw4-1.3.2.SYX";

    // The version comes from the manifest's name, not from the parts: with the same 1.3.2 parts, a
    // manifest named 1.3.2p5 gives 1030205. A digest may be in either case, but the listed parts
    // and those present have to agree both ways. A version number too large for an int is refused
    // like a missing one.
    const std::vector<ArchiveCase> cases {
        { "good", good ("1.3.2"), 1030299 },
        { "upper-case digest", makeFirmwareArchive ("dizoda-1.3.2.sha", parts, true), 1030299 },
        { "wrong digest", makeZip (tampered), -1 },
        { "manifest and no parts", makeFirmwareArchive ("dizoda-1.3.2.sha", {}), -1 },
        { "a listed part missing", makeFirmwareArchive ("dizoda-1.3.2.sha", { parts[0], parts[2] }, false, { parts[1].name }), -1 },
        { "a part not in the manifest", makeZip ({ { "dizoda-1.3.2.sha", juce::MemoryBlock ("x", 1) }, parts[0] }), -1 },
        { "no manifest", makeZip ({ parts[0], parts[1] }), -1 },
        { "pre-release", makeFirmwareArchive ("dizoda-1.3.2p5.sha", parts), 1030205 },
        { "manifest named fw.", makeFirmwareArchive ("fw.1.3.2.sha", parts), 1030299 },
        { "manifest name without version", makeFirmwareArchive ("firmware.sha", parts), -1 },
        { "version overflowing int", makeFirmwareArchive ("dizoda-99999.3.2.sha", parts), -1 },
        { "version with a huge token", makeFirmwareArchive ("dizoda-1.3.99999999999999999999.sha", parts), -1 },
        { "not a zip", juce::MemoryBlock ("this is not an archive at all", 29), -1 },
        { "empty", juce::MemoryBlock(), -1 },
        { "deflated entries", makeZip ({ { "dizoda-1.3.2.sha", juce::MemoryBlock (manifestOfGood.toRawUTF8(), manifestOfGood.getNumBytesAsUTF8()) }, parts[0], parts[1], parts[2] }, true), 1030299 },
    };

    // One engine judges all the cases in turn, so a refused archive must leave nothing behind that
    // changes the verdict on the next.
    auto engine = makeEngine ({});
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The stream reads c.data in place without copying, which works because cases outlives it.
        // The streams made from a temporary block further down pass true to keep their own copy.
        juce::MemoryInputStream stream (c.data, false);
        EXPECT_EQ (engine->checkFirmwareFile (stream), c.expected);
    }

    // An entry ending in capitals is neither hashed nor sendable: an archive holding one beside its listed
    // parts still verifies.
    auto withCapitals = parts;
    withCapitals.push_back ({ "extra.SYX", makePart (9, 40) });
    // The manifest is taken from parts, not withCapitals, so extra.SYX is in the archive but not
    // listed.
    const auto manifest = manifestFor (parts);
    std::vector<ArchiveEntry> entries { { "dizoda-1.3.2.sha", juce::MemoryBlock (manifest.toRawUTF8(), manifest.getNumBytesAsUTF8()) } };
    for (auto& p : withCapitals)
        entries.push_back (p);
    juce::MemoryInputStream stream (makeZip (entries), true);
    EXPECT_EQ (engine->checkFirmwareFile (stream), 1030299);
}

TEST_F (FirmwareArchives, HostileArchivesAreLeftOutInBoundedTime)
{
    // Each of these once corrupted memory inside JUCE, crashed, exhausted memory or allocated 4 GB.
    using dizoda::test::RawZipEntry;
    const auto part = dizodaParts ("1.3.2")[0];
    const auto manifest = manifestFor ({ part });
    const juce::MemoryBlock manifestBytes (manifest.toRawUTF8(), manifest.getNumBytesAsUTF8());
    const auto bomb = dizoda::test::deflatedZeros (1024);

    struct Case
    {
        const char* what;
        std::vector<RawZipEntry> entries;
    };
    // The bytes C0 AE are an overlong form of a full stop, E2 82 lacks the third byte of its
    // sequence, and FF never occurs in UTF-8. The first literal is split in two because a hex
    // escape takes every hex digit that follows, so the 1 of 1.3.2 would be read as part of it.
    // The number at the end of an entry is the size it declares, whatever its data holds: the same
    // bomb is declared once as 1 GiB and once as 200 bytes.
    const Case cases[] = {
        { "overlong UTF-8 in the manifest name", { { "dizoda-\xc0\xae" "1.3.2.sha", manifestBytes }, { part.name.toStdString(), part.data } } },
        { "manifest name cut inside a sequence", { { "dizoda-1.3.2\xe2\x82.sha", manifestBytes }, { part.name.toStdString(), part.data } } },
        { "part name invalid at the start", { { "dizoda-1.3.2.sha", manifestBytes }, { "\xff" + part.name.toStdString(), part.data } } },
        { "manifest inflating to 1 GiB", { { "dizoda-1.3.2.sha", bomb, true, 1u << 30 }, { part.name.toStdString(), part.data } } },
        { "manifest inflating past its declared size", { { "dizoda-1.3.2.sha", bomb, true, 200 }, { part.name.toStdString(), part.data } } },
        { "part claiming 4 GB", { { "dizoda-1.3.2.sha", manifestBytes }, { part.name.toStdString(), part.data, false, 0xffffffffu } } },
    };

    auto engine = makeEngine ({});
    const auto start = std::chrono::steady_clock::now();
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryInputStream stream (dizoda::test::makeRawZip (c.entries), true);
        EXPECT_EQ (engine->checkFirmwareFile (stream), -1);
    }
    // The limit applies to the six archives together, not to each.
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (20));

    // The same writer with honest entries gives an archive that verifies.
    juce::MemoryInputStream honest (dizoda::test::makeRawZip ({ { "dizoda-1.3.2.sha", manifestBytes }, { part.name.toStdString(), part.data } }), true);
    EXPECT_EQ (engine->checkFirmwareFile (honest), 1030299);
}

TEST_F (FirmwareArchives, VersionFromManifestName)
{
    // The number is major * 1000000 + minor * 10000 + patch * 100 plus the pre-release number, or
    // 99 for a final release. So 1.3.2p5 gives 1030205 and 1.3.2 gives 1030299, which places a
    // release after its own pre-releases. 3000.0.0 would need 3000000000, more than an int holds,
    // and gives -1.
    const std::vector<std::pair<juce::String, int>> cases { { "dizoda-1.3.2.sha", 1030299 },
                                                            { "fw.1.3.2.sha", 1030299 },
                                                            { "dizoda-fw.1.1.0p3.sha", 1010003 },
                                                            { "dizoda-1.3.2p5.sha", 1030205 },
                                                            { "132.sha", -1 },
                                                            { "dizoda-3000.0.0.sha", -1 } };
    for (auto& [name, expected] : cases)
        EXPECT_EQ (versionFromFileName (name), expected) << name;
}

TEST_F (FirmwareArchives, SearchPathsTakeArchivesByPrefixAndOrder)
{
    auto first = folder.getChildFile ("first");
    auto second = folder.getChildFile ("second");
    writeFile (first.getChildFile ("dizoda-1.3.2.vfw"), good ("1.3.2"));
    writeFile (first.getChildFile ("dizoda-1.2.0.vfw"), good ("1.2.0"));
    writeFile (first.getChildFile ("Dizoda-1.4.0.vfw"), good ("1.4.0")); // the prefix is compared with exact case
    writeFile (first.getChildFile ("other-1.5.0.vfw"), good ("1.5.0")); // no prefix
    writeFile (first.getChildFile ("dizoda-1.6.0.zip"), good ("1.6.0")); // not .vfw
    writeFile (first.getChildFile ("dizoda-broken.vfw"), juce::MemoryBlock ("x", 1));
    writeFile (first.getChildFile ("sub").getChildFile ("dizoda-1.7.0.vfw"), good ("1.7.0")); // not searched
    writeFile (second.getChildFile ("dizoda-1.3.2p5.vfw"), good ("1.3.2p5"));
    auto direct = writeFile (folder.getChildFile ("anything.bin"), good ("1.1.0")); // named directly: taken whatever its name

    // A path may name a folder or a single file, and an empty one adds nothing.
    auto engine = makeEngine ({ first.getFullPathName(), second.getFullPathName(), direct.getFullPathName(), "" });
    // The list is sorted by version and not by path or by the order of finding: 1.1.0 comes first
    // although its path is third. Its file name holds no version, so the number has to come from
    // inside the archive.
    EXPECT_EQ (engine->getAvailableFirmwares(), juce::StringArray ({ "1.1.0", "1.2.0", "1.3.2p5", "1.3.2" }));
    EXPECT_EQ (engine->getLatestAvailableFirmware(), "1.3.2");

    EXPECT_TRUE (engine->selectFirmware ("1.3.2p5"));
    EXPECT_EQ (engine->getSelectedVersion(), "1.3.2p5");
    // 1.4.0 exists on disk but was passed over for its capital letter, so it cannot be selected. A
    // failed selection keeps the previous one.
    EXPECT_FALSE (engine->selectFirmware ("1.4.0"));
    EXPECT_FALSE (engine->selectFirmware ("99999.0.0"));
    EXPECT_EQ (engine->getSelectedVersion(), "1.3.2p5");
}

TEST_F (FirmwareArchives, SecondArchiveOfOneVersionWins)
{
    auto first = folder.getChildFile ("a");
    auto second = folder.getChildFile ("b");
    // The two archives carry the same version but differ in the size of their first part, 100
    // against 200. The list shows the version once.
    writeFile (first.getChildFile ("dizoda-1.3.2.vfw"), makeFirmwareArchive ("dizoda-1.3.2.sha", dizodaParts ("1.3.2", 100, 100, 100)));
    writeFile (second.getChildFile ("dizoda-1.3.2.vfw"), makeFirmwareArchive ("dizoda-1.3.2.sha", dizodaParts ("1.3.2", 200, 100, 100)));

    auto engine = makeEngine ({ first.getFullPathName(), second.getFullPathName() });
    EXPECT_EQ (engine->getAvailableFirmwares(), juce::StringArray ({ "1.3.2" }));

    // The second archive's parts are the ones the engine holds: the first file can go, the second cannot.
    first.deleteRecursively();
    juce::FileInputStream stream (second.getChildFile ("dizoda-1.3.2.vfw"));
    EXPECT_EQ (engine->checkFirmwareFile (stream), 1030299);
}

TEST_F (FirmwareArchives, NoArchiveAnywhereLeavesTheListEmpty)
{
    // The folder exists but is empty. An empty list gives an empty latest version rather than an
    // error.
    auto engine = makeEngine ({ folder.getFullPathName() });
    EXPECT_TRUE (engine->getAvailableFirmwares().isEmpty());
    EXPECT_EQ (engine->getLatestAvailableFirmware(), "");
    EXPECT_FALSE (engine->selectFirmware ("1.3.2"));
}

TEST_F (FirmwareArchives, ZipAppendedToTheProgramFile)
{
    // The program carries its archives in a zip appended to it, entries in any case of name.
    juce::MemoryBlock program (5000);
    program.fillWith (0x7F);
    const auto appended = appendZip (program,
                                     makeZip ({ { "dizoda-1.3.2.vfw", good ("1.3.2") },
                                                { "DIZODA-1.4.0.VFW", good ("1.4.0") },
                                                { "brellow-1.5.0.vfw", good ("1.5.0") },
                                                { "dizoda-1.2.0.txt", good ("1.2.0") } },
                                              true));
    auto programFile = writeFile (folder.getChildFile ("Dizoda Firmware Updater"), appended);

    // The engines here are built directly, since makeEngine would set the program file back to one
    // that does not exist. With no paths given, whatever they find comes from the appended zip.
    FirmwareUpdater::setApplicationFileForSearch (programFile);
    juce::StringArray paths;
    FirmwareUpdater engine (builtInDocument(), "Dizoda", false, nullptr, paths, false);
    // DIZODA-1.4.0.VFW is passed over because the prefix is compared with exact case, and the .txt
    // entry because of its extension.
    EXPECT_EQ (engine.getAvailableFirmwares(), juce::StringArray ({ "1.3.2" }));

    // A device without a prefix takes every archive.
    FirmwareUpdater unknown (builtInDocument().replace ("\"Quenby\"", "\"Other\""), "Other", false, nullptr, paths, false);
    EXPECT_EQ (unknown.getAvailableFirmwares(), juce::StringArray ({ "1.3.2", "1.4.0", "1.5.0" }));
    // The setting is static and would otherwise outlive this test and its temporary folder.
    FirmwareUpdater::setApplicationFileForSearch (juce::File ("/nonexistent/updater-program"));
}

TEST_F (FirmwareArchives, PrefixesOfTheKnownDevices)
{
    EXPECT_EQ (FirmwareUpdater::getDevicePrefix ("Dizoda"), "dizoda");
    EXPECT_EQ (FirmwareUpdater::getDevicePrefix ("Brellow"), "brellow");
    EXPECT_EQ (FirmwareUpdater::getDevicePrefix ("Quenby"), "quenby");
    // The prefix is not always the device name in small letters: here the last letter is dropped.
    // The lookup is by exact case, and a name it does not know gives an empty prefix, which
    // accepts every archive.
    EXPECT_EQ (FirmwareUpdater::getDevicePrefix ("Vaelun"), "vaelu");
    EXPECT_EQ (FirmwareUpdater::getDevicePrefix ("dizoda"), "");
}
