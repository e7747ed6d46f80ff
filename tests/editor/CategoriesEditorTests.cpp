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

TEST (CategoriesEditor, AnUnreadableFileShowsNoRowsAndIsNotRewritten)
{
    CategoriesRig r;
    const auto file = r.rig.processor().categoriesFile;
    file.replaceWithText ("<CATEGORY><1 Name=\"MISC\"/>");
    r.categories.reload();
    EXPECT_EQ (r.categories.getNumRows(), 0);
    r.categories.changeName (1, "X");
    EXPECT_EQ (file.loadFileAsString(), "<CATEGORY><1 Name=\"MISC\"/>");
    EXPECT_EQ (r.categories.getNumRows(), 0);
}
} // namespace dizoda::test
