// The library's folder tree on hostile libraries: directory loops, a link to the file system's root, thousands of
// sub-folders. The tree lists each real folder once, never leaves the library, stops at its bound, and the message
// thread keeps answering while the folders are read.
#include "EditorFixture.h"
#include "Presetsbrowser.h"
#include "PresetsDisplay.h"

#include <unistd.h>

using namespace dizoda;
using namespace dizoda::test;

namespace
{
// The longest time the message thread went without running a 10 ms timer.
struct MessageThreadWatch : juce::Timer
{
    MessageThreadWatch()
    {
        last = juce::Time::getMillisecondCounterHiRes();
        startTimer (10);
    }

    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        longestGapMs = juce::jmax (longestGapMs, now - last);
        last = now;
    }

    double last = 0, longestGapMs = 0;
};

// True once the value has stayed the same for a second (the sub-folders' lists are read one after the other).
template <typename Value>
struct Settles
{
    bool operator() (const Value& now)
    {
        const auto t = juce::Time::getMillisecondCounterHiRes();

        if (! seen || now != last)
        {
            seen = true;
            last = now;
            since = t;
        }

        return t - since > 1000.0;
    }

    bool seen = false;
    Value last {};
    double since = 0;
};

juce::StringArray treeFolders (Presetsbrowser& browser, const juce::File& root)
{
    juce::StringArray rows;

    for (int i = 0; i < browser.tree->getNumRowsInTree(); ++i)
        if (auto* item = browser.tree->getItemOnRow (i))
            rows.add (juce::File (item->getUniqueName()).getRelativePathFrom (root));

    return rows;
}
} // namespace

TEST (LibraryFolderScan, LoopsAndALinkToTheRootNeitherFreezeTheEditorNorShowTwice)
{
    juce::File library;
    EditorRigOptions options;
    options.prepareDataFolder = [&] (juce::File folder)
    {
        library = folder.getChildFile ("Presets Library");
        ASSERT_TRUE (library.getChildFile ("User/Live").createDirectory().wasOk());
        ASSERT_EQ (::symlink (".", library.getChildFile ("loop one").getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (::symlink (".", library.getChildFile ("loop two").getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (::symlink ("/", library.getChildFile ("User/root").getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (::symlink ("..", library.getChildFile ("User/Live/up").getFullPathName().toRawUTF8()), 0);
    };

    EditorRig rig (options);
    MessageThreadWatch watch;
    auto& editor = rig.openEditor();
    editor.stopTimer (PluginAudioProcessorEditor::startupTimer);
    editor.showLibrarian_k->triggerClick();
    auto& browser = *editor.panelLibrarian->presetsBrowser;
    watch.longestGapMs = 0; // the editor's own construction is not the scan

    // Loaded: every listed folder's own list is read, and the rows no longer change.
    juce::StringArray rows;
    Settles<juce::StringArray> settles;
    ASSERT_TRUE (pumpUntil ([&] {
        rows = treeFolders (browser, library);
        return settles (rows) && ! browser.folderList.isStillLoading() && rows.contains ("User/Live");
    },
                            60000));

    for (const auto& row : rows)
    {
        EXPECT_FALSE (row.contains ("loop")) << row;
        EXPECT_FALSE (row.contains ("root")) << row;
        EXPECT_FALSE (row.contains ("up")) << row;
    }

    EXPECT_EQ (rows.size(), 2 + 10) << rows.joinIntoString (", "); // User, User/Live, the factory folders
    EXPECT_LT (watch.longestGapMs, 3000.0);

    // Presets of every sub-folder (the page's default): each file once.
    juce::StringArray unique;
    auto files = dizoda::library::collectPresetFiles (library, true);
    for (const auto& f : files)
        unique.addIfNotAlreadyThere (f.getFullPathName());
    EXPECT_EQ (unique.size(), files.size());
    EXPECT_EQ (files.size(), 377);
}

TEST (LibraryFolderScan, ThousandsOfSubFoldersAreBoundedAndTheMessageThreadKeepsAnswering)
{
    juce::File library;
    EditorRigOptions options;
    options.prepareDataFolder = [&] (juce::File folder)
    {
        library = folder.getChildFile ("Presets Library");

        for (int i = 0; i < 5000; ++i)
            ASSERT_TRUE (library.getChildFile ("User/F" + juce::String (i)).createDirectory().wasOk());
    };

    EditorRig rig (options);
    MessageThreadWatch watch;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto& editor = rig.openEditor();
    editor.stopTimer (PluginAudioProcessorEditor::startupTimer);
    editor.showLibrarian_k->triggerClick();
    auto& browser = *editor.panelLibrarian->presetsBrowser;
    watch.longestGapMs = 0; // the editor's own construction is not the scan

    int rows = -1;
    Settles<int> settles;
    ASSERT_TRUE (pumpUntil ([&] {
        rows = browser.tree->getNumRowsInTree();
        return settles (rows) && ! browser.folderList.isStillLoading() && rows > 0;
    },
                            60000));

    std::cout << "5,000 sub-folders: tree settled after " << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - start)
              << " ms, longest message-thread gap " << juce::roundToInt (watch.longestGapMs) << " ms, " << rows << " rows\n";
    EXPECT_EQ (rows, dizoda::library::FolderGate::defaultMaxFolders - 1);
    // The bounded tree is filled on the message thread in one go: about 1 s on a quiet sanitizer build, several
    // seconds under a fully loaded test run. What must never come back is the editor held for good.
    EXPECT_LT (watch.longestGapMs, 10000.0);
}
