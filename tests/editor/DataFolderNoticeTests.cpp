// Hostile data folders met at start-up: what the musician is told through the editor's dialogs, and that none of
// their files changed. Each case prepares the data folder before the processor is built, as a musician's disk
// would be when the editor starts.
#include "EditorFixture.h"

#include <BinaryData.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dizoda;
using namespace dizoda::test;

namespace
{
// File permissions do not stop root: as root, the file-system checks of this thread are made as "nobody" while
// the object lives, so a file with no read permission is one this thread cannot read.
struct ScopedUnprivilegedFiles
{
    ScopedUnprivilegedFiles()
    {
        if (::geteuid() == 0)
            ::setfsuid (65534);
    }

    ~ScopedUnprivilegedFiles()
    {
        if (::geteuid() == 0)
            ::setfsuid (0);
    }
};

std::string bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m.isEmpty() ? std::string() : std::string (static_cast<const char*> (m.getData()), m.getSize());
}

int countContaining (const std::vector<juce::String>& shown, const juce::String& text)
{
    return (int) std::count_if (shown.begin(), shown.end(), [&] (const juce::String& s) { return s.contains (text); });
}

const juce::String damagedPrefs ("<PROPERTIES><VALUE name=\"KnobBehavior\" val=\"Rotary\"/><VALUE name=\"knob_mo");

struct Opened
{
    explicit Opened (EditorRigOptions options)
        : rig (options)
    {
        rig.openEditor();
        rig.editor()->stopTimer (PluginAudioProcessorEditor::startupTimer);
    }

    EditorRig rig;
};
} // namespace

TEST (DataFolderNotices, ASecondDamageKeepsTheEarlierCopyAndSaysWhereTheNewOneIs)
{
    const std::string earlier = "<PROPERTIES><VALUE name=\"KnobBehavior\" val=\"Horizontal\"/>  the user's real settings, damaged once";
    juce::File dataFolder;

    EditorRigOptions options;
    options.variant = Variant::standalone;
    options.prepareDataFolder = [&] (juce::File folder)
    {
        dataFolder = folder;
        folder.createDirectory();
        folder.getChildFile ("Dizoda Editor Standalone.prefs.damaged").replaceWithData (earlier.data(), earlier.size());
        folder.getChildFile ("Dizoda Editor Standalone.prefs").replaceWithText (damagedPrefs);
    };

    Opened o (options);
    const auto second = dataFolder.getChildFile ("Dizoda Editor Standalone.prefs.damaged-2");
    ASSERT_TRUE (pumpUntil ([&] { return countContaining (o.rig.messagesShown, second.getFullPathName()) == 1; }));

    EXPECT_EQ (bytesOf (dataFolder.getChildFile ("Dizoda Editor Standalone.prefs.damaged")), earlier);
    EXPECT_EQ (second.loadFileAsString(), damagedPrefs);
    EXPECT_TRUE (o.rig.messagesShown[0].startsWith ("Warning : Zelk Dizoda: "));

    // The defaults were written over the damaged name only, and nothing more is said when the editor opens again.
    EXPECT_EQ (o.rig.prefs().getValue ("KnobBehavior"), "Vertical");
    o.rig.openEditor();
    pumpMessages (20);
    EXPECT_EQ (countContaining (o.rig.messagesShown, "could not be read"), 1);
}

TEST (DataFolderNotices, ASettingsFileThatCannotBeOpenedStaysAsItIsAndNothingIsSavedOverIt)
{
    juce::File prefsFile;
    const juce::String intact = juce::String::fromUTF8 (BinaryData::DEFAULTDizoda_Editor_Standalone_prefs, BinaryData::DEFAULTDizoda_Editor_Standalone_prefsSize)
                                    .replace ("\"Vertical\"", "\"Rotary\"");
    std::optional<ScopedUnprivilegedFiles> unprivileged;

    EditorRigOptions options;
    options.prepareDataFolder = [&] (juce::File folder)
    {
        folder.createDirectory();
        ::chmod (folder.getFullPathName().toRawUTF8(), 0777);
        prefsFile = folder.getChildFile ("Dizoda Editor.prefs");
        prefsFile.replaceWithText (intact);
        ::chmod (prefsFile.getFullPathName().toRawUTF8(), 0);
        unprivileged.emplace();
    };

    auto o = std::make_unique<Opened> (options);
    ASSERT_FALSE (juce::FileInputStream (prefsFile).openedOk()) << "the test needs a file it cannot read";
    ASSERT_TRUE (pumpUntil ([&] { return countContaining (o->rig.messagesShown, "cannot be opened") == 1; }));
    EXPECT_EQ (countContaining (o->rig.messagesShown, prefsFile.getFullPathName()), 1);

    // A save now would have replaced it: the settings live in memory only.
    o->rig.prefs().setValue ("KnobBehavior", "Horizontal");
    o->rig.prefs().saveIfNeeded();
    o->rig.closeEditor();
    o->rig.link.processor.reset();
    unprivileged.reset();

    ::chmod (prefsFile.getFullPathName().toRawUTF8(), 0644);
    EXPECT_EQ (prefsFile.loadFileAsString(), intact);
    EXPECT_FALSE (prefsFile.getSiblingFile ("Dizoda Editor.prefs.damaged").exists());
}

TEST (DataFolderNotices, ADataFolderWhereNothingCanBeSavedIsToldOnceWithTheReason)
{
    struct Case
    {
        const char* what;
        bool readOnly;
        const char* reason;
    };

    const Case cases[] = {
        { "a file", false, "is a file, not a folder" },
        { "read-only", true, "is read-only" },
    };

    for (const auto& c : cases)
    {
        juce::File dataFolder;
        std::optional<ScopedUnprivilegedFiles> unprivileged;
        EditorRigOptions options;
        options.prepareDataFolder = [&] (juce::File folder)
        {
            dataFolder = folder;

            if (c.readOnly)
            {
                folder.createDirectory();
                ::chmod (folder.getFullPathName().toRawUTF8(), 0555);
                unprivileged.emplace();
            }
            else
            {
                folder.getParentDirectory().createDirectory();
                folder.replaceWithText ("not a folder");
            }
        };

        {
            Opened o (options);
            ASSERT_TRUE (pumpUntil ([&] { return countContaining (o.rig.messagesShown, c.reason) == 1; })) << c.what;
            EXPECT_EQ (countContaining (o.rig.messagesShown, "Settings and presets cannot be saved"), 1) << c.what;

            // A second instance on the same data folder, in the same process, says nothing new.
            {
                PluginAudioProcessor second;
                pumpMessages (20);
                EXPECT_EQ (second.problems->getNumWaiting(), 0u) << c.what;
            }

            o.rig.closeEditor();
            o.rig.link.processor.reset();
            unprivileged.reset();

            // Nothing was written, and the file in the way is as it was (the temporary home goes with the rig).
            if (c.readOnly)
            {
                ::chmod (dataFolder.getFullPathName().toRawUTF8(), 0755);
                // Only this thread is refused the folder (the engine's MIDI thread, which saves what the instrument
                // sends, is not), so the test checks what the start-up itself would have written.
                EXPECT_FALSE (dataFolder.getChildFile ("PresetCategories.xml").exists()) << c.what;
            }
            else
                EXPECT_EQ (dataFolder.loadFileAsString(), "not a folder");
        }
    }
}
