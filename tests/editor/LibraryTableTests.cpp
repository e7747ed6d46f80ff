// The library side of the librarian page in the editor: the preset table (listing, search, sorting, loading,
// renaming, categories, copy and paste, delete, drops) and the folder tree (menus, drops, hover), with a picture
// of the page.
#include "CategoriesEditor.h"
#include "DragDescription.h"
#include "EditorFixture.h"
#include "HardwareBank.h"
#include "PanelShare.h"
#include "PresetsDisplay.h"
#include "Presetsbrowser.h"
#include "processor/TempFolder.h"

namespace dizoda::test
{
namespace
{
    // Stands in for the editor's dialogs. Every handler answers on the spot, before the call that
    // opened the dialog returns, so a test sets its answers first and reads the records straight
    // after. The handlers capture this, so the object must stay at one address while the editor
    // can still open a dialog.
    struct Answers
    {
        explicit Answers (PluginAudioProcessorEditor& editor)
        {
            // Recorded as "title / text" in one string, which is the form the tests compare
            // against.
            editor.dialogs.showMessage = [this] (const juce::String& title, const juce::String& text, std::function<void()> closed)
            {
                messages.add (title + " / " + text);
                // The caller may pass no callback, and calling an empty std::function would throw.
                if (closed)
                    closed();
            };
            // Only the title is kept. The body text is dropped, so a test can tell that a question
            // was asked but not how it was worded.
            editor.dialogs.askOkCancel = [this] (const juce::String& title, const juce::String&, std::function<void (bool)> answered)
            {
                questions.add (title);
                if (answered)
                    answered (okAnswer);
            };
            // There is no cancel path here: the callback gets nextText as it stands, even when it
            // is empty. The text offered to the user as a starting value is ignored.
            editor.dialogs.askForText = [this] (const juce::String& title, const juce::String&, const juce::String&, std::function<void (juce::String)> accepted)
            {
                questions.add (title);
                if (accepted)
                    accepted (nextText);
            };
            // The items are recorded before the choice is carried out, so the record shows the
            // menu as it was opened. Choosing Copy, for example, cannot make the Paste of that
            // same menu look enabled.
            editor.dialogs.showMenu = [this] (const juce::PopupMenu& menu, const juce::PopupMenu::Options&, std::function<void (int)> chosen)
            {
                menus.push_back (itemsOf (menu));
                if (chosen)
                    chosen (nextMenuItem);
            };
        }

        // Flattens the top level of a menu into its texts, leaving out separators and marking
        // disabled items with " (off)". A search for plain "Delete" therefore finds it only when
        // it is both present and enabled.
        static juce::StringArray itemsOf (const juce::PopupMenu& menu)
        {
            juce::StringArray items;
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                if (! it.getItem().isSeparator)
                    items.add (it.getItem().text + (it.getItem().isEnabled ? "" : " (off)"));
            return items;
        }

        // Both lists grow through a whole test. Tests that count or index the messages depend on
        // all that came before, or clear the list first.
        juce::StringArray messages, questions;
        std::vector<juce::StringArray> menus;
        bool okAnswer = true;
        juce::String nextText;
        // The item's result number, not its position in the recorded list. It stays in force for
        // each later menu until changed, and 0 is what JUCE reports for a menu closed without a
        // choice.
        int nextMenuItem = 0;
    };

    // Writes a preset file, creating the parent folders as needed. The file name and the name
    // stored inside are separate arguments, so a test can make them differ. A failed write is
    // reported but does not stop the calling test.
    juce::File writePreset (const juce::File& file, const juce::String& name, int category = 0)
    {
        file.getParentDirectory().createDirectory();
        SysexReader r;
        r.setPresetName (name);
        r.setPresetCategory (category);
        EXPECT_TRUE (r.writePresetToFile (file));
        return file;
    }

    // Builds a single click at position 0, 0 for calling mouse handlers directly, without a real
    // pointer. The modifiers alone make it a left click (the default) or a popup-menu click.
    juce::MouseEvent mouseEvent (juce::Component* on, juce::ModifierKeys mods = {})
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, on, on, juce::Time(), {},
                                 juce::Time(), 1, false);
    }

    // An open editor showing the librarian page, with the dialogs answered by Answers and an empty
    // folder "Test" in the presets library to work in.
    struct LibraryRig
    {
        LibraryRig()
            : editor (rig.openEditor()), answers (editor), page (*editor.panelLibrarian), table (*page.presetsDisplay), browser (*page.presetsBrowser)
        {
            // Stopped before messages are first pumped, so that it cannot fire in the middle of a
            // test.
            editor.stopTimer (PluginAudioProcessorEditor::startupTimer);
            // triggerClick only posts the click. The page is shown once the messages are drained.
            editor.showLibrarian_k->triggerClick();
            drainMessages();
            // The page re-selects the remembered folder once the tree is read; the tests select folders themselves.
            page.stopTimer (PanelLibrarian::folderReselectTimer);
            page.getSync().setAutoSend (false);
            root = rig.processor().getDataFolderPaths().presetsLibraryFolder;
            folder = root.getChildFile ("Test");
            folder.createDirectory();
        }

        // Loads a folder and waits for its rows, whether they are read at once or in the
        // background. A timeout fails the test but only returns from this method, because
        // ASSERT_TRUE leaves just the function it stands in.
        void show (const juce::File& f)
        {
            table.loadData (f);
            ASSERT_TRUE (pumpUntil ([this] { return ! table.isLoading(); }));
        }

        // Reads the attribute row by row from the top, so comparing the result with a list checks
        // the sort order as well as the content.
        juce::StringArray column (const juce::String& attribute)
        {
            juce::StringArray values;
            for (int row = 0; row < table.getNumRows(); ++row)
                values.add (table.getRowAttribute (row, attribute));
            return values;
        }

        // Gives the first row with exactly this name, case included, or -1 when there is none.
        // Rows move with sorting and renaming, so tests look them up afresh instead of keeping the
        // number.
        int rowOf (const juce::String& name)
        {
            return column ("name").indexOf (name);
        }

        bool treeLoaded()
        {
            // Both conditions are needed: a list that is no longer loading may still have given
            // the tree no rows to select.
            browser.folderList.refresh();
            return pumpUntil ([this] { return ! browser.folderList.isStillLoading() && browser.tree->getNumRowsInTree() > 0; });
        }

        // Sub-folders are listed as their parents open: wait until the folder's row exists, then select it.
        bool selectFolder (const juce::File& f)
        {
            // The selection is tried again at each pass until the tree reports this very folder.
            // For a folder that never appears, the result is false after the timeout.
            return pumpUntil ([&] {
                browser.tree->setSelectedFile (f);
                return browser.tree->getSelectedFile (0) == f;
            });
        }

        void click (juce::Button& b)
        {
            // The button's callback runs while the messages are drained, so its direct effects can
            // be checked as soon as this returns.
            b.triggerClick();
            drainMessages();
        }

        // The constructor binds these in the order they are declared: the editor comes from the
        // rig, and the answers, page, table and browser from the editor. Moving one above what it
        // is made from would use an unset reference.
        EditorRig rig;
        PluginAudioProcessorEditor& editor;
        Answers answers;
        PanelLibrarian& page;
        PresetsDisplay& table;
        Presetsbrowser& browser;
        juce::File root, folder;
    };
} // namespace

TEST (LibraryTable, ListsSearchesAndSorts)
{
    LibraryRig r;
    // The mixed case and the numbers 9 and 10 matter: a plain character sort would put "Warm PADS"
    // before "bass 10", and "Bass 10" before "Bass 9".
    writePreset (r.folder.getChildFile ("Warm PADS.syx"), "Warm PADS", 14);
    writePreset (r.folder.getChildFile ("bass 10.syx"), "bass 10", 5);
    writePreset (r.folder.getChildFile ("Bass 9.syx"), "Bass 9", 5);
    writePreset (r.folder.getChildFile ("Odd.syx"), "Odd", 30);
    writePreset (r.folder.getChildFile ("Sub/Deep Pad.syx"), "Deep Pad", 14);
    // The button may start on or off, so it is clicked only when on. With sub-folders off, "Deep
    // Pad" must stay out of the listing that follows.
    if (r.page.searchSubfoldersButton->getToggleState())
        r.click (*r.page.searchSubfoldersButton);
    ASSERT_FALSE (r.table.searchSubfolders);
    r.show (r.folder);

    // Sorted by name at first, naturally and case ignored.
    EXPECT_EQ (r.column ("name"), juce::StringArray ({ "Bass 9", "bass 10", "Odd", "Warm PADS" }));
    // Category number 30 is listed as MISC, while 5 and 14 give BASS and PADS.
    EXPECT_EQ (r.column ("category")[r.rowOf ("Odd")], "MISC");

    r.click (*r.page.sortButton1);
    EXPECT_EQ (r.column ("category"), juce::StringArray ({ "BASS", "BASS", "MISC", "PADS" }));
    // The arrow of the column in charge of the order is fully opaque and the other is dimmed to
    // 0.4.
    EXPECT_FLOAT_EQ (r.page.sortButton1->getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (r.page.sortButton2->getAlpha(), 0.4f);
    // Column 2 is the name and false means backwards, which gives the first listing in reverse.
    // This goes straight to the table, so the page's own name button still stands at forwards.
    r.table.sortOrderChanged (2, false);
    EXPECT_EQ (r.column ("name"), juce::StringArray ({ "Warm PADS", "Odd", "bass 10", "Bass 9" }));

    // The change notification is asked for with true and arrives as a message, so the filter has
    // run only after the drain. Case is ignored: "pad" finds "Warm PADS".
    r.page.searchField->setText ("pad", true);
    drainMessages();
    ASSERT_EQ (r.table.getNumRows(), 1);
    EXPECT_EQ (r.table.getRowAttribute (0, "name"), "Warm PADS");
    EXPECT_EQ (r.table.getRowAttribute (0, "path"), r.folder.getChildFile ("Warm PADS.syx").getFullPathName());

    // The search text is still "pad", so turning on sub-folders adds only "Deep Pad" from "Sub" to
    // the one row already found.
    r.click (*r.page.searchSubfoldersButton);
    EXPECT_TRUE (r.table.searchSubfolders);
    EXPECT_EQ (r.column ("name"), juce::StringArray ({ "Deep Pad", "Warm PADS" })); // in the order of the page's name button

    // A folder that does not exist leaves the rows in place.
    r.table.loadData (r.folder.getChildFile ("missing"));
    EXPECT_EQ (r.table.getNumRows(), 2);
}

TEST (LibraryTable, AColumnHeaderSortsAsItsArrowDoes)
{
    LibraryRig r;
    writePreset (r.folder.getChildFile ("Pad.syx"), "Pad", 14);
    writePreset (r.folder.getChildFile ("Bass.syx"), "Bass", 5);
    writePreset (r.folder.getChildFile ("Odd.syx"), "Odd", 30);
    r.show (r.folder);
    ASSERT_EQ (r.column ("name"), juce::StringArray ({ "Bass", "Odd", "Pad" }));

    // A click on the category header turns the category arrow and sorts by category; a second turns it back.
    const bool arrowBefore = r.page.sortButton1->getToggleState();
    // The expected orders follow the category, not the name: by name "Odd" would come second as
    // well, but categories 5, 14 and 30 give BASS, PADS and MISC, sorted here by their texts.
    r.click (*r.page.headerHitArea1);
    EXPECT_NE (r.page.sortButton1->getToggleState(), arrowBefore);
    EXPECT_EQ (r.column ("category"), juce::StringArray ({ "BASS", "MISC", "PADS" }));
    EXPECT_FLOAT_EQ (r.page.sortButton1->getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (r.page.sortButton2->getAlpha(), 0.4f);
    r.click (*r.page.headerHitArea1);
    EXPECT_EQ (r.page.sortButton1->getToggleState(), arrowBefore);
    EXPECT_EQ (r.column ("category"), juce::StringArray ({ "PADS", "MISC", "BASS" }));

    // The name header does the same for the name column.
    r.click (*r.page.headerHitArea2);
    EXPECT_FLOAT_EQ (r.page.sortButton2->getAlpha(), 1.0f);
    // The list began forwards by name, so the first click on this header turns it backwards and
    // the second restores the opening order. For the category, the first click gave the forward
    // order.
    EXPECT_EQ (r.column ("name"), juce::StringArray ({ "Pad", "Odd", "Bass" }));
    r.click (*r.page.headerHitArea2);
    EXPECT_EQ (r.column ("name"), juce::StringArray ({ "Bass", "Odd", "Pad" }));
}

TEST (LibraryTable, TheCategoryFileNamesTheCategories)
{
    LibraryRig r;
    const auto file = r.rig.processor().categoriesFile;
    // The quotes are part of the search, so only the whole entry "PADS" is replaced. This is done
    // before the folder is loaded, and the preset itself still stores number 14.
    file.replaceWithText (file.loadFileAsString().replace ("\"PADS\"", "\"ATMOS\""));
    writePreset (r.folder.getChildFile ("Pad.syx"), "Pad", 14);
    r.show (r.folder);
    EXPECT_EQ (r.table.getRowAttribute (0, "category"), "ATMOS");
}

// Checks both sides of the limit: a folder above synchronousLimit is still loading when loadData
// returns, and its late result must not replace the rows of a folder asked for afterwards.
TEST (LibraryTable, LargeFoldersAreReadOffTheMessageThread)
{
    LibraryRig r;
    // "Big" lies inside the test folder, so with sub-folders on, its presets would be counted
    // again in the last check.
    r.table.searchSubfolders = false;
    const auto source = writePreset (r.folder.getChildFile ("Big/p0.syx"), "P 0");
    // Makes synchronousLimit + 10 copies. With p0 that is synchronousLimit + 11 files, the number
    // of rows expected below. All of them hold the preset name "P 0", so rows stand for files and
    // not for distinct names.
    for (int i = 1; i <= PresetsDisplay::synchronousLimit + 10; ++i)
        ASSERT_TRUE (source.copyFileTo (source.getSiblingFile ("p" + juce::String (i) + ".syx")));

    // Called directly instead of through show, which would wait until the loading state to be
    // checked next is over.
    r.table.loadData (r.folder.getChildFile ("Big"));
    EXPECT_TRUE (r.table.isLoading());
    ASSERT_TRUE (pumpUntil ([&] { return ! r.table.isLoading(); }, 20000));
    EXPECT_EQ (r.table.getNumRows(), PresetsDisplay::synchronousLimit + 11);

    // A newer load wins over a scan still under way.
    r.table.loadData (r.folder.getChildFile ("Big"));
    writePreset (r.folder.getChildFile ("Small.syx"), "Small");
    r.show (r.folder);
    // Gives a result of the abandoned scan the chance to arrive. If it were accepted, the table
    // would show the many rows of "Big" instead of one.
    drainMessages();
    EXPECT_EQ (r.table.getNumRows(), 1);
}

TEST (LibraryTable, RenameRules)
{
    LibraryRig r;
    const auto bass = writePreset (r.folder.getChildFile ("Bass.syx"), "Bass");
    const auto lead = writePreset (r.folder.getChildFile ("Lead.syx"), "Lead");
    r.show (r.folder);
    // The whole content is kept, so that a refused rename which still rewrote the name inside the
    // file would be noticed.
    const auto bassBytes = bass.loadFileAsString();

    // Onto an existing name: refused with a message, both files as they were.
    r.table.setPresetName (r.table.getFileId (r.rowOf ("Bass")), "Lead");
    EXPECT_EQ (r.answers.messages, juce::StringArray ({ "Warning : Zelk Dizoda / This file name is already in use. Please use another name." }));
    EXPECT_EQ (bass.loadFileAsString(), bassBytes);
    EXPECT_EQ (SysexReader (lead).getPresetName(), "Lead");

    // An empty name (or one that leaves nothing for a file name) does nothing.
    for (const char* empty : { "", "   ", "\xc3\xa9" })
    {
        // The last of the three names is a single accented letter in UTF-8, which has to go
        // through fromUTF8 because a plain char string is taken as ASCII.
        r.table.setPresetName (r.table.getFileId (r.rowOf ("Bass")), juce::String::fromUTF8 (empty));
        EXPECT_TRUE (bass.existsAsFile());
    }

    // A name with a slash stays in its folder.
    r.table.setPresetName (r.table.getFileId (r.rowOf ("Bass")), "Sub/Bass");
    EXPECT_FALSE (bass.exists());
    // The two names are cleaned differently: the file name drops the slash and becomes
    // "SubBass.syx", while the name stored in the preset has "#" in its place.
    EXPECT_EQ (SysexReader (r.folder.getChildFile ("SubBass.syx")).getPresetName(), "Sub#Bass");
    EXPECT_EQ (r.column ("name"), juce::StringArray ({ "Lead", "Sub#Bass" }));
}

TEST (LibraryTable, LoadingRenamingAndRecategorisingTheLoadedPresetReachTheInstrument)
{
    LibraryRig r;
    writePreset (r.folder.getChildFile ("Bass.syx"), "Bass", 5);
    r.show (r.folder);

    // A double click on the name cell loads the preset. The instrument's edit buffer is filled
    // through messages, hence the wait.
    r.table.cellDoubleClicked (0, 2, mouseEvent (&r.table));
    ASSERT_TRUE (pumpUntil ([&] { return r.rig.instrument().getEditBuffer().getPresetName() == "Bass"; }));
    EXPECT_EQ (r.page.getLoadedPresetFile(), r.folder.getChildFile ("Bass.syx"));
    // Loading also moves the preset selector to the folder the preset came from.
    EXPECT_EQ (r.rig.prefs().getValue ("PresetSelectorFolder"), r.folder.getFullPathName());

    // Renaming the loaded preset has to change four things together: the file on disk, the page's
    // record of the loaded file, the processor's copy and the instrument's edit buffer.
    r.table.setPresetName (r.table.getFileId (0), "Big Bass");
    ASSERT_TRUE (pumpUntil ([&] { return r.rig.instrument().getEditBuffer().getPresetName() == "Big Bass"; }));
    EXPECT_EQ (r.page.getLoadedPresetFile(), r.folder.getChildFile ("Big Bass.syx"));
    {
        // presetReader is read under the processor's presetLock. The block ends before the next
        // wait, so the lock is not held while messages are pumped.
        const juce::ScopedLock sl (r.rig.processor().presetLock);
        EXPECT_EQ (r.rig.processor().presetReader->getPresetName(), "Big Bass");
    }

    // Category 6 must reach the instrument, the file and the row, where it is shown as LEAD.
    r.table.setCategoryId (r.table.getFileId (0), 6);
    ASSERT_TRUE (pumpUntil ([&] { return r.rig.instrument().getEditBuffer().getPresetCategory() == 6; }));
    EXPECT_EQ (SysexReader (r.folder.getChildFile ("Big Bass.syx")).getPresetCategory(), 6);
    EXPECT_EQ (r.table.getRowAttribute (0, "category"), "LEAD");
}

TEST (LibraryTable, CopyPasteAndDelete)
{
    LibraryRig r;
    writePreset (r.folder.getChildFile ("Bass.syx"), "Bass");
    r.show (r.folder);

    // The first pass creates "Bass copy 1" and the second, finding that name taken, "Bass copy 2".
    for (int i = 0; i < 2; ++i)
    {
        r.table.table->selectRow (r.rowOf ("Bass"));
        r.table.copySelection();
        r.table.pastePresets();
    }

    // Looked up by path, which identifies one file whatever names the rows show. Copying "Bass
    // copy 1" continues the numbering with "Bass copy 3" instead of adding a second suffix, so
    // there are four files in all.
    r.table.table->selectRow (r.column ("path").indexOf (r.folder.getChildFile ("Bass copy 1.syx").getFullPathName()));
    r.table.copySelection();
    r.table.pastePresets();
    EXPECT_TRUE (r.folder.getChildFile ("Bass copy 1.syx").existsAsFile());
    EXPECT_TRUE (r.folder.getChildFile ("Bass copy 2.syx").existsAsFile());
    EXPECT_TRUE (r.folder.getChildFile ("Bass copy 3.syx").existsAsFile());
    EXPECT_EQ (r.table.getNumRows(), 4);

    // Cancel keeps the files; the rows are deselected and the table reloads.
    r.table.table->selectRow (0);
    // The next delete question is answered with Cancel.
    r.answers.okAnswer = false;
    r.table.deleteKeyPressed (0);
    EXPECT_EQ (r.table.table->getNumSelectedRows(), 0);
    EXPECT_EQ (r.folder.getNumberOfChildFiles (juce::File::findFiles), 4);

    // Without a trash the files stay and the user is told.
    r.answers.okAnswer = true;
    // The cancelled delete cleared the selection, so the row has to be selected again.
    r.table.table->selectRow (0);
    r.table.deleteKeyPressed (0);
    EXPECT_EQ (r.folder.getNumberOfChildFiles (juce::File::findFiles), 4);
    ASSERT_EQ (r.answers.messages.size(), 1);
    EXPECT_TRUE (r.answers.messages[0].startsWith ("Error / Could not move to the trash"));

    // The desktop trash folder on Linux; JUCE expands the "~" to the home folder. The step above
    // needs this folder not to exist yet, and the count of 1 below needs it to start without
    // files.
    const auto trash = juce::File ("~/.local/share/Trash/files");
    ASSERT_TRUE (trash.createDirectory());
    r.table.table->selectRow (0);
    r.table.deleteKeyPressed (0);
    EXPECT_EQ (r.folder.getNumberOfChildFiles (juce::File::findFiles), 3);
    EXPECT_EQ (trash.getNumberOfChildFiles (juce::File::findFiles), 1);
    // The row may disappear later than the file does, so the table is given time to reload.
    ASSERT_TRUE (pumpUntil ([&] { return r.table.getNumRows() == 3; }));
}

TEST (LibraryTable, MenusOfTheCells)
{
    LibraryRig r;
    writePreset (r.folder.getChildFile ("Bass.syx"), "Bass");
    r.show (r.folder);
    // Makes the table create the components of its rows now, so that the name cell exists before
    // the menus are used.
    r.table.table->updateContent();
    ASSERT_NE (r.table.getNameCell (0), nullptr);

    r.table.table->selectRow (0);
    r.answers.nextMenuItem = 2; // Copy
    // Column 2 is the name cell and column 1 the category cell. The first menu is recorded with
    // Paste off because nothing has been copied; its choice, Copy, is carried out at once, so the
    // second menu shows Paste enabled.
    r.table.cellClicked (0, 2, mouseEvent (&r.table, juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::popupMenuClickModifier));
    r.table.cellClicked (0, 1, mouseEvent (&r.table, juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::popupMenuClickModifier));
    ASSERT_EQ (r.answers.menus.size(), 2u);
    EXPECT_EQ (r.answers.menus[0], juce::StringArray ({ "Rename", "Copy", "Paste (off)", "Open File Location", "Delete" }));
    EXPECT_EQ (r.answers.menus[1], juce::StringArray ({ "Change Category", "Copy", "Paste", "Open Folder Location", "Delete" }));
    // Copy was chosen in both menus, yet the path is listed once: a new copy replaces the earlier
    // list.
    EXPECT_EQ (r.table.copiedFiles, juce::StringArray ({ r.folder.getChildFile ("Bass.syx").getFullPathName() }));

    // Item numbers belong to their own menu: 1 is Paste on the background, while on a cell it is
    // the rename or change-category entry.
    r.answers.nextMenuItem = 1; // Paste
    r.table.backgroundClicked (mouseEvent (&r.table, juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::popupMenuClickModifier));
    EXPECT_TRUE (r.folder.getChildFile ("Bass copy 1.syx").existsAsFile());
}

TEST (LibraryTable, DropsOfSlotsAndDesktopFiles)
{
    LibraryRig r;
    // The presets are written straight into the mirror's slot files, which is where a dropped
    // hardware row is read from.
    auto& mirror = r.page.getSync().getMirror();
    writePreset (mirror.getSlotFile (3), "");
    writePreset (mirror.getSlotFile (4), "../Up/Out");
    r.show (r.folder);
    // No preset matches this text. The drop has to clear the search, or the presets it adds would
    // stay hidden.
    r.page.searchField->setText ("zzz", true);
    drainMessages();

    // The same unnamed slot is dropped twice, giving "Untitled" and then "Untitled copy 1".
    for (int i = 0; i < 2; ++i)
        r.table.itemDropped ({ dizoda::drag::describeHardwareRows ({ 3 }), &r.table, {} }, 0);
    drainMessages();

    // Row 200 adds no file and does not hold up row 4 beside it. The name "../Up/Out" becomes
    // "__UpOut": each dot turns into an underscore and the slashes go, so the file cannot land
    // outside the folder.
    r.table.itemDropped ({ dizoda::drag::describeHardwareRows ({ 4, 200 }), &r.table, {} }, 0);
    EXPECT_TRUE (r.page.searchField->isEmpty());
    EXPECT_TRUE (r.folder.getChildFile ("Untitled.syx").existsAsFile());
    EXPECT_TRUE (r.folder.getChildFile ("Untitled copy 1.syx").existsAsFile());
    EXPECT_TRUE (r.folder.getChildFile ("__UpOut.syx").existsAsFile());
    EXPECT_EQ (r.table.getNumRows(), 3);

    // A drag inside the library changes nothing.
    r.table.itemDropped ({ dizoda::drag::describePresets ({ r.folder.getChildFile ("Untitled.syx").getFullPathName() }), &r.table, {} }, 0);
    EXPECT_EQ (r.folder.getNumberOfChildFiles (juce::File::findFiles), 3);

    // Desktop files: only presets that decode come in, under free names; the rest is named in a message.
    TempFolder desktop;
    // "Untitled" and "Untitled copy 1" are taken by now, so this file arrives as "Untitled copy 2"
    // with its stored name unchanged.
    const auto good = writePreset (desktop.folder.getChildFile ("Untitled.syx"), "From desktop");
    const auto notes = desktop.folder.getChildFile ("notes.txt");
    notes.replaceWithText ("hello");
    const auto zeros = desktop.folder.getChildFile ("zeros.syx");
    // The right extension is not enough: a block of zeros does not decode as a preset.
    juce::MemoryBlock z (756, true);
    zeros.replaceWithData (z.getData(), z.getSize());
    // Already inside the library, in a sub-folder. The count of four after the drop, three plus
    // the good file, shows that no copy of it was made.
    const auto inside = writePreset (r.folder.getChildFile ("Sub/Inside.syx"), "Inside");

    r.table.filesDropped (juce::StringArray (good.getFullPathName(), notes.getFullPathName(), zeros.getFullPathName(), inside.getFullPathName()), 0, 0);
    EXPECT_EQ (SysexReader (r.folder.getChildFile ("Untitled copy 2.syx")).getPresetName(), "From desktop");
    EXPECT_EQ (r.folder.getNumberOfChildFiles (juce::File::findFiles), 4);
    ASSERT_EQ (r.answers.messages.size(), 1);
    EXPECT_TRUE (r.answers.messages[0].contains ("notes.txt, zeros.syx"));
}

//==============================================================================
TEST (LibraryTree, ShowsTheLibraryFoldersAndRemembersTheSelection)
{
    LibraryRig r;
    ASSERT_TRUE (r.treeLoaded());
    writePreset (r.folder.getChildFile ("Bass.syx"), "Bass");

    ASSERT_TRUE (r.selectFolder (r.folder));
    ASSERT_TRUE (pumpUntil ([&] { return r.table.currentFolder == r.folder; }));
    // One preset is few enough to be read at once, so its row is there as soon as the current
    // folder has changed.
    EXPECT_EQ (r.table.getNumRows(), 1);
    EXPECT_EQ (r.rig.prefs().getValue ("LibrarianBrowserFolder"), r.folder.getFullPathName());

    // A plain click on the browser's margin clears the selection. The table goes to the library
    // root, and the remembered folder is stored as an empty string.
    r.browser.mouseDown (mouseEvent (&r.browser));
    EXPECT_EQ (r.table.currentFolder, r.root);
    EXPECT_EQ (r.rig.prefs().getValue ("LibrarianBrowserFolder"), "");

    // The preference is set by hand to show that the selection is restored from it and not from
    // anything the tree still holds.
    r.rig.prefs().setValue ("LibrarianBrowserFolder", r.folder.getFullPathName());
    EXPECT_TRUE (r.browser.reselectRememberedFolder());
    EXPECT_EQ (r.browser.tree->getSelectedFile (0), r.folder);
    r.click (*r.page.folderDeselectButton);
    EXPECT_EQ (r.browser.tree->getNumSelectedItems(), 0);

    // A new folder from a folder's menu goes into that folder and shows in the tree.
    r.answers.nextText = "Fresh";
    // Choice 1 is New Folder. Its name comes from the text question, answered with nextText.
    r.browser.folderMenuChosen (r.folder, 1);
    drainMessages();
    ASSERT_TRUE (r.folder.getChildFile ("Fresh").isDirectory());
    EXPECT_TRUE (r.selectFolder (r.folder.getChildFile ("Fresh")));
}

TEST (LibraryTree, FolderMenusByKind)
{
    LibraryRig r;
    const auto factory = r.rig.processor().getDataFolderPaths().factoryFolder;
    const juce::File folders[] = { factory, factory.getChildFile ("Factory Presets"), r.root.getChildFile ("User"), r.folder,
                                   r.folder.getChildFile ("User") };
    // Matches the folders above by position. The factory folder itself may be deleted but not
    // "Factory Presets" in it, and a folder called "User" is protected both at the root and deeper
    // down.
    const bool deletable[] = { true, false, false, true, false };

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (Answers::itemsOf (r.browser.buildFolderMenu (folders[i])).contains ("Delete"), deletable[i]) << folders[i].getFullPathName();

    EXPECT_EQ (Answers::itemsOf (r.browser.buildFolderMenu (r.folder)), juce::StringArray ({ "New Folder", "Rename", "Open Folder Location", "Delete" }));
    // The menu only asks whether anything has been copied, so the file need not exist. Here Paste
    // is left out when there is nothing to paste, whereas the cell menus show it disabled.
    r.table.copiedFiles.add ("/x.syx");
    EXPECT_EQ (Answers::itemsOf (r.browser.buildFolderMenu (r.folder)), juce::StringArray ({ "New Folder", "Rename", "Open Folder Location", "Paste", "Delete" }));
}

TEST (LibraryTree, RenameAndDeleteFolders)
{
    LibraryRig r;
    const auto other = r.root.getChildFile ("Other");
    writePreset (other.getChildFile ("x.syx"), "x");
    writePreset (r.folder.getChildFile ("y.syx"), "y");

    // Onto an existing folder: nothing moves.
    r.answers.nextText = "Other";
    // Choice 2 is Rename.
    r.browser.folderMenuChosen (r.folder, 2);
    EXPECT_TRUE (r.folder.getChildFile ("y.syx").existsAsFile());
    EXPECT_TRUE (other.getChildFile ("x.syx").existsAsFile());
    EXPECT_EQ (r.answers.messages.size(), 1);

    r.answers.nextText = "../../Escape";
    r.browser.folderMenuChosen (r.folder, 2);
    // The four dots become four underscores and the slashes are dropped, so the folder keeps its
    // place directly under the library root, with its content.
    EXPECT_TRUE (r.root.getChildFile ("____Escape/y.syx").existsAsFile());

    // Deleting a protected folder never asks; others go to the trash or say why not.
    r.answers.questions.clear();
    r.browser.folderMenuChosen (r.root.getChildFile ("User"), 4);
    EXPECT_TRUE (r.answers.questions.isEmpty());
    r.browser.folderMenuChosen (other, 4);
    EXPECT_TRUE (other.isDirectory());
    // The second message of the test; the first came from the refused rename. The folder is still
    // there because no trash exists until the next step creates one.
    EXPECT_TRUE (r.answers.messages[1].contains ("could not be moved to the trash"));
    ASSERT_TRUE (juce::File ("~/.local/share/Trash/files").createDirectory());
    r.browser.folderMenuChosen (other, 4);
    EXPECT_FALSE (other.exists());
}

TEST (LibraryTree, Drops)
{
    LibraryRig r;
    const auto target = r.root.getChildFile ("Target");
    target.createDirectory();
    const auto a = writePreset (r.folder.getChildFile ("A.syx"), "A");
    const auto b = writePreset (r.folder.getChildFile ("B.syx"), "B");
    // Takes the name "B.syx" in the target before the drops, with another stored name, so that
    // overwriting it would be noticed.
    writePreset (target.getChildFile ("B.syx"), "Occupant");
    auto& mirror = r.page.getSync().getMirror();
    writePreset (mirror.getSlotFile (7), "Slot Seven");
    writePreset (mirror.getSlotFile (8), "");
    ASSERT_TRUE (r.treeLoaded());
    // The drops with index 0 below go into the folder selected here.
    ASSERT_TRUE (r.selectFolder (target));
    auto& tree = *r.browser.tree;

    // Alt held: copied; the name taken in the target gets the next copy name.
    tree.dropDescription (dizoda::drag::describePresets ({ a.getFullPathName(), b.getFullPathName() }), 0, true);
    EXPECT_TRUE (a.existsAsFile());
    EXPECT_TRUE (target.getChildFile ("A.syx").existsAsFile());
    EXPECT_EQ (SysexReader (target.getChildFile ("B.syx")).getPresetName(), "Occupant");
    EXPECT_EQ (SysexReader (target.getChildFile ("B copy 1.syx")).getPresetName(), "B");

    // Without Alt: moved.
    tree.dropDescription (dizoda::drag::describePresets ({ b.getFullPathName() }), 0, false);
    EXPECT_FALSE (b.exists());
    EXPECT_TRUE (target.getChildFile ("B copy 2.syx").existsAsFile());

    // Slots: the preset's name, then the copy name; an empty name gives Untitled.
    for (int i = 0; i < 2; ++i)
        tree.dropDescription (dizoda::drag::describeHardwareRows ({ 7, 8 }), 0, false);
    for (const char* name : { "Slot Seven.syx", "Slot Seven copy 1.syx", "Untitled.syx", "Untitled copy 1.syx" })
        EXPECT_TRUE (target.getChildFile (name).existsAsFile()) << name;

    // Desktop files: presets only.
    TempFolder desktop;
    const auto good = writePreset (desktop.folder.getChildFile ("Good.syx"), "Good");
    const auto notes = desktop.folder.getChildFile ("notes.txt");
    notes.replaceWithText ("x");
    tree.dropFiles (juce::StringArray (notes.getFullPathName(), good.getFullPathName()), 0);
    EXPECT_TRUE (target.getChildFile ("Good.syx").existsAsFile());
    EXPECT_FALSE (target.getChildFile ("notes.txt").exists());
    EXPECT_TRUE (r.answers.messages.joinIntoString ("\n").contains ("notes.txt"));

    // The margin: entering it deselects every folder, so everything goes to the library's root.
    r.browser.itemDragEnter ({ "x", &r.table, {} });
    EXPECT_TRUE (tree.isDraggedOverBackground());
    EXPECT_EQ (tree.getNumSelectedItems(), 0);
    // With -1 and no folder selected, the target is the library root, although "Target" was
    // selected until the drag entered.
    tree.dropDescription (dizoda::drag::describeHardwareRows ({ 7 }), -1, false);
    r.browser.itemDragExit ({ "x", &r.table, {} });
    EXPECT_FALSE (tree.isDraggedOverBackground());
    EXPECT_TRUE (r.root.getChildFile ("Slot Seven.syx").existsAsFile());
    // A.syx is still in the test folder because the first drop only copied it. This drop comes
    // after the drag has left, and the root is still the target.
    tree.dropDescription (dizoda::drag::describePresets ({ a.getFullPathName() }), -1, false);
    EXPECT_TRUE (r.root.getChildFile ("A.syx").existsAsFile());
}

TEST (LibraryTree, HoveringADragShowsTheFolderUnderThePointer)
{
    LibraryRig r;
    writePreset (r.folder.getChildFile ("Hover.syx"), "Hover");
    ASSERT_TRUE (r.treeLoaded());
    auto& tree = *r.browser.tree;
    ASSERT_TRUE (r.selectFolder (r.folder));
    auto* item = tree.getSelectedItem (0);
    // The position is taken relative to the tree view, the coordinates a drag reports. It has to
    // be read while the folder is selected, since the selection is how its item is found.
    const int y = item->getItemPosition (true).getCentreY();
    r.browser.mouseDown (mouseEvent (&r.browser));
    ASSERT_EQ (tree.getNumSelectedItems(), 0);

    tree.itemDragMove ({ "x", &r.table, { 10, y } });
    EXPECT_EQ (tree.getSelectedFile (0), r.folder);
    // Checked without pumping messages: hovering selects the folder and fills the table within the
    // same call.
    EXPECT_EQ (r.table.currentFolder, r.folder);
    EXPECT_EQ (r.table.getRowAttribute (0, "name"), "Hover");
}

TEST (LibraryTree, Picture)
{
    LibraryRig r;
    ASSERT_TRUE (r.treeLoaded());
    const auto factory = r.rig.processor().getDataFolderPaths().factoryFolder.getChildFile ("Factory Presets");
    ASSERT_TRUE (r.selectFolder (factory));
    // Waits for the right folder, the end of loading and at least one row, so that the picture is
    // not taken of a half-filled table.
    ASSERT_TRUE (pumpUntil ([&] { return r.table.currentFolder == factory && ! r.table.isLoading() && r.table.getNumRows() > 0; }));
    r.table.table->selectRow (2);
    r.table.table->updateContent();
    r.rig.screenshotShowing ("librarian-library", *r.rig.editor()->panelLibrarian);
}
} // namespace dizoda::test

namespace dizoda::test
{
TEST (LibraryTable, TheSubFolderSwitchAndTheSearchAgreeFromTheStart)
{
    for (bool on : { true, false })
    {
        // The preference has to be set before the editor opens, so each pass makes its own rig;
        // LibraryRig would already have opened the editor in its constructor.
        EditorRig rig;
        rig.prefs().setValue ("SearchSubfolders", on ? 1 : 0);
        auto& editor = rig.openEditor();
        EXPECT_EQ (editor.panelLibrarian->searchSubfoldersButton->getToggleState(), on);
        EXPECT_EQ (editor.panelLibrarian->presetsDisplay->searchSubfolders, on);
    }
}
TEST (LibraryPage, ShareWithNothingSelectedSaysSoAndUnfoldsTheWindow)
{
    LibraryRig r;
    auto* container = r.rig.getContainer();
    ASSERT_NE (container, nullptr);
    // Folded first, so that the share button's unfolding of the window can be seen.
    container->fold (true);
    ASSERT_TRUE (container->getIsFolded());
    const auto a = writePreset (r.folder.getChildFile ("A.syx"), "A");
    const auto b = writePreset (r.folder.getChildFile ("B.syx"), "B");
    r.show (r.folder);

    r.table.table->deselectAllRows();
    r.click (*r.page.shareButton);
    EXPECT_FALSE (container->getIsFolded());
    EXPECT_EQ (r.answers.messages, juce::StringArray ({ "Error / Please select some presets first !" }));
    EXPECT_FALSE (r.page.panelShare->isVisible());
    EXPECT_TRUE (r.page.panelShare->files.isEmpty());

    // Both rows selected: the form opens with their files, in row order.
    r.table.table->selectRangeOfRows (0, 1);
    // Sharing with a selection opens the form and adds no message, so the count at the end is
    // still the one from the first click.
    r.click (*r.page.shareButton);
    EXPECT_TRUE (r.page.panelShare->isVisible());
    // The expected list is built from the table's rows, which checks the order. The next line
    // checks that these are the two files written above.
    EXPECT_EQ (r.page.panelShare->files, juce::Array<juce::File> ({ r.table.getFile (r.table.getFileId (0)), r.table.getFile (r.table.getFileId (1)) }));
    EXPECT_TRUE (r.page.panelShare->files.contains (a) && r.page.panelShare->files.contains (b));
    EXPECT_EQ (r.answers.messages.size(), 1);
}

TEST (LibraryPage, NewFolderGoesIntoTheFolderSelectedInTheTree)
{
    LibraryRig r;
    ASSERT_TRUE (r.treeLoaded());
    const auto user = r.root.getChildFile ("User");
    // After a new folder the tree is read again and its folder selected again.
    const auto treeSettled = [&r]
    { return pumpUntil ([&r] { return ! r.browser.folderList.isStillLoading() && ! r.page.isTimerRunning (PanelLibrarian::folderReselectTimer); }, 10000); };

    // The button, with a folder selected.
    ASSERT_TRUE (r.selectFolder (r.folder));
    r.answers.nextText = "Inside";
    r.click (*r.page.newFolderButton);
    EXPECT_TRUE (r.folder.getChildFile ("Inside").isDirectory());
    EXPECT_FALSE (r.root.getChildFile ("Inside").exists());
    // Until the tree has been read again and the folder reselected, the selection is in flux, and
    // a further click could put its folder elsewhere.
    ASSERT_TRUE (treeSettled());
    EXPECT_EQ (r.browser.tree->getSelectedFile (0), r.folder);

    // The tree's menu of another folder, right-clicked.
    r.answers.nextMenuItem = 1;
    r.answers.nextText = "From Menu";
    // The test folder is still the one selected in the tree. The folder whose menu was opened
    // takes precedence over it.
    r.browser.fileClicked (user, mouseEvent (r.browser.tree.get(), juce::ModifierKeys::popupMenuClickModifier));
    drainMessages();
    EXPECT_TRUE (user.getChildFile ("From Menu").isDirectory());
    EXPECT_FALSE (r.folder.getChildFile ("From Menu").exists());
    ASSERT_TRUE (treeSettled());

    // No folder selected: the library root; a taken name in the selected folder is refused there.
    r.browser.mouseDown (mouseEvent (&r.browser));
    r.answers.nextText = "At Root";
    r.click (*r.page.newFolderButton);
    EXPECT_TRUE (r.root.getChildFile ("At Root").isDirectory());
    ASSERT_TRUE (treeSettled());

    // "Inside" exists in this folder and not in the root, so the refusal shows that the name is
    // checked where the new folder would go.
    ASSERT_TRUE (r.selectFolder (r.folder));
    r.answers.messages.clear();
    r.answers.nextText = "Inside";
    r.click (*r.page.newFolderButton);
    EXPECT_EQ (r.answers.messages, juce::StringArray ({ "Error / The folder name you are using already exists.\nPlease choose a different name." }));
}

TEST (LibraryPage, TheFolderTreesOwnMenuMakesANewFolderAsTheButtonDoes)
{
    LibraryRig r;
    ASSERT_TRUE (r.treeLoaded());
    r.browser.mouseDown (mouseEvent (&r.browser)); // nothing selected: the new folder goes into the library root

    r.answers.nextMenuItem = 1;
    r.answers.nextText = "From The Tree";
    // A popup click on the margin opens a menu instead of just clearing the selection. With no
    // folder under it, New Folder is the only entry.
    r.browser.mouseDown (mouseEvent (&r.browser, juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::popupMenuClickModifier));
    ASSERT_FALSE (r.answers.menus.empty());
    EXPECT_EQ (r.answers.menus.back(), juce::StringArray ({ "New Folder" }));
    ASSERT_TRUE (pumpUntil ([&] { return r.root.getChildFile ("From The Tree").isDirectory(); }));
    EXPECT_TRUE (r.answers.questions.contains ("New Folder"));

    // Dismissed, the menu makes nothing.
    r.answers.nextMenuItem = 0;
    // Would become a folder if the dismissed menu still led to the name question, because that
    // question is always accepted here.
    r.answers.nextText = "Not Made";
    r.browser.mouseDown (mouseEvent (&r.browser, juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::popupMenuClickModifier));
    drainMessages();
    EXPECT_FALSE (r.root.getChildFile ("Not Made").exists());
}

TEST (LibraryPage, TheCategoriesEditorTurnsSharingOffWhileItShows)
{
    LibraryRig r;
    ASSERT_TRUE (r.page.shareButton->isEnabled());

    // The button works as a switch: the first click puts the categories editor in place of the
    // table, the second brings the table back and sharing with it.
    r.click (*r.page.categoriesButton);
    EXPECT_TRUE (r.page.categoriesEditor->isVisible());
    EXPECT_FALSE (r.table.isVisible());
    EXPECT_FALSE (r.page.shareButton->isEnabled());

    r.click (*r.page.categoriesButton);
    EXPECT_FALSE (r.page.categoriesEditor->isVisible());
    EXPECT_TRUE (r.table.isVisible());
    EXPECT_TRUE (r.page.shareButton->isEnabled());
}

TEST (LibraryPage, TheTableScrollsToTheLoadedPreset)
{
    LibraryRig r;
    const TempFolder scratch;
    const auto withoutDot = scratch.folder.getChildFile ("Zelk Music Inc").getChildFile ("Lib");

    // The zero-padded names P000 to P079 make the row number equal to the number in the name, and
    // 80 rows are enough to need scrolling.
    for (const auto& f : { r.folder, withoutDot })
        for (int i = 0; i < 80; ++i)
            writePreset (f.getChildFile ("P" + juce::String (i).paddedLeft ('0', 3) + ".syx"), "P" + juce::String (i).paddedLeft ('0', 3));

    // One situation: the folder shown, the file taken as loaded and the row that must come into
    // view.
    struct Case
    {
        const char* what;
        juce::File shown, loaded;
        const char* expectedName; // nullptr: the first row
    };
    // The second case loads a path that was never written: only the folder spelt without the full
    // stop exists, and P065 must still be found there. The third loads a file outside the listing,
    // for which the table goes to its first row.
    const Case cases[] = {
        { "the loaded file is listed", r.folder, r.folder.getChildFile ("P070.syx"), "P070" },
        { "listed under the company folder without its full stop", withoutDot,
          scratch.folder.getChildFile ("Zelk Music Inc.").getChildFile ("Lib").getChildFile ("P065.syx"), "P065" },
        { "not listed", r.folder, scratch.folder.getChildFile ("Elsewhere.syx"), nullptr },
    };

    // The instrument's answers to the editor's start are in; the selectors work in the library, so a globals dump
    // does not make a hardware slot the loaded preset meanwhile.
    r.rig.prefs().setValue ("PresetSelectorFolder", r.folder.getFullPathName());
    r.rig.settle();
    drainMessages();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        r.show (c.shown);
        ASSERT_EQ (r.table.getNumRows(), 80);
        const int target = c.expectedName != nullptr ? r.rowOf (c.expectedName) : 0;
        ASSERT_GE (target, 0);

        // The table is scrolled away from the row first.
        r.table.table->scrollToEnsureRowIsOnscreen (target < 40 ? 79 : 0);
        r.page.setCurrentPresetFile (c.loaded);
        r.page.setRowActive (-1, 5);
        // First the timer must be seen running, then stopped. Waiting only for it to be stopped
        // could succeed before it had even started.
        ASSERT_TRUE (pumpUntil ([&]
                                { return r.page.isTimerRunning (PanelLibrarian::rowRepaintTimer); }));
        ASSERT_TRUE (pumpUntil ([&]
                                { return ! r.page.isTimerRunning (PanelLibrarian::rowRepaintTimer); }));
        drainMessages();

        const auto view = r.table.table->getViewport()->getViewArea();
        // Works in pixels of the scrolled content, so row 65 starts at 65 row heights. The row
        // must lie wholly inside the visible area, not just touch it.
        const int rowTop = target * r.table.table->getRowHeight();
        EXPECT_GE (rowTop, view.getY());
        EXPECT_LE (rowTop + r.table.table->getRowHeight(), view.getBottom());
    }
}

TEST (LibraryPage, ShowingThePageAgainKeepsTheSelectedRows)
{
    LibraryRig r;
    ASSERT_TRUE (r.treeLoaded());

    for (int i = 0; i < 5; ++i)
        writePreset (r.folder.getChildFile ("R" + juce::String (i) + ".syx"), "R" + juce::String (i));

    ASSERT_TRUE (r.selectFolder (r.folder));
    ASSERT_TRUE (pumpUntil ([&]
                            { return r.table.currentFolder == r.folder && r.table.getNumRows() == 5; }));
    r.table.table->selectRow (1);
    // The last false keeps row 1 selected; by default, selectRow clears the other rows first.
    r.table.table->selectRow (3, false, false);

    // The editor shows the page again: the tree is read again and the remembered folder selected again.
    r.page.display();
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! r.page.isTimerRunning (PanelLibrarian::folderReselectTimer); },
                            10000));
    drainMessages();

    EXPECT_EQ (r.browser.tree->getSelectedFile (0), r.folder);
    EXPECT_EQ (r.table.currentFolder, r.folder);
    // The rows are checked after the drain, so a late reload that cleared the selection would be
    // noticed too.
    const auto selected = r.table.table->getSelectedRows();
    EXPECT_EQ (selected.size(), 2);
    EXPECT_TRUE (selected.contains (1) && selected.contains (3));
}
} // namespace dizoda::test
