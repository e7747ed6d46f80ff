// The library's folder tree and the preset table's sub-folder search on hostile libraries: directory loops, a link
// to the file system's root, thousands of sub-folders. Each real folder is listed once, the library is never left,
// the walk stops at its bound, and the message thread keeps answering while the folders are walked.
#include "EditorFixture.h"
#include "Presetsbrowser.h"
#include "PresetsDisplay.h"
#include "SysexReader.h"

#include <functional>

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

    // Measures from now on.
    void restart()
    {
        last = juce::Time::getMillisecondCounterHiRes();
        longestGapMs = 0;
    }

    // The longest gap, counting the one still open (a wait whose condition already holds runs no timer).
    double longestGapUntilNow() const { return juce::jmax (longestGapMs, juce::Time::getMillisecondCounterHiRes() - last); }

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

// The message thread's longest gap that a responsive editor gives on a loaded sanitizer run: the walks on their
// threads leave it 30-120 ms (the machine's own load, mostly); a tree filled on the message thread gave 340-970 ms
// and a sub-folder search walked there about 860 ms.
constexpr double maxGapMs = 300.0;

juce::File writePreset (const juce::File& file, const juce::String& name)
{
    file.getParentDirectory().createDirectory();
    SysexReader r;
    r.setPresetName (name);
    EXPECT_TRUE (r.writePresetToFile (file));
    return file;
}

// The table's names, in row order (sorted by name).
std::string names (PresetsDisplay& table)
{
    juce::StringArray rows;

    for (int row = 0; row < table.getNumRows(); ++row)
        rows.add (table.getRowAttribute (row, "name"));

    rows.sortNatural();
    return rows.joinIntoString (",").toStdString();
}

// A left-button mouse event on a component, at a point in its own coordinates.
juce::MouseEvent buttonEvent (juce::Component& c, juce::Point<float> at)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &c, &c, now, at, now, 1, false);
}

// The switch clicked through its own mouse handlers.
void clickButton (juce::Button& button)
{
    const auto at = button.getLocalBounds().getCentre().toFloat();
    juce::Component& pressed = button;
    pressed.mouseDown (buttonEvent (button, at));
    pressed.mouseUp (buttonEvent (button, at));
}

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
    watch.restart(); // the editor's own construction is not the scan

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
    EXPECT_LT (watch.longestGapUntilNow(), maxGapMs);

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
    watch.restart(); // the editor's own construction is not the scan

    int rows = -1;
    Settles<int> settles;
    ASSERT_TRUE (pumpUntil ([&] {
        rows = browser.tree->getNumRowsInTree();
        return settles (rows) && ! browser.folderList.isStillLoading() && rows > 0;
    },
                            60000));

    std::cout << "5,000 sub-folders: tree settled after " << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - start)
              << " ms, longest message-thread gap " << juce::roundToInt (watch.longestGapUntilNow()) << " ms, " << rows << " rows\n";
    EXPECT_EQ (rows, dizoda::library::FolderGate::defaultMaxFolders - 1);
    // The folders are walked on the list thread and the tree takes the finished rows in one step: a few
    // milliseconds.
    EXPECT_LT (watch.longestGapUntilNow(), maxGapMs);
}

TEST (LibraryFolderScan, TheSubFolderSearchKeepsTheMessageThreadAnsweringAndEndsWithEachPresetOnce)
{
    struct Case
    {
        const char* name;
        bool onTheScanThread; // too large to be listed at once
        std::function<void (const juce::File& shown)> make;
    };

    const Case cases[] = {
        // Deeper than the presets' folders, which the breadth-first walk meets before the gate's bound.
        { "5,000 sub-folders", true, [] (const juce::File& shown)
          {
              for (int i = 0; i < 5000; ++i)
                  ASSERT_TRUE (shown.getChildFile ("Many/More/F" + juce::String (i)).createDirectory().wasOk());
          } },
        { "two loops, a link to the root and one up", false, [] (const juce::File& shown)
          {
              ASSERT_EQ (::symlink (".", shown.getChildFile ("loop one").getFullPathName().toRawUTF8()), 0);
              ASSERT_EQ (::symlink (".", shown.getChildFile ("loop two").getFullPathName().toRawUTF8()), 0);
              ASSERT_EQ (::symlink ("/", shown.getChildFile ("Deep/root").getFullPathName().toRawUTF8()), 0);
              ASSERT_EQ (::symlink ("..", shown.getChildFile ("Deep/up").getFullPathName().toRawUTF8()), 0);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::File shown;
        EditorRigOptions options;
        options.prepareDataFolder = [&] (juce::File folder)
        {
            shown = folder.getChildFile ("Presets Library/Test");
            writePreset (shown.getChildFile ("Top.syx"), "Top");
            writePreset (shown.getChildFile ("Deep/Below.syx"), "Below");
            writePreset (shown.getChildFile ("Deep/Deeper/Bottom.syx"), "Bottom");
            c.make (shown);
        };

        EditorRig rig (options);
        auto& editor = rig.openEditor();
        editor.stopTimer (PluginAudioProcessorEditor::startupTimer);
        editor.showLibrarian_k->triggerClick();
        auto& page = *editor.panelLibrarian;
        auto& table = *page.presetsDisplay;
        ASSERT_TRUE (pumpUntil ([&] { return ! page.presetsBrowser->folderList.isStillLoading(); }, 60000));
        page.stopTimer (PanelLibrarian::folderReselectTimer);
        auto& tree = *page.presetsBrowser->tree;
        ASSERT_TRUE (pumpUntil ([&] {
            tree.setSelectedFile (shown);
            return tree.getSelectedFile (0) == shown;
        }));
        ASSERT_TRUE (pumpUntil ([&] { return table.currentFolder == shown && ! table.isLoading(); }, 60000));

        if (page.searchSubfoldersButton->getToggleState())
            clickButton (*page.searchSubfoldersButton);

        ASSERT_TRUE (pumpUntil ([&] { return ! table.isLoading(); }, 60000));
        ASSERT_EQ (names (table), "Top");

        // On: while the folders are walked the table keeps the rows it had; then every preset below, each once.
        MessageThreadWatch watch;
        clickButton (*page.searchSubfoldersButton);
        ASSERT_TRUE (table.searchSubfolders);
        EXPECT_EQ (table.isLoading(), c.onTheScanThread);
        bool keptItsRows = true;
        ASSERT_TRUE (pumpUntil ([&] {
            if (table.isLoading())
                keptItsRows = keptItsRows && names (table) == "Top";
            return ! table.isLoading();
        },
                                60000));
        EXPECT_TRUE (keptItsRows);
        EXPECT_EQ (names (table), "Below,Bottom,Top");
        std::cout << c.name << ": sub-folder search, longest message-thread gap " << juce::roundToInt (watch.longestGapUntilNow()) << " ms\n";
        EXPECT_LT (watch.longestGapUntilNow(), maxGapMs);

        // Off again before a walk can end: the walk's rows never come.
        clickButton (*page.searchSubfoldersButton);
        clickButton (*page.searchSubfoldersButton);
        clickButton (*page.searchSubfoldersButton);
        ASSERT_FALSE (table.searchSubfolders);
        ASSERT_TRUE (pumpUntil ([&] { return ! table.isLoading(); }, 60000));
        drainMessages();
        EXPECT_EQ (names (table), "Top");
        EXPECT_LT (watch.longestGapUntilNow(), maxGapMs);

        // On once more, and the editor closed while the walk may still run.
        clickButton (*page.searchSubfoldersButton);
        rig.closeEditor();
    }
}
