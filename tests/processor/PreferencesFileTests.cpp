// The preferences file's own reader and writer: hostile values on disk are read without JUCE's parser and saved back
// in JUCE's own format, a save never waits for the disk, and a write stopped half-way leaves the old file whole.
#include "TempFolder.h"

#include <BinaryData.h>
#include <DataFolder.h>
#include <OutsideInput.h>
#include <PreferencesFile.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace dizoda;

namespace
{
std::string bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m.isEmpty() ? std::string() : std::string (static_cast<const char*> (m.getData()), m.getSize());
}

// Runs the work on a thread of its own and fails (without waiting for ever) when it takes longer than the limit.
bool finishesWithin (std::chrono::seconds limit, std::function<void()> work)
{
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    std::thread ([done, work = std::move (work)] { work(); done->set_value(); }).detach();
    return finished.wait_for (limit) == std::future_status::ready;
}

// The values JUCE's own PropertiesFile reads from the file.
juce::StringPairArray readByJuce (const juce::File& file)
{
    juce::PropertiesFile::Options options = getPreferencesOptions (false);
    options.doNotSave = true;
    juce::PropertiesFile juceFile (file, options);
    return juceFile.getAllProperties();
}

juce::String repeated (const juce::String& piece, int times)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < times; ++i)
        out << piece;
    return out.toUTF8();
}

std::vector<juce::File> temporaryFilesBeside (const juce::File& file)
{
    std::vector<juce::File> found;
    for (const auto& entry : juce::RangedDirectoryIterator (file.getParentDirectory(), false, "." + file.getFileName() + ".tmp-*",
                                                            juce::File::findFiles))
        found.push_back (entry.getFile());
    return found;
}

struct Hostile
{
    const char* what;
    juce::String value;
    bool isElement; // JUCE writes it as a child element, and both readers give it back in one line
};

std::vector<Hostile> hostileValues()
{
    const auto manyNames = [] (const char* prefix, int count)
    {
        juce::String element ("<N");
        for (int i = 0; i < count; ++i)
            element << " " << prefix << i << "=\"1\"";
        return element + "/>";
    };

    const auto nested = [] (int levels) { return repeated ("<e>", levels) + repeated ("</e>", levels); };

    return {
        { "the hang document", "<a><b=\"<?x?>y\"/></a>", false },
        { "the hang document after a slash", "<b/ x=\"<?x?>y\">", false },
        { "the hang document with a nameless attribute", "<b @=\"<?x?>y\">", false },
        { "nesting hidden in a value", "<a><b=\"" + repeated ("<c>", 5000) + "\"/></a>", false },
        { "a processing instruction", "<?x y?><a/>", false },
        { "a DOCTYPE", "<!DOCTYPE a SYSTEM \"/dev/zero\"><a/>", false },
        { "300 KB of text", repeated ("abcdefghij", 30000), false },
        { "50,000 characters JUCE escapes one by one", repeated (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 50000), false },
        { "1,000 distinct names in one element", manyNames ("a", 1000), true },
        { "1,020 other names (the file would pass the limit of distinct names)", manyNames ("b", 1020), false },
        { "an element nested 14 levels", nested (14), true },
        { "an element nested 15 levels (the file would pass the limit)", nested (15), false },
        { "the CC mapping as the processor stores it", juce::ValueTree ("CCMAPPING").setProperty ("7", "Output Volume", nullptr).setProperty ("74", "Filter <Cutoff> & \"Q\"", nullptr).toXmlString(), true },
        { "an element with text and children", "<ROWS a=\"1\">text <b/> more</ROWS>", true },
        { "quotes, ampersands and new lines", "say \"hi\" & <go>\nthen\r\n\ttab", false },
    };
}
} // namespace

// Every hostile value on disk is read without JUCE's parser, in bounded time, and a save of all of them completes
// with a file that JUCE's PropertiesFile and our reader read back alike: text values as they were, element values
// as the element in one line.
TEST (PreferencesFile, HostileValuesOnDiskAreReadAndSavedAsBothReadersReadThemBack)
{
    test::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("Dizoda Editor.prefs");
    const auto values = hostileValues();

    // The file on disk as a hand-made one would hold them: every value as an attribute (JUCE's writer escapes it).
    {
        juce::XmlElement document ("PROPERTIES");
        for (const auto& v : values)
        {
            auto* e = document.createNewChildElement ("VALUE");
            e->setAttribute ("name", v.what);
            e->setAttribute ("val", v.value);
        }
        ASSERT_TRUE (document.writeTo (file));
    }

    std::unique_ptr<PreferencesFile> prefs;
    ASSERT_TRUE (finishesWithin (std::chrono::seconds (60), [&]
                                 {
        auto read = PreferencesFile::readFile (file);
        ASSERT_TRUE (read.ok()) << read.error;
        prefs = std::make_unique<PreferencesFile> (file, read.values, -1); }))
        << "reading the file did not end";
    ASSERT_NE (prefs, nullptr);

    for (const auto& v : values)
        EXPECT_EQ (prefs->getValue (v.what), v.value) << v.what;

    prefs->setValue ("KnobBehavior", "Rotary");
    ASSERT_TRUE (finishesWithin (std::chrono::seconds (60), [&] { EXPECT_TRUE (prefs->saveIfNeeded()); EXPECT_TRUE (prefs->flush()) << prefs->getLastSaveError(); }))
        << "the save did not end";

    const auto ours = PreferencesFile::readFile (file);
    ASSERT_TRUE (ours.ok()) << ours.error;
    const auto juces = readByJuce (file);
    EXPECT_TRUE (ours.values == juces);
    EXPECT_EQ (ours.values.size(), (int) values.size() + 1);
    EXPECT_EQ (ours.values["KnobBehavior"], "Rotary");

    for (const auto& v : values)
    {
        const auto expected = v.isElement ? outside::xml (v.value, outside::Kind::preferencesFile).xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                          : v.value;
        EXPECT_EQ (ours.values[v.what], expected) << v.what;
        EXPECT_EQ (juces[v.what], ours.values[v.what]) << v.what;
    }

    // The element values are in the file as elements, as JUCE writes them.
    const auto written = juce::String::fromUTF8 (bytesOf (file).data(), (int) bytesOf (file).size());
    EXPECT_TRUE (written.contains ("<VALUE name=\"the CC mapping as the processor stores it\">")) << written.substring (0, 400);
    EXPECT_TRUE (written.contains ("<CCMAPPING 7=\"Output Volume\""));
    EXPECT_TRUE (written.contains ("val=\"&lt;a&gt;&lt;b=&quot;&lt;?x?&gt;y&quot;/&gt;&lt;/a&gt;\""));
}

// What JUCE's PropertiesFile writes today, byte for byte: older builds and JUCE itself read our file as their own.
TEST (PreferencesFile, WritesTheFileByteForByteAsJucesPropertiesFile)
{
    test::TempFolder tmp;
    const auto theirs = tmp.folder.getChildFile ("juce.prefs");
    const auto oursFile = tmp.folder.getChildFile ("ours.prefs");

    // The default file's values, and values of every kind the editor stores.
    auto defaults = PreferencesFile::read (juce::MemoryBlock (BinaryData::DEFAULTDizoda_Editor_Standalone_prefs,
                                                              (size_t) BinaryData::DEFAULTDizoda_Editor_Standalone_prefsSize));
    ASSERT_TRUE (defaults.ok() && defaults.holdsSettings) << defaults.error;
    auto values = defaults.values;
    ASSERT_GT (values.size(), 50);
    values.set ("CCMAPPING", juce::ValueTree ("CCMAPPING").setProperty ("7", "Output Volume", nullptr).toXmlString());
    values.set ("modifiedRows", "<modifiedRows 0=\"1\" 1=\"0\"/>");
    values.set ("PresetSelectorFolder", juce::CharPointer_UTF8 ("/home/m\xc3\xbcsician/Presets & \"Sounds\" <new>"));
    values.set ("DefaultMidiOutput", "A long device name that is longer than the line JUCE wraps its attributes at, surely");
    values.set ("multiLine", "one\ntwo\r\nthree\ttab");
    values.set ("empty", "");

    {
        juce::PropertiesFile juceFile (theirs, getPreferencesOptions (false));
        juceFile.getAllProperties().addArray (values);
        ASSERT_TRUE (juceFile.save());
    }
    {
        PreferencesFile prefs (oursFile, values, -1);
        ASSERT_TRUE (prefs.save());
        ASSERT_TRUE (prefs.flush()) << prefs.getLastSaveError();
    }

    EXPECT_EQ (bytesOf (oursFile), bytesOf (theirs));
    EXPECT_TRUE (PreferencesFile::readFile (theirs).values == readByJuce (oursFile));
}

// Characters an XML document cannot carry would make JUCE write a file no conforming reader takes: they are left
// out, and the file stays readable by both readers.
TEST (PreferencesFile, CharactersXmlCannotCarryAreLeftOutAndTheFileStaysReadable)
{
    test::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("Dizoda Editor.prefs");
    juce::StringPairArray values (false);
    values.set ("DefaultMidiInput", juce::String ("Port\x01 with\x1f control") + juce::String::charToString ((juce::juce_wchar) 0xfffe));
    values.set (juce::String ("key\x02"), "value");
    values.set ("CCMAPPING", "<CCMAPPING 7=\"Output&#9;Volume\"/>");

    PreferencesFile prefs (file, values, -1);
    ASSERT_TRUE (prefs.save());
    ASSERT_TRUE (prefs.flush()) << prefs.getLastSaveError();

    const auto back = PreferencesFile::readFile (file);
    ASSERT_TRUE (back.ok()) << back.error;
    EXPECT_EQ (back.values["DefaultMidiInput"], "Port with control");
    EXPECT_EQ (back.values["key"], "value");
    EXPECT_EQ (back.values["CCMAPPING"], "<CCMAPPING 7=\"Output&#9;Volume\"/>");
    EXPECT_TRUE (back.values == readByJuce (file));
}

// A save hands the content over and returns: while the disk holds the writer, saves and changes go on at once, and
// what lands is the latest content, written whole.
TEST (PreferencesFile, ASaveNeverWaitsForTheDiskAndTheLatestContentLands)
{
    test::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("Dizoda Editor.prefs");

    std::mutex lock;
    std::condition_variable released;
    bool release = false;
    int writes = 0;
    PreferencesFile::setWriteInterruptionForTests ([&] (const juce::File&)
                                                   {
        std::unique_lock<std::mutex> l (lock);
        ++writes;
        released.wait (l, [&] { return release; });
        return true; });

    {
        PreferencesFile prefs (file, -1);
        prefs.setValue ("KnobBehavior", "Rotary");
        ASSERT_TRUE (prefs.saveIfNeeded());

        // The first write is held at the disk; every save meanwhile returns at once.
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i)
        {
            prefs.setValue ("step", i);
            EXPECT_TRUE (prefs.saveIfNeeded());
        }
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5));
        EXPECT_FALSE (file.existsAsFile());

        {
            const std::lock_guard<std::mutex> l (lock);
            release = true;
        }
        released.notify_all();

        // Destroyed with a change not yet handed over: it is written before the object is gone.
        prefs.setValue ("last", "kept");
    }

    PreferencesFile::setWriteInterruptionForTests ({});

    const auto back = PreferencesFile::readFile (file);
    ASSERT_TRUE (back.ok()) << back.error;
    EXPECT_EQ (back.values["KnobBehavior"], "Rotary");
    EXPECT_EQ (back.values["step"], "99");
    EXPECT_EQ (back.values["last"], "kept");
    EXPECT_LE (writes, 3) << "only the latest content waits for the writer";
    EXPECT_TRUE (temporaryFilesBeside (file).empty());
}

// A crash once the temporary file is complete (the writer stopped there) leaves the old file whole and readable;
// the next save replaces it.
TEST (PreferencesFile, AWriteStoppedAfterTheTemporaryFileLeavesTheOldFileWhole)
{
    test::TempFolder tmp;
    const auto paths = DataFolderPaths::forDataFolder (tmp.folder);
    StartupLog log;
    layOutDataFolder (paths, log);
    const auto file = paths.dataFolder.getChildFile ("Dizoda Editor.prefs");
    const auto before = bytesOf (file);
    ASSERT_FALSE (before.empty());

    PreferencesFile::setWriteInterruptionForTests ([] (const juce::File&) { return false; });
    {
        auto prefs = openPreferences (paths, false, log);
        prefs->setValue ("KnobBehavior", "Rotary");
        EXPECT_TRUE (prefs->saveIfNeeded());
        EXPECT_FALSE (prefs->flush());
        EXPECT_TRUE (prefs->getLastSaveError().contains ("stopped")) << prefs->getLastSaveError();
    }
    PreferencesFile::setWriteInterruptionForTests ({});

    EXPECT_EQ (bytesOf (file), before);
    const auto left = temporaryFilesBeside (file);
    ASSERT_EQ (left.size(), 1u) << "the stopped write left its temporary file, as a crash would";
    EXPECT_EQ (PreferencesFile::readFile (left.front()).values["KnobBehavior"], "Rotary") << "and it was complete";

    {
        auto prefs = openPreferences (paths, false, log);
        EXPECT_EQ (prefs->getValue ("KnobBehavior"), "Vertical");
        EXPECT_TRUE (log.getNotices().empty());
        prefs->setValue ("KnobBehavior", "Horizontal");
        EXPECT_TRUE (prefs->save());
    }

    EXPECT_EQ (openPreferences (paths, false, log)->getValue ("KnobBehavior"), "Horizontal");
    EXPECT_EQ (readByJuce (file)["KnobBehavior"], "Horizontal");
}

// A save that would write a file larger than a preferences file may be (so refused at the next start) keeps the old
// file and says why.
TEST (PreferencesFile, ContentTooLargeToBeReadBackIsNotWrittenAndTheOldFileStays)
{
    test::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("Dizoda Editor.prefs");
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"KnobBehavior\" val=\"Rotary\"/></PROPERTIES>"));
    const auto before = bytesOf (file);

    // 600,000 characters that take 6 bytes each once written.
    PreferencesFile prefs (file, -1);
    prefs.setValue ("huge", repeated (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 600000));
    EXPECT_TRUE (prefs.saveIfNeeded());
    EXPECT_FALSE (prefs.flush());
    EXPECT_TRUE (prefs.getLastSaveError().contains ("larger than")) << prefs.getLastSaveError();
    EXPECT_EQ (bytesOf (file), before);
}

// A document read again is not parsed again, but what a read gives always belongs to the bytes given: documents that
// differ in one byte (same length), a refused one and an empty one, read in turns, each give their own values.
TEST (PreferencesFile, EachReadGivesWhatItsOwnBytesSayWhenDocumentsAlternate)
{
    const auto document = [] (const char* value)
    {
        juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"KnobBehavior\" val=\"");
        text << value << "\"/>\n</PROPERTIES>\n";
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    };

    struct Case
    {
        juce::MemoryBlock bytes;
        juce::String knobBehavior;
        bool ok, holdsSettings;
    };

    const juce::String broken ("<PROPERTIES><VALUE name=\"KnobBehavior\" val=\"Vertical\"");
    const std::vector<Case> cases {
        { document ("Vertical"), "Vertical", true, true },
        { document ("Verticam"), "Verticam", true, true },
        { document ("Vertical"), "Vertical", true, true },
        { juce::MemoryBlock (broken.toRawUTF8(), broken.getNumBytesAsUTF8()), {}, false, false },
        { document ("Vertical"), "Vertical", true, true },
        { juce::MemoryBlock(), {}, false, false },
        { document ("Rotary"), "Rotary", true, true },
        { document ("Rotary"), "Rotary", true, true },
    };

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto result = PreferencesFile::read (cases[i].bytes);
        EXPECT_EQ (result.ok(), cases[i].ok) << "read " << i;
        EXPECT_EQ (result.holdsSettings, cases[i].holdsSettings) << "read " << i;
        EXPECT_EQ (result.values["KnobBehavior"], cases[i].knobBehavior) << "read " << i;
        EXPECT_EQ (result.values.size(), cases[i].ok ? 1 : 0) << "read " << i;
    }

    // What a caller does with its result is its own: the next read of the same bytes is untouched by it.
    auto first = PreferencesFile::read (document ("Vertical"));
    first.values.set ("KnobBehavior", "changed by the caller");
    first.values.set ("Extra", "1");
    const auto again = PreferencesFile::read (document ("Vertical"));
    EXPECT_EQ (again.values["KnobBehavior"], "Vertical");
    EXPECT_FALSE (again.values.containsKey ("Extra"));
}
