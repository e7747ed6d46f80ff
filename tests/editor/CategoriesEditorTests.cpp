// The categories editor on the librarian page: the category file's rows, renaming through a cell, what the
// library table and the editor's selectors then show, drags, and files it cannot read.
#include "CategoriesEditor.h"
#include "EditorFixture.h"
#include "PresetsDisplay.h"

namespace dizoda::test
{
namespace
{
    struct CategoriesRig
    {
        CategoriesRig()
            : editor (rig.openEditor()), page (*editor.panelLibrarian), categories (*page.categoriesEditor)
        {
            editor.stopTimer (PluginAudioProcessorEditor::startupTimer);
            editor.showLibrarian_k->triggerClick();
            drainMessages();
        }

        EditorRig rig;
        PluginAudioProcessorEditor& editor;
        PanelLibrarian& page;
        CategoriesEditor& categories;
    };
} // namespace

TEST (CategoriesEditor, TheButtonSwapsItWithTheLibraryTable)
{
    CategoriesRig r;
    EXPECT_FALSE (r.categories.isVisible());
    r.page.categoriesButton->triggerClick();
    drainMessages();
    EXPECT_TRUE (r.categories.isVisible());
    EXPECT_FALSE (r.page.presetsDisplay->isVisible());
    EXPECT_EQ (r.categories.getNumRows(), 32);
    EXPECT_EQ (r.categories.getName (0), "MISC");
    EXPECT_EQ (r.categories.getName (31), "MISC");
    r.rig.screenshotShowing ("librarian-categories", r.page);
    r.page.categoriesButton->triggerClick();
    drainMessages();
    EXPECT_TRUE (r.page.presetsDisplay->isVisible());
}

TEST (CategoriesEditor, RenamingACellRewritesOnlyItsEntryAndShowsEverywhere)
{
    CategoriesRig r;
    const auto folder = r.rig.processor().getDataFolderPaths().presetsLibraryFolder.getChildFile ("Cats");
    folder.createDirectory();
    SysexReader fx;
    fx.setPresetName ("Zap");
    fx.setPresetCategory (9);
    ASSERT_TRUE (fx.writePresetToFile (folder.getChildFile ("Zap.syx")));
    r.page.presetsDisplay->loadData (folder);
    EXPECT_EQ (r.page.presetsDisplay->getRowAttribute (0, "category"), "SOUND FX");

    const auto file = r.rig.processor().categoriesFile;
    const auto before = file.loadFileAsString();
    r.page.categoriesButton->triggerClick();
    drainMessages();
    r.categories.table->updateContent();
    auto* cell = r.categories.getCell (9);
    ASSERT_NE (cell, nullptr);
    cell->label.setText ("FX", juce::sendNotificationSync);

    ASSERT_TRUE (pumpUntil ([&] { return r.categories.getName (9) == "FX"; }));
    EXPECT_EQ (file.loadFileAsString(), before.replace ("<10 Name=\"SOUND FX\"/>", "<10 Name=\"FX\"/>"));
    EXPECT_EQ (r.page.presetsDisplay->getRowAttribute (0, "category"), "FX");
}

TEST (CategoriesEditor, DragsDescribeTagsAndDropsChangeNothing)
{
    CategoriesRig r;
    juce::SparseSet<int> rows;
    rows.addRange ({ 0, 1 });
    rows.addRange ({ 2, 3 });
    EXPECT_EQ (r.categories.getDragSourceDescription (rows).toString(), "CategoriesEditor:1 CategoriesEditor:3");

    const auto before = r.rig.processor().categoriesFile.loadFileAsString();
    r.categories.itemDropped ({ "CategoriesEditor:1", &r.categories, {} }, 4);
    EXPECT_EQ (r.rig.processor().categoriesFile.loadFileAsString(), before);
}

// A file the editor cannot read is left as it is and the default categories stand in for it, everywhere the
// categories show; the musician is told once. A rename then keeps the old file aside before the defaults, with the
// new name, take its place.
TEST (CategoriesEditor, AnUnreadableFileIsToldShowsTheDefaultsAndIsKeptAsideBeforeARename)
{
    const std::string refused = "<CATEGORY><1 Name=\"MISC\"/><2 Name=\"MY BASSES\"/>"; // not closed

    for (const bool atStart : { true, false })
    {
        SCOPED_TRACE (atStart ? "damaged before the editor starts" : "damaged while it runs");
        EditorRigOptions options;

        if (atStart)
            options.prepareDataFolder = [&] (juce::File folder)
            {
                folder.createDirectory();
                folder.getChildFile ("PresetCategories.xml").replaceWithData (refused.data(), refused.size());
            };

        EditorRig rig (options);
        auto& editor = rig.openEditor();
        editor.stopTimer (PluginAudioProcessorEditor::startupTimer);
        auto& page = *editor.panelLibrarian;
        auto& categories = *page.categoriesEditor;
        const auto file = rig.processor().categoriesFile;

        if (! atStart)
        {
            file.replaceWithData (refused.data(), refused.size());
            categories.reload();
        }

        // The selector's refill reads the file too: the defaults, not an empty list, and still one message.
        const auto folder = rig.processor().getDataFolderPaths().presetsLibraryFolder.getChildFile ("Cats");
        folder.createDirectory();
        SysexReader bass;
        bass.setPresetName ("Low");
        bass.setPresetCategory (5);
        ASSERT_TRUE (bass.writePresetToFile (folder.getChildFile ("Low.syx")));
        rig.prefs().setValue ("PresetSelectorFolder", folder.getFullPathName());
        editor.updateCategoryAndPresetSelectorsV1();

        ASSERT_TRUE (pumpUntil ([&] { return ! rig.messagesShown.empty(); }));
        pumpMessages (20);
        ASSERT_EQ (rig.messagesShown.size(), 1u);
        EXPECT_TRUE (rig.messagesShown[0].contains ("could not be read")) << rig.messagesShown[0];
        EXPECT_TRUE (rig.messagesShown[0].contains (file.getFullPathName()));
        EXPECT_EQ (editor.categorySelector_k->getNumItems(), 2);
        EXPECT_EQ (editor.categorySelector_k->getItemText (1), "BASS");
        EXPECT_EQ (categories.getNumRows(), 32);
        EXPECT_EQ (categories.getName (5), "BASS");
        EXPECT_EQ (file.loadFileAsString().toStdString(), refused);

        // Reading it again says nothing new.
        categories.reload();
        editor.updateCategoryAndPresetSelectorsV1();
        pumpMessages (20);
        EXPECT_EQ (rig.messagesShown.size(), 1u);

        // A rename through the cell: the old file goes aside whole, the defaults with the new name replace it.
        page.categoriesButton->triggerClick();
        drainMessages();
        categories.table->updateContent();
        auto* cell = categories.getCell (1);
        ASSERT_NE (cell, nullptr);
        cell->label.setText ("DUETS", juce::sendNotificationSync);
        ASSERT_TRUE (pumpUntil ([&] { return rig.messagesShown.size() == 2; }));

        const auto aside = file.getSiblingFile ("PresetCategories.xml.unreadable");
        EXPECT_EQ (aside.loadFileAsString().toStdString(), refused);
        EXPECT_TRUE (rig.messagesShown[1].contains (aside.getFullPathName())) << rig.messagesShown[1];
        const auto names = categories::readNames (file);
        ASSERT_EQ (names.size(), 32);
        EXPECT_EQ (names[1], "DUETS");
        EXPECT_EQ (names[5], "BASS");
        EXPECT_EQ (categories.getName (1), "DUETS");
    }
}

// Control characters pasted into a name never reach the file: it stays readable and the name keeps the rest.
TEST (CategoriesEditor, ControlCharactersInANameAreDroppedAndTheFileStaysReadable)
{
    CategoriesRig r;
    r.page.categoriesButton->triggerClick();
    drainMessages();
    r.categories.table->updateContent();
    const auto file = r.rig.processor().categoriesFile;

    juce::String pasted ("PA");
    for (juce::juce_wchar c : { 0x01, 0x08, 0x0b, 0x1b, 0x09, 0x0a, 0x0d, 0x7f, 0x85, 0xfffe, 0xffff })
        pasted += c;
    pasted += "DZ";

    auto* cell = r.categories.getCell (14);
    ASSERT_NE (cell, nullptr);
    cell->label.setText (pasted, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return r.categories.getName (14) == "PADZ"; }));

    const auto document = categories::read (file);
    ASSERT_TRUE (document.ok()) << document.error;
    EXPECT_EQ (document.entries[14].name(), "PADZ");
    EXPECT_EQ (document.entries[0].name(), "MISC");
    EXPECT_TRUE (r.rig.messagesShown.empty());
}
} // namespace dizoda::test
