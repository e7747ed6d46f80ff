// The librarian page in the editor: the GET with the simulated instrument, the bank table, loading, renaming and
// moving slots, the bank files and new folders through the editor's dialogs, and a picture of the page.
#include "DragDescription.h"
#include "EditorFixture.h"
#include "HardwareBank.h"

namespace dizoda::test
{
namespace
{
    // The editor's dialogs, answered by the test.
    struct Dialogs
    {
        // Replaces five of the editor's dialog hooks with lambdas that answer within the call, so
        // a test sets nextText, nextFile or nextMenuItem before the action that opens the dialog.
        // The lambdas capture this, so the object must stay at its address while the editor can
        // still call them.
        explicit Dialogs (PluginAudioProcessorEditor& editor)
        {
            editor.dialogs.showMessage = [this] (const juce::String& title, const juce::String& text, std::function<void()> closed)
            {
                // Title and text are joined into one string, so a test can compare both at once:
                // "Error" and "Failed" are recorded as "Error / Failed".
                messages.add (title + " / " + text);
                if (closed)
                    closed();
            };
            editor.dialogs.askForText = [this] (const juce::String& title, const juce::String&, const juce::String&, std::function<void (juce::String)> accepted)
            {
                titles.add (title);
                if (accepted)
                    accepted (nextText);
            };
            editor.dialogs.chooseFileToSave = [this] (const juce::String& title, const juce::File& start, const juce::String&, std::function<void (juce::File)> chosen)
            {
                titles.add (title);
                proposed = start;
                // A default-constructed File plays the user cancelling: the title and the proposed
                // location are still recorded, but the callback is not run.
                if (nextFile != juce::File())
                    chosen (nextFile);
            };
            editor.dialogs.chooseFileToOpen = [this] (const juce::String& title, const juce::File& start, const juce::String&, std::function<void (juce::File)> chosen)
            {
                titles.add (title);
                proposed = start;
                if (nextFile != juce::File())
                    chosen (nextFile);
            };
            // The menu's contents are ignored and the preset number is handed back as the result.
            // The default 0 is what JUCE reports for a menu dismissed without a choice.
            editor.dialogs.showMenu = [this] (const juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)> chosen)
            {
                if (chosen)
                    chosen (nextMenuItem);
            };
        }

        juce::StringArray messages, titles;
        juce::String nextText;
        juce::File nextFile, proposed;
        int nextMenuItem = 0;
    };

    // Builds a single click at position 0,0 with the same component as target and originator.
    // Handlers are called with it directly, so no real mouse input or focus is needed.
    juce::MouseEvent mouseEvent (juce::Component* on, juce::ModifierKeys mods = {})
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, on, on, juce::Time(), {},
                                 juce::Time(), 1, false);
    }

    // Returns the cell component at a row and column, or nullptr when there is none of this type.
    // Each call may scroll the table, and a list box reuses its row components, so use a returned
    // cell before asking for another row.
    HardwareBank::ValueCustomComponent* cellOf (HardwareBank& table, int row, int column)
    {
        // A JUCE list box keeps components just for the rows around the visible part, so a distant
        // row such as 255 has no cell until it is scrolled into view.
        table.listBox->scrollToEnsureRowIsOnscreen (row);
        table.listBox->updateContent();
        return dynamic_cast<HardwareBank::ValueCustomComponent*> (table.listBox->getCellComponent (column, row));
    }

    // Members are initialised in declaration order: the rig must exist before it opens the editor,
    // and the editor before its dialogs are replaced and its page is taken.
    struct LibrarianRig
    {
        LibrarianRig()
            : editor (rig.openEditor()), dialogs (editor), page (*editor.panelLibrarian)
        {
            editor.showLibrarian_k->triggerClick();
            drainMessages();
            // With automatic sending off, a renamed slot stays marked as modified until a test
            // clicks the send button; the rename and send tests depend on this.
            page.getSync().setAutoSend (false);
        }

        // Clicks the GET button and pumps messages until the bank is synced and its mirror is no
        // longer being written. Both are needed, since files read during the writing could be
        // incomplete. Returns false on timeout, so callers assert it.
        bool get()
        {
            page.getAllPresetsButton->triggerClick();
            return pumpUntil ([this]
                              { return page.getSync().isSynced() && ! page.getSync().isWriting(); },
                              20000);
        }

        EditorRig rig;
        PluginAudioProcessorEditor& editor;
        Dialogs dialogs;
        PanelLibrarian& page;
    };
} // namespace

TEST (LibrarianPage, GetFillsTheBankTable)
{
    LibrarianRig r;
    auto& table = *r.page.hardwareBank;
    EXPECT_TRUE (r.page.isVisible());
    EXPECT_EQ (table.statusLabel->getText(), "HARDWARE DISCONNECTED");

    ASSERT_TRUE (r.get());
    r.rig.settle();
    drainMessages();

    EXPECT_EQ (table.getNumRows(), 256);
    EXPECT_FALSE (table.statusLabel->isVisible());
    EXPECT_FALSE (r.page.progressWindow->isVisible());

    auto* slot37 = cellOf (table, 37, 1);
    ASSERT_NE (slot37, nullptr);
    // Slots count from 0 but banks and programs from 1, with 16 programs to a bank: 37 is 2 * 16 +
    // 5, hence bank 3, program 6. Slot 255 is 15 * 16 + 15, hence B16-P16.
    EXPECT_EQ (slot37->label.getText(), "B03-P06");
    EXPECT_EQ (cellOf (table, 37, 2)->label.getText(), "Slot 037");
    EXPECT_EQ (cellOf (table, 255, 1)->label.getText(), "B16-P16");
    juce::SparseSet<int> dragged;
    // The end of a juce::Range is exclusive, so { 3, 5 } selects rows 3 and 4, and { 12, 13 } just
    // row 12.
    dragged.addRange ({ 3, 5 });
    dragged.addRange ({ 12, 13 });
    EXPECT_EQ (table.getDragSourceDescription (dragged).toString(), "HardwareBank3 HardwareBank4 HardwareBank12");

    // Reading row 255 left the table scrolled to its end; the picture should show the top.
    table.listBox->scrollToEnsureRowIsOnscreen (0);
    r.rig.screenshotShowing ("librarian", r.page);
}

TEST (LibrarianPage, DoubleClickLoadsTheSlotAndSelectsItOnTheInstrument)
{
    LibrarianRig r;
    ASSERT_TRUE (r.get());
    r.rig.settle();
    auto& table = *r.page.hardwareBank;

    table.cellDoubleClicked (37, 2, mouseEvent (&table));
    r.rig.settle();
    EXPECT_EQ (r.rig.instrument().getCurrentSlot(), 37);
    EXPECT_FALSE (r.rig.processor().programChangeSettled.load()); // the instrument's report is not followed for a while
    {
        // The preset reader is read under the processor's lock, and the scope releases it before
        // the test pumps messages again below.
        const juce::ScopedLock sl (r.rig.processor().presetLock);
        EXPECT_EQ (r.rig.processor().presetReader->getPresetName(), "Slot 037");
    }
    EXPECT_TRUE (table.rowMatchLoadedFile (37));
    // The colour follows on a later refresh, so the cell is fetched anew on each pass instead of
    // keeping a pointer to a component that may be replaced or reused.
    ASSERT_TRUE (pumpUntil ([&]
                            { return cellOf (table, 37, 2)->label.findColour (juce::Label::textColourId) == juce::Colour (175, 128, 9); }));
    EXPECT_EQ (cellOf (table, 36, 2)->label.findColour (juce::Label::textColourId), juce::Colour (140, 140, 140));
}

TEST (LibrarianPage, RenameByMenuMarksTheRowModified)
{
    LibrarianRig r;
    ASSERT_TRUE (r.get());
    r.rig.settle();
    auto& table = *r.page.hardwareBank;

    auto* cell = cellOf (table, 5, 2);
    ASSERT_NE (cell, nullptr);
    // Set before the click, because the replaced menu answers inside cellClicked; the label is
    // therefore already in edit mode on the next check.
    r.dialogs.nextMenuItem = 1;
    table.cellClicked (5, 2, mouseEvent (cell, juce::ModifierKeys::popupMenuClickModifier));
    ASSERT_TRUE (cell->label.isBeingEdited());
    cell->label.getCurrentTextEditor()->setText ("Warm/Pad.1");
    // Passing false keeps the typed text; true would discard it and leave the old name. The stored
    // name then differs from the typed one: "/" becomes "#" and "." becomes "_".
    cell->label.hideEditor (false);

    ASSERT_TRUE (pumpUntil ([&]
                            { return table.getPresetName (5) == "Warm#Pad_1"; }));
    EXPECT_TRUE (r.page.getSync().getMirror().isSlotModified (5));
    // The rename must reach the mirror's file on disk as well as the table. Files are named by
    // slot number padded to three digits.
    EXPECT_EQ (SysexReader (r.rig.processor().getHardwareBankFolder().getChildFile ("005.syx")).getPresetName(), "Warm#Pad_1");
    ASSERT_TRUE (pumpUntil ([&]
                            { return cellOf (table, 5, 2)->label.getFont().isItalic(); }));

    // Sent with the send button: the instrument's slot 5 takes the name.
    r.page.sendButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([&]
                            { return r.rig.instrument().getStoredPreset (5).getPresetName() == "Warm#Pad_1"; }));
}

TEST (LibrarianPage, BankFilesGoThroughTheEditorsDialogs)
{
    LibrarianRig r;
    const auto folder = juce::File::createTempFile ("dizoda-banks");
    folder.createDirectory();

    // Nothing to save yet.
    r.page.exportBankPresetsSysex();
    ASSERT_EQ (r.dialogs.messages.size(), 1);
    EXPECT_TRUE (r.dialogs.messages[0].startsWith ("Error : Zelk Dizoda / Couldn't get hardware content."));

    ASSERT_TRUE (r.get());
    r.rig.settle();
    r.dialogs.nextFile = folder.getChildFile ("backup.syx");
    r.page.exportBankPresetsSysex();
    EXPECT_TRUE (r.dialogs.titles.contains ("Save Bank as "));
    // A missing file has size 0, so this also proves that the bank was written to the chosen path.
    EXPECT_EQ (r.dialogs.nextFile.getSize(), 203800);

    // A file that is no bank is refused before anything is sent.
    const auto notABank = folder.getChildFile ("preset.syx");
    ASSERT_TRUE (notABank.replaceWithData (juce::MemoryBlock (756, true).getData(), 756));
    r.dialogs.nextFile = notABank;
    // Counted before the click and compared after settling, so a message sent late would still be
    // noticed.
    const auto sent = r.rig.instrument().getNumReceived();
    r.page.restoreButton->triggerClick();
    drainMessages();
    EXPECT_TRUE (r.dialogs.titles.contains ("Load Bank "));
    EXPECT_EQ (r.dialogs.messages[r.dialogs.messages.size() - 1], "Error : Zelk Dizoda / This is not a valid Dizoda bank file.");
    EXPECT_FALSE (r.page.progressWindow->isVisible());
    r.rig.settle();
    EXPECT_EQ (r.rig.instrument().getNumReceived(), sent);

    folder.deleteRecursively();
}

TEST (LibrarianPage, NewFolderNamesStayInsideTheLibrary)
{
    LibrarianRig r;
    const auto library = r.rig.processor().getDataFolderPaths().presetsLibraryFolder;

    struct Case
    {
        const char* typed;
        // The folder name expected on disk, which can differ from the typed one: the dot in "Pads
        // v1.2" becomes an underscore.
        const char* created; // nullptr: refused
    };
    const Case cases[] = {
        { "My Pads", "My Pads" }, { "Pads v1.2", "Pads v1_2" }, { "", nullptr }, { ".", nullptr }, { "..", nullptr },
        { "../outside", nullptr }, { "~root", nullptr }, { "a\\b", nullptr }, { "   ", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        r.dialogs.messages.clear();
        // Counting the folders catches one created under an unexpected name, which a check for the
        // typed name would miss.
        const auto before = library.findChildFiles (juce::File::findDirectories, false).size();
        r.dialogs.nextText = c.typed;
        r.page.newFolderButton->triggerClick();
        drainMessages();

        if (c.created != nullptr)
        {
            EXPECT_TRUE (library.getChildFile (c.created).isDirectory());
            EXPECT_TRUE (r.dialogs.messages.isEmpty());
        }
        else
        {
            EXPECT_EQ (library.findChildFiles (juce::File::findDirectories, false).size(), before);
            EXPECT_EQ (r.dialogs.messages.size(), 1);
        }
    }

    // The count above covers just the library itself; "../outside" would have landed beside it.
    EXPECT_FALSE (library.getParentDirectory().getChildFile ("outside").exists());

    // The same name again.
    r.dialogs.nextText = "My Pads";
    r.page.newFolderButton->triggerClick();
    drainMessages();
    EXPECT_EQ (r.dialogs.messages[r.dialogs.messages.size() - 1], "Error / The folder name you are using already exists.\nPlease choose a different name.");
}
TEST (LibrarianPage, WhileTheMirrorIsWrittenThereIsNoCancelAndNoEditIsLost)
{
    LibrarianRig r;
    ASSERT_TRUE (r.get());
    r.rig.settle();
    drainMessages();
    auto& table = *r.page.hardwareBank;
    auto& window = *r.page.progressWindow;
    const auto mirrorFolder = r.rig.processor().getHardwareBankFolder();
    // Taken before the rewrite, so that the files of both rows can be compared with them once the
    // refused drop and the writing are over.
    const auto name2 = table.getPresetName (2), name30 = table.getPresetName (30);

    // The complete dump is written into the mirror again (the page's command for it).
    r.page.handleCommandMessage (204);
    // Checked without pumping messages first: the command must enter the writing state before it
    // returns, or an edit could slip in between.
    ASSERT_TRUE (r.page.getSync().isWriting());
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.messageLabel->getText(), "Writing to disk...");
    EXPECT_FALSE (window.cancelButton->isVisible());
    r.rig.screenshot ("librarian-writing");

    // Row 2 dragged onto row 30 meanwhile: refused with the reason, nothing moves.
    const juce::DragAndDropTarget::SourceDetails dragged (juce::var (drag::describeHardwareRows ({ 2 })), &table, {});
    table.itemDropped (dragged, 30);
    ASSERT_EQ (r.dialogs.messages.size(), 1);
    EXPECT_TRUE (r.dialogs.messages[0].startsWith ("Error : Zelk Dizoda / The Dizoda's bank is being written to disk.")) << r.dialogs.messages[0];

    ASSERT_TRUE (pumpUntil ([&]
                            { return ! r.page.getSync().isWriting(); }));
    drainMessages();
    EXPECT_FALSE (window.isVisible());
    EXPECT_EQ (SysexReader (mirrorFolder.getChildFile ("002.syx")).getPresetName(), name2);
    EXPECT_EQ (SysexReader (mirrorFolder.getChildFile ("030.syx")).getPresetName(), name30);
    EXPECT_TRUE (r.page.getSync().getMirror().getModifiedSlots().isEmpty());

    // The next wait for the instrument can be cancelled again: Cancel shows whenever the window is not writing (a
    // prompt answer may already have started the writing by the time the window is first seen).
    r.page.getAllPresetsButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([&]
                            { return window.isVisible(); }));
    // Comparing the two conditions holds in either state: Cancel visible with another message, or
    // hidden with the writing message.
    EXPECT_EQ (window.cancelButton->isVisible(), window.messageLabel->getText() != "Writing to disk...");
    ASSERT_TRUE (pumpUntil ([&]
                            { return r.page.getSync().isSynced() && ! r.page.getSync().isWriting() && ! window.isVisible(); },
                            20000));
}

TEST (LibrarianPage, TheSendButtonKeepsTheFlagsOfAnInactiveInstance)
{
    LibrarianRig r;
    ASSERT_TRUE (r.get());
    r.rig.settle();
    drainMessages();
    // renameRow takes a table row, not a slot number, so the row now showing slot 5 is looked up
    // first.
    ASSERT_TRUE (r.page.getSync().renameRow (r.page.getSync().getMirror().findRowOfSlot (5), "Kept Here"));

    r.rig.processor().pluginInstanceIsActive = false;
    const auto from = r.rig.instrument().getNumReceived();
    r.page.sendButton->triggerClick();
    drainMessages();
    r.rig.settle();

    // Nothing may reach the instrument while the instance is inactive, and the flag must survive,
    // since it is what lets the later click send the slot.
    EXPECT_EQ (r.rig.instrument().getNumReceived(), from);
    EXPECT_TRUE (r.page.getSync().getMirror().isSlotModified (5));
    ASSERT_EQ (r.dialogs.messages.size(), 1);
    EXPECT_TRUE (r.dialogs.messages[0].contains ("stay marked as modified")) << r.dialogs.messages[0];

    // Active again, the same button sends it and the flag goes down.
    r.rig.processor().pluginInstanceIsActive = true;
    r.page.sendButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([&]
                            { return r.rig.instrument().getStoredPreset (5).getPresetName() == "Kept Here"; }));
    EXPECT_FALSE (r.page.getSync().getMirror().isSlotModified (5));
}
} // namespace dizoda::test
