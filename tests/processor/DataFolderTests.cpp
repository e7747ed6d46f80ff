/*
 * Exercises the set-up of the editor's data folder: laying out folders and default files, opening
 * the preferences and filling in defaults, restoring the CC mapping, the CV label table, and
 * unpacking the factory presets. The folder tests work in a temporary folder and follow the
 * start-up order: paths are derived first, layOutDataFolder writes what is absent, openPreferences
 * reads the settings and applyPreferenceDefaults completes them. A StartupLog is handed along
 * these steps and collects problems and notices, which the tests then search. The
 * PreferenceDefaults fixture does the layout before each of its tests, so a test can replace the
 * preferences file between layout and opening. The tests use inotify and POSIX calls directly, so
 * they need Linux.
 */
#include "TempFolder.h"

#include <BinaryData.h>
#include <DataFolder.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <functional>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dizoda;

namespace
{
// Builds an archive in memory from pairs of entry name and content. Names go in exactly as given,
// which lets a test add an entry such as "../outside.syx" that points out of the target folder.
juce::MemoryBlock makeZip (const std::vector<std::pair<juce::String, juce::String>>& entries)
{
    juce::ZipFile::Builder builder;

    // The builder takes ownership of the streams and reads them when writeToStream runs. The last
    // argument of MemoryInputStream makes the stream keep its own copy of the text, so it does not
    // depend on the string's buffer staying alive.
    for (const auto& [name, content] : entries)
        builder.addEntry (new juce::MemoryInputStream (content.toRawUTF8(), content.getNumBytesAsUTF8(), true),
                          9,
                          name,
                          juce::Time::getCurrentTime());

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

// Reads the names straight from the XML elements, so the order checked is the one on disk and not
// the order of a loaded property set. A file that cannot be parsed gives an empty array, so check
// the size before trusting an index.
juce::StringArray keysInFileOrder (const juce::File& prefsFile)
{
    juce::StringArray keys;

    if (auto xml = juce::parseXML (prefsFile))
        for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
            keys.add (e->getStringAttribute ("name"));

    return keys;
}
} // namespace

// Neither the data folder nor its parent exists yet, so the layout has to create the whole chain
// of folders as well as the files.
TEST (DataFolder, FirstLayoutCreatesFoldersAndByteExactDefaultFiles)
{
    test::TempFolder tmp;
    const auto paths = DataFolderPaths::forDataFolder (tmp.folder.getChildFile ("Zelk Music Inc./Dizoda"));
    StartupLog log;

    layOutDataFolder (paths, log);

    EXPECT_TRUE (log.isEmpty()) << log.getProblems().joinIntoString ("\n");
    EXPECT_TRUE (paths.hardwareBankFolder.isDirectory());
    EXPECT_TRUE (paths.userFolder.isDirectory());
    EXPECT_EQ (paths.userFolder.getParentDirectory(), paths.presetsLibraryFolder);

    juce::MemoryBlock categories;
    ASSERT_TRUE (paths.categoriesFile.loadFileAsData (categories));
    // The fixed size guards the embedded resource itself. Comparing the file with the resource
    // would still pass if both had changed together.
    EXPECT_EQ (categories.getSize(), 729u);
    EXPECT_EQ (categories, juce::MemoryBlock (BinaryData::PresetCategories_xml, (size_t) BinaryData::PresetCategories_xmlSize));

    juce::MemoryBlock plugin, standalone;
    ASSERT_TRUE (paths.dataFolder.getChildFile ("Dizoda Editor.prefs").loadFileAsData (plugin));
    ASSERT_TRUE (paths.dataFolder.getChildFile ("Dizoda Editor Standalone.prefs").loadFileAsData (standalone));
    // Both builds start from the same default content, 4132 bytes. Other tests use this size to
    // tell that a default file is untouched.
    EXPECT_EQ (plugin.getSize(), 4132u);
    EXPECT_EQ (plugin, standalone);
}

// Pins the text and the parsed form of the category file. Tag names that start with a digit are
// not valid in standard XML, but JUCE's parser accepts them, so another XML reader may refuse this
// file.
TEST (DataFolder, CategoryFileLayoutIsTheDocumentedOne)
{
    const juce::String text (BinaryData::PresetCategories_xml, (size_t) BinaryData::PresetCategories_xmlSize);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<CATEGORY>\n  <1 Name=\"MISC\"/>\n"));
    EXPECT_TRUE (text.endsWith ("  <32 Name=\"MISC\"/>\n</CATEGORY>\n"));
    // A carriage return would mean that line endings were converted somewhere, which would also
    // break the byte count of 729.
    EXPECT_FALSE (text.containsChar ('\r'));

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 32);
    // Child indexes start at 0 and the tags at 1, so index 19 is the element tagged 20.
    EXPECT_EQ (xml->getChildElement (19)->getTagName(), "20");
    EXPECT_EQ (xml->getChildElement (19)->getStringAttribute ("Name"), "SEQUENCE");
    EXPECT_EQ (xml->getChildElement (21)->getStringAttribute ("Name"), "USER");
}

// Two of the three default files exist beforehand with content that no default has, so any rewrite
// would show.
TEST (DataFolder, ExistingFilesAreNeverOverwritten)
{
    test::TempFolder tmp;
    const auto paths = DataFolderPaths::forDataFolder (tmp.folder);
    ASSERT_TRUE (paths.categoriesFile.replaceWithText ("renamed by the librarian"));
    ASSERT_TRUE (paths.dataFolder.getChildFile ("Dizoda Editor.prefs").replaceWithText ("<PROPERTIES/>"));
    StartupLog log;

    layOutDataFolder (paths, log);

    EXPECT_EQ (paths.categoriesFile.loadFileAsString(), "renamed by the librarian");
    EXPECT_EQ (paths.dataFolder.getChildFile ("Dizoda Editor.prefs").loadFileAsString(), "<PROPERTIES/>");
    // The file that was absent is still written in full: the presence of the others does not stop
    // the layout.
    EXPECT_EQ (paths.dataFolder.getChildFile ("Dizoda Editor Standalone.prefs").getSize(), 4132);
}

// The path of the category file is taken by a folder. The layout must leave that folder standing
// and not replace it with a file.
TEST (DataFolder, AFolderNamedLikeTheCategoryFileKeepsItFromBeingWritten)
{
    test::TempFolder tmp;
    const auto paths = DataFolderPaths::forDataFolder (tmp.folder);
    ASSERT_TRUE (paths.categoriesFile.createDirectory().wasOk());
    StartupLog log;

    layOutDataFolder (paths, log);

    EXPECT_TRUE (paths.categoriesFile.isDirectory());
}

// The data folder would lie beneath a plain file, so it cannot be created. Unlike a folder with
// its permissions removed, this also fails for root, so the test gives the same result for any
// user.
TEST (DataFolder, UnwritableDataFolderIsLoggedAndPassedOver)
{
    test::TempFolder tmp;
    const auto blocker = tmp.folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder should be"));
    const auto paths = DataFolderPaths::forDataFolder (blocker.getChildFile ("Dizoda"));
    StartupLog log;

    layOutDataFolder (paths, log);
    auto prefs = openPreferences (paths, false, log);
    // Even with nowhere to write, openPreferences must hand back a usable object, because the next
    // step dereferences it.
    ASSERT_NE (prefs, nullptr);
    applyPreferenceDefaults (*prefs, paths, log);

    // The preferences still work from memory.
    EXPECT_EQ (prefs->getValue ("FirmwareVersion"), "disconnected");
    const auto problems = log.getProblems();
    EXPECT_GE (problems.size(), 3);
    EXPECT_TRUE (problems.joinIntoString ("\n").contains ("Hardware bank"));
}

// The first call must also create the folders a and b. The second content is shorter on purpose:
// writing 3 bytes over the old 16 without cutting the rest would leave "newg old content".
TEST (DataFolder, CreateFileAndFillFromMemoryReplacesTheWholeContent)
{
    test::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("a/b/c.bin");

    ASSERT_TRUE (createFileAndFillFromMemory (file, "long old content", 16));
    ASSERT_TRUE (createFileAndFillFromMemory (file, "new", 3));
    EXPECT_EQ (file.loadFileAsString(), "new");

    // Only the target remains: no temporary file is left beside it.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

//==============================================================================
class PreferenceDefaults : public ::testing::Test
{
protected:
    // Runs before each test on a newly built fixture, so no test sees the files or log entries of
    // another.
    void SetUp() override
    {
        paths = DataFolderPaths::forDataFolder (tmp.folder);
        layOutDataFolder (paths, log);
    }

    // Opens the plug-in's preferences in the order a start uses: open first, then defaults. The
    // result is dereferenced unchecked, so openPreferences must not return null here. Tests that
    // read the file back afterwards reset the returned pointer first, so that the changes are on
    // disk.
    std::unique_ptr<PreferencesFile> open()
    {
        auto prefs = openPreferences (paths, false, log);
        applyPreferenceDefaults (*prefs, paths, log);
        return prefs;
    }

    test::TempFolder tmp;
    DataFolderPaths paths;
    // Shared by SetUp and every open() within one test, so entries add up. Tests therefore search
    // for a text of their own or count the notices cumulatively.
    StartupLog log;
};

// The default file supplies the keys at indexes 0 to 57. The five keys it lacks follow at 58 to
// 62, which is why at least 63 are required.
TEST_F (PreferenceDefaults, FirstStartAppendsTheMissingKeysAfterTheDefaultFileAndResetsTheRunKeys)
{
    auto prefs = open();
    // Lets go of the preferences before the file is examined, so that the added keys have been
    // written.
    prefs.reset();

    const auto file = paths.dataFolder.getChildFile ("Dizoda Editor.prefs");
    const auto keys = keysInFileOrder (file);
    ASSERT_GE (keys.size(), 63);
    EXPECT_EQ (keys[0], "KnobBehavior");
    EXPECT_EQ (keys[57], "CCMAPPING");
    EXPECT_EQ (keys.joinIntoString (",", 58, 5),
               "PresetSelectorFolder,CurrentWorkingDirectory,CurrentWorkingDirectorySequence,CurrentWorkingDirectoryBank,AutoSend");

    juce::PropertiesFile reread (file, getPreferencesOptions (false));
    EXPECT_EQ (reread.getValue ("HardwareIsConnected"), "0");
    EXPECT_EQ (reread.getValue ("FirmwareVersion"), "disconnected");
    EXPECT_TRUE (reread.containsKey ("DelayFilterControlInSendAll"));
    // The default file holds this key with an empty value, and that counts as present, so the
    // default "0" is not applied. The fallback "x" would show up if the key were absent.
    EXPECT_EQ (reread.getValue ("DelayFilterControlInSendAll", "x"), "");
    EXPECT_EQ (reread.getValue ("PresetSelectorFolder"), paths.hardwareBankFolder.getFullPathName());
    EXPECT_EQ (reread.getValue ("CurrentWorkingDirectory"), paths.userFolder.getFullPathName());
    EXPECT_EQ (reread.getValue ("CurrentWorkingDirectoryBank"), paths.dataFolder.getFullPathName());
    EXPECT_EQ (reread.getValue ("AutoSend"), "1");

    // The standalone's file is untouched: each build opens only its own.
    EXPECT_EQ (paths.dataFolder.getChildFile ("Dizoda Editor Standalone.prefs").getSize(), 4132);
}

// Walks through the rule for defaults: an absent key gets its default, while a stored value stays,
// even an empty one. HardwareIsConnected and FirmwareVersion are the exceptions, as they are reset
// at every start whatever was stored.
TEST_F (PreferenceDefaults, AbsentKeysGetDefaultsPresentOnesAreKeptEvenWhenEmpty)
{
    struct Case
    {
        const char* key;
        const char* stored; // nullptr: the key is absent from the file
        const char* expected;
    };

    // An empty string and nullptr mean different things here. KnobBehavior stored as "" stays "",
    // but without the key it becomes "Vertical".
    const Case cases[] = {
        { "KnobBehavior", nullptr, "Vertical" },
        { "KnobBehavior", "Rotary", "Rotary" },
        { "KnobBehavior", "", "" },
        { "TooltipsActive", nullptr, "1" },
        { "TooltipsActive", "0", "0" },
        { "MidiPortWarnings", nullptr, "1" },
        { "DelayFilterControlInSendAll", nullptr, "0" },
        { "PreferencesShouldFade", nullptr, "1" },
        { "SearchSubfolders", "", "" },
        { "AutoSend", "0", "0" },
        { "expandView", nullptr, "1" },
        { "RELEASE_MODE", nullptr, "1" },
        { "RELEASE_MODE", "0", "0" },
        { "HardwareIsConnected", "1", "0" },
        { "HardwareIsConnected", nullptr, "0" },
        { "FirmwareVersion", "1.1.1", "disconnected" },
        { "FirmwareVersion", "", "disconnected" },
    };

    const auto file = paths.dataFolder.getChildFile ("Dizoda Editor.prefs");

    for (const auto& c : cases)
    {
        {
            // The inner scope ends the seeding object before open() reads the same file, so two
            // objects do not hold it at once. The key is removed first because the file carries
            // over from the previous case, and a nullptr case must really start without it.
            juce::PropertiesFile seed (file, getPreferencesOptions (false));
            seed.removeValue (c.key);

            if (c.stored != nullptr)
                seed.setValue (c.key, juce::String (c.stored));

            ASSERT_TRUE (seed.save());
        }

        auto prefs = open();
        EXPECT_TRUE (prefs->containsKey (c.key)) << c.key;
        EXPECT_EQ (prefs->getValue (c.key, "<none>"), juce::String (c.expected))
            << c.key << " stored as " << (c.stored != nullptr ? c.stored : "<absent>");
    }
}

// The file breaks off inside an attribute, as after an interrupted write. The start goes on with
// defaults, while the original bytes stay available under the .damaged name.
TEST_F (PreferenceDefaults, DamagedFileIsKeptAsideAndTheDefaultsAreUsed)
{
    const auto file = paths.dataFolder.getChildFile ("Dizoda Editor.prefs");
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"KnobBeh"));

    auto prefs = open();

    EXPECT_EQ (prefs->getValue ("KnobBehavior"), "Vertical");
    EXPECT_EQ (file.getSiblingFile ("Dizoda Editor.prefs.damaged").loadFileAsString(), "<PROPERTIES><VALUE name=\"KnobBeh");
    EXPECT_TRUE (log.getProblems().joinIntoString ("\n").contains ("could not be read"));
}

TEST_F (PreferenceDefaults, HostileFileIsMovedAsideUnreadAndTheDefaultsAreUsed)
{
    // 100,000 opening tags of 7 bytes make about 700,000 bytes, which stays below the limit of
    // 1,048,576. The file is therefore refused for its depth and not for its size.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<VALUE>";
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // Each case must be refused for its own reason. The invalid UTF-8 is reported at byte 44
    // because "<PROPERTIES>" takes 12 bytes and the text from "<VALUE" up to the opening quote of
    // val takes 32, so the first bad byte has the zero-based offset 44. The last case exceeds the
    // limit by its tags alone, since the spaces fill exactly 1,048,576 bytes.
    const Case cases[] = {
        { "DOCTYPE naming /dev/zero", "<!DOCTYPE PROPERTIES SYSTEM \"/dev/zero\"><PROPERTIES/>", "declares a DOCTYPE" },
        { "100,000 nested elements", "<PROPERTIES>" + deep, "nests elements deeper than 16 levels" },
        { "invalid UTF-8 in the middle", "<PROPERTIES><VALUE name=\"KnobBehavior\" val=\"\xc0\xaf\"/></PROPERTIES>", "not valid UTF-8 at byte 44" },
        { "larger than 1 MiB", "<PROPERTIES>" + std::string (1 << 20, ' ') + "</PROPERTIES>", "larger than 1048576 bytes" },
    };
    for (const auto& c : cases)
    {
        const auto file = paths.dataFolder.getChildFile ("Dizoda Editor.prefs");
        const auto aside = file.getSiblingFile ("Dizoda Editor.prefs.damaged");
        // Clears the copy of the previous case. Otherwise the next one would get a numbered name
        // and the comparison below would read the old bytes.
        aside.deleteFile();
        // Written as raw data because one case is not valid UTF-8 and must reach the disk
        // unaltered.
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));

        auto prefs = open();

        EXPECT_EQ (prefs->getValue ("KnobBehavior"), "Vertical") << c.what;
        juce::MemoryBlock kept;
        ASSERT_TRUE (aside.loadFileAsData (kept)) << c.what;
        EXPECT_EQ (kept, juce::MemoryBlock (c.bytes.data(), c.bytes.size())) << c.what;
        // The log still holds the reasons of earlier cases. The check works because the four
        // reason texts differ.
        EXPECT_TRUE (log.getProblems().joinIntoString ("\n").contains (c.reason)) << c.what << ": " << log.getProblems().joinIntoString ("\n");
    }
}

// Every damage keeps its own copy: the earlier ones, which may hold the musician's real settings, are never
// replaced, and each notice names the copy it made.
TEST_F (PreferenceDefaults, EveryDamageKeepsItsOwnCopyAndSaysWhereItIs)
{
    const auto file = paths.dataFolder.getChildFile ("Dizoda Editor.prefs");
    const juce::String damages[] = {
        "<PROPERTIES><VALUE name=\"KnobBeh",                        // not well-formed: moved aside
        "<OTHER/>",                                                // well-formed, no settings: copied aside
        "<!DOCTYPE PROPERTIES SYSTEM \"/dev/zero\"><PROPERTIES/>", // refused by the checks: moved aside
    };
    const char* const names[] = { "Dizoda Editor.prefs.damaged", "Dizoda Editor.prefs.damaged-2", "Dizoda Editor.prefs.damaged-3" };

    // On pass i the new copy must land under names[i]. On the last pass the log holds three
    // notices, the newest names the copy ending in .damaged-3, and all three copies must still
    // have their own content.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (file.replaceWithText (damages[i]));
        auto prefs = open();
        EXPECT_EQ (prefs->getValue ("KnobBehavior"), "Vertical");

        const auto notices = log.getNotices();
        // One more notice for each damage, counted from the start of the test, so the layout in
        // SetUp must not have added any.
        ASSERT_EQ ((int) notices.size(), i + 1);
        EXPECT_TRUE (notices.back().text.contains (paths.dataFolder.getChildFile (names[i]).getFullPathName())) << notices.back().text;

        for (int earlier = 0; earlier <= i; ++earlier)
            EXPECT_EQ (paths.dataFolder.getChildFile (names[earlier]).loadFileAsString(), damages[earlier]) << i;
    }
}

// A settings file whose values hold documents that made JUCE's parser loop for ever (a device name, a hand-edited
// file) is an intact file: read as it is, and saved back with the defaults added, readable by JUCE too.
TEST_F (PreferenceDefaults, ValuesHoldingHangDocumentsAreKeptAndSavedBack)
{
    const auto file = paths.dataFolder.getChildFile ("Dizoda Editor.prefs");
    const juce::String hang ("<a><b=\"<?x?>y\"/></a>");
    // The val attribute is the escaped form of the string above, so reading it must give back
    // exactly that string. The mapping is stored as a nested element and not as an attribute, so
    // both ways of holding a value are covered.
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"DefaultMidiInput\" val=\"&lt;a&gt;&lt;b=&quot;&lt;?x?&gt;y&quot;/&gt;&lt;/a&gt;\"/>"
                                       "<VALUE name=\"CCMAPPING\"><CCMAPPING 7=\"Output Volume\"/></VALUE></PROPERTIES>"));

    auto prefs = open();
    EXPECT_TRUE (log.getNotices().empty());
    EXPECT_EQ (prefs->getValue ("DefaultMidiInput"), hang);
    EXPECT_EQ (restoreCcMapping (*prefs)["7"].toString(), "Output Volume");
    EXPECT_EQ (prefs->getValue ("KnobBehavior"), "Vertical");
    prefs.reset();

    juce::PropertiesFile reread (file, getPreferencesOptions (false));
    EXPECT_EQ (reread.getValue ("DefaultMidiInput"), hang);
    // A value stored as a nested element comes back from JUCE as the text of that element.
    EXPECT_EQ (reread.getValue ("CCMAPPING"), "<CCMAPPING 7=\"Output Volume\"/>");
    EXPECT_EQ (reread.getValue ("KnobBehavior"), "Vertical");
    // Keeps this second reader from writing the file when it is destroyed.
    reread.setNeedsToBeSaved (false);
}

// An empty string means that the folder can be written. The two failures are told apart: the path
// itself is a file, or a file stands where one of its parent folders should be.
TEST (DataFolder, WhyNothingCanBeSavedNamesTheCause)
{
    test::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("file");
    ASSERT_TRUE (file.replaceWithText ("x"));

    EXPECT_EQ (whyDataFolderCannotBeWritten (tmp.folder), juce::String());
    EXPECT_TRUE (whyDataFolderCannotBeWritten (file).contains ("is a file, not a folder"));
    EXPECT_TRUE (whyDataFolderCannotBeWritten (file.getChildFile ("Dizoda")).contains ("is a file where a folder should be"));
    EXPECT_EQ (tmp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "the probe is removed";
}

// Counts the files created in the folder through inotify, because a probe that is removed at once
// would not show in a listing afterwards.
TEST (DataFolder, AWritableFolderIsTriedByWritingOnlyOnceUntilItsModeChanges)
{
    // Every processor of a host asks; only the first writes its probe into the folder.
    test::TempFolder tmp;
    // Non-blocking, so that reading an empty queue returns at once with an error and ends the
    // counting loop instead of waiting for ever.
    const int watch = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE (watch, 0);
    ASSERT_GE (::inotify_add_watch (watch, tmp.folder.getFullPathName().toRawUTF8(), IN_CREATE), 0);

    // Drains the queue and returns the number of creations since the previous call. Each call
    // therefore starts from zero, and the checks below depend on their order.
    const auto filesCreated = [watch]
    {
        int count = 0;
        // Aligned for inotify_event because the bytes are read through a pointer of that type.
        alignas (inotify_event) char buffer[4096];

        // One read can return several events of different length. Each is a fixed header followed
        // by len bytes of name, so the step to the next one must add both.
        for (ssize_t n; (n = ::read (watch, buffer, sizeof (buffer))) > 0;)
            for (char* p = buffer; p < buffer + n; p += sizeof (inotify_event) + reinterpret_cast<inotify_event*> (p)->len)
                ++count;

        return count;
    };

    EXPECT_EQ (whyDataFolderCannotBeWritten (tmp.folder), juce::String());
    EXPECT_EQ (filesCreated(), 1);

    for (int again = 0; again < 3; ++again)
        EXPECT_EQ (whyDataFolderCannotBeWritten (tmp.folder), juce::String());

    // Three further questions created no file: the answer was given without a new probe.
    EXPECT_EQ (filesCreated(), 0);

    // Its mode changed (it may have become read-only): tried again.
    ASSERT_EQ (::chmod (tmp.folder.getFullPathName().toRawUTF8(), 0750), 0);
    EXPECT_EQ (whyDataFolderCannotBeWritten (tmp.folder), juce::String());
    EXPECT_EQ (filesCreated(), 1);
    ::close (watch);
}

// Both builds hold their preferences open at the same time on the same folder, and a change saved
// by one must not reach the other.
TEST_F (PreferenceDefaults, StandaloneAndPluginKeepSeparateFiles)
{
    auto plugin = openPreferences (paths, false, log);
    auto standalone = openPreferences (paths, true, log);

    EXPECT_EQ (plugin->getFile().getFileName(), "Dizoda Editor.prefs");
    EXPECT_EQ (standalone->getFile().getFileName(), "Dizoda Editor Standalone.prefs");
    EXPECT_EQ (plugin->getFile().getParentDirectory(), paths.dataFolder);

    plugin->setValue ("KnobBehavior", "Rotary");
    ASSERT_TRUE (plugin->save());
    // applyPreferenceDefaults has not run here, so "Vertical" comes from the standalone's own
    // default file.
    EXPECT_EQ (openPreferences (paths, true, log)->getValue ("KnobBehavior"), "Vertical");
}

//==============================================================================
TEST_F (PreferenceDefaults, CcMappingIsRestoredFromTheDefaultFile)
{
    auto prefs = open();
    const auto mapping = restoreCcMapping (*prefs);

    EXPECT_EQ (mapping.getType().toString(), "CCMAPPING");
    EXPECT_EQ (mapping.getNumProperties(), 73);
    EXPECT_EQ (mapping["73"].toString(), "Arp Run");
    EXPECT_EQ (mapping["19"].toString(), "Filter Cutoff");
    EXPECT_EQ (mapping.getNumChildren(), 0);
}

// Text that cannot be used must still give a tree of type CCMAPPING, just without properties, so
// callers need not handle an invalid tree. The DOCTYPE case contains a usable mapping after the
// declaration and is refused all the same.
TEST_F (PreferenceDefaults, CcMappingFromValueTable)
{
    struct Case
    {
        const char* stored;
        int expectedProperties;
    };

    const Case cases[] = {
        { "<CCMAPPING 7=\"Output Volume\" 74=\"Filter Cutoff\"/>", 2 },
        { "", 0 },
        { "garbage that is no XML", 0 },
        { "<CCMAPPING 7=\"unterminated", 0 },
        { "<!DOCTYPE CCMAPPING SYSTEM \"/dev/zero\"><CCMAPPING 7=\"Output Volume\"/>", 0 },
    };

    auto prefs = open();

    for (const auto& c : cases)
    {
        prefs->setValue ("CCMAPPING", juce::String (c.stored));
        const auto mapping = restoreCcMapping (*prefs);
        EXPECT_EQ (mapping.getType().toString(), "CCMAPPING") << c.stored;
        EXPECT_EQ (mapping.getNumProperties(), c.expectedProperties) << c.stored;
    }
}

//==============================================================================
TEST (CvSpecialValues, HoldsThe97UniqueEightCharacterLabels)
{
    juce::ValueTree tree ("CVSpecialValues");
    fillCvSpecialValues (tree);

    ASSERT_EQ (tree.getNumProperties(), 97);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "0");
    EXPECT_EQ (tree.getPropertyName (96).toString(), "252");

    juce::StringArray labels;

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto label = tree[tree.getPropertyName (i)].toString();
        EXPECT_EQ (label.length(), 8) << label;
        // A repeated label is not added again, so the final count would fall below 97. Labels must
        // be unique because findCvCodeForLabel goes from label back to code.
        labels.addIfNotAlreadyThere (label);
    }

    EXPECT_EQ (labels.size(), 97);
}

// The label must match with its padding: "  SUB ON" with two leading spaces gives 91, while "SUB
// ON" is not found. Not found is -1 because 0 is a valid code.
TEST (CvSpecialValues, LookUpBothWays)
{
    juce::ValueTree tree ("CVSpecialValues");
    fillCvSpecialValues (tree);

    EXPECT_EQ (tree["100"].toString(), "FILT RES");
    EXPECT_EQ (tree["165"].toString(), "RTCHT CT");
    EXPECT_EQ (findCvCodeForLabel (tree, "  SUB ON"), 91);
    EXPECT_EQ (findCvCodeForLabel (tree, " Default"), 0);
    EXPECT_EQ (findCvCodeForLabel (tree, "SUST PED"), 252);
    EXPECT_EQ (findCvCodeForLabel (tree, "SUB ON"), -1);
}

//==============================================================================
TEST (FactoryPresets, ExtractionIsNeededWhenTheFolderIsMissingOrHasNoSubFolder)
{
    test::TempFolder tmp;
    const auto factory = tmp.folder.getChildFile ("Zelk Music");

    EXPECT_TRUE (factoryPresetsNeedExtraction (factory));

    ASSERT_TRUE (factory.createDirectory().wasOk());
    ASSERT_TRUE (factory.getChildFile ("loose.syx").replaceWithText ("x"));
    EXPECT_TRUE (factoryPresetsNeedExtraction (factory));

    ASSERT_TRUE (factory.getChildFile (".hidden").createDirectory().wasOk());
    EXPECT_FALSE (factoryPresetsNeedExtraction (factory));

    ASSERT_TRUE (factory.getChildFile (".hidden").deleteRecursively());
    ASSERT_TRUE (factory.getChildFile ("Mine").createDirectory().wasOk());
    EXPECT_FALSE (factoryPresetsNeedExtraction (factory));
}

// The folder is read as juce::File::containsSubDirectories() reads it, for every kind of entry a folder can hold.
TEST (FactoryPresets, ASubFolderIsFoundAsJuceFindsIt)
{
    struct Case
    {
        const char* what;
        // Puts the entry into the folder and returns whether that worked. The second path lies
        // outside the folder and does not exist yet, so a case can make it a folder or a file, or
        // leave it absent for a dangling link.
        std::function<bool (const juce::File& folder, const juce::File& elsewhere)> make;
        bool needsExtraction;
    };

    const auto link = [] (const juce::File& target, const juce::File& at) { return ::symlink (target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()) == 0; };

    // Links are judged by their target: one to a folder counts as a subfolder, while one to a file
    // or to nothing does not. A folder whose name is only dots is passed over too, although it is
    // a real folder.
    const std::vector<Case> cases {
        { "nothing", [] (const juce::File&, const juce::File&) { return true; }, true },
        { "plain files only", [] (const juce::File& f, const juce::File&) { return f.getChildFile ("a.syx").replaceWithText ("x") && f.getChildFile (".b").replaceWithText ("x"); }, true },
        { "a folder named with dots only", [] (const juce::File& f, const juce::File&) { return ::mkdir (f.getChildFile ("...").getFullPathName().toRawUTF8(), 0700) == 0; }, true },
        { "a link to a folder", [link] (const juce::File& f, const juce::File& e) { return e.createDirectory().wasOk() && link (e, f.getChildFile ("linked")); }, false },
        { "a link to a file", [link] (const juce::File& f, const juce::File& e) { return e.replaceWithText ("x") && link (e, f.getChildFile ("linked")); }, true },
        { "a dangling link", [link] (const juce::File& f, const juce::File& e) { return link (e.getChildFile ("gone"), f.getChildFile ("linked")); }, true },
        { "a named pipe", [] (const juce::File& f, const juce::File&) { return ::mkfifo (f.getChildFile ("fifo").getFullPathName().toRawUTF8(), 0600) == 0; }, true },
        { "a folder among files", [] (const juce::File& f, const juce::File&) { return f.getChildFile ("a.syx").replaceWithText ("x") && f.getChildFile ("Mine").createDirectory().wasOk(); }, false },
    };

    for (const auto& c : cases)
    {
        test::TempFolder tmp;
        const auto factory = tmp.folder.getChildFile ("Zelk Music");
        ASSERT_TRUE (factory.createDirectory().wasOk());
        ASSERT_TRUE (c.make (factory, tmp.folder.getChildFile ("elsewhere"))) << c.what;

        EXPECT_EQ (factoryPresetsNeedExtraction (factory), c.needsExtraction) << c.what;
        // Compares with JUCE itself as well as with the table, so a change in JUCE's behaviour
        // would show up here.
        EXPECT_EQ (factoryPresetsNeedExtraction (factory), ! factory.containsSubDirectories()) << c.what;
    }

    // A folder that cannot be listed holds nothing found, as for JUCE.
    test::TempFolder tmp;
    const auto closed = tmp.folder.getChildFile ("Zelk Music");
    // Holds a real subfolder, so the result below comes from the folder being closed and not from
    // it being empty.
    ASSERT_TRUE (closed.getChildFile ("Mine").createDirectory().wasOk());
    ASSERT_EQ (::chmod (closed.getFullPathName().toRawUTF8(), 0), 0);

    if (auto* listed = ::opendir (closed.getFullPathName().toRawUTF8()))
        ::closedir (listed); // root lists any folder: nothing to compare
    else
        EXPECT_EQ (factoryPresetsNeedExtraction (closed), ! closed.containsSubDirectories());

    ::chmod (closed.getFullPathName().toRawUTF8(), 0700);
}

// Covers three entries at once: one whose file exists and keeps the user's content, one that is
// new and gets written, and one that leads out of the library and is refused.
TEST (FactoryPresets, ExtractionKeepsExistingFilesAndRefusesEntriesOutsideTheLibrary)
{
    test::TempFolder tmp;
    const auto library = tmp.folder.getChildFile ("Presets Library");
    ASSERT_TRUE (library.getChildFile ("Zelk Music/A/one.syx").create().wasOk());
    ASSERT_TRUE (library.getChildFile ("Zelk Music/A/one.syx").replaceWithText ("edited by the user"));

    const auto zip = makeZip ({ { "Zelk Music/A/one.syx", "factory one" },
                                { "Zelk Music/B/two.syx", "factory two" },
                                { "../outside.syx", "escaped" } });
    StartupLog log;

    // The result is false although two.syx is written, so false does not mean that nothing was
    // extracted.
    EXPECT_FALSE (extractFactoryPresets (zip.getData(), zip.getSize(), library, log));

    EXPECT_EQ (library.getChildFile ("Zelk Music/A/one.syx").loadFileAsString(), "edited by the user");
    EXPECT_EQ (library.getChildFile ("Zelk Music/B/two.syx").loadFileAsString(), "factory two");
    // The entry "../outside.syx", taken from the library folder, would end up directly in the
    // temporary folder.
    EXPECT_FALSE (tmp.folder.getChildFile ("outside.syx").exists());
    EXPECT_TRUE (log.getProblems().joinIntoString ("\n").contains ("outside"));
}

TEST (FactoryPresets, BrokenArchiveIsReportedAndWritesNothing)
{
    test::TempFolder tmp;
    // Starts with the signature of a zip entry but has no central directory, so a check of the
    // first four bytes alone would take it for an archive.
    const char garbage[] = "PK\x03\x04 this is not really an archive";
    StartupLog log;

    EXPECT_FALSE (extractFactoryPresets (garbage, sizeof (garbage), tmp.folder, log));
    EXPECT_FALSE (log.isEmpty());
    EXPECT_EQ (tmp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
}
