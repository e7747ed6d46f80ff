// The category cell of the library's preset table: the list it opens holds the category names in use, and it
// shows the row's own category, however often the table is refreshed and whatever row a reused cell shows next.
#include "EditorFixture.h"
#include "PresetsDisplay.h"

namespace dizoda::test
{
namespace
{
    juce::StringArray itemsOf (const juce::ComboBox& box)
    {
        juce::StringArray items;
        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (box.getItemText (i) + "=" + juce::String (box.getItemId (i)));
        return items;
    }

    juce::StringArray expectedItems (const juce::StringArray& names)
    {
        juce::StringArray items;
        for (int i = 0; i < names.size(); ++i)
            items.add (names[i] + "=" + juce::String (i + 1));
        return items;
    }

    void writePreset (const juce::File& file, const juce::String& name, int category)
    {
        file.getParentDirectory().createDirectory();
        SysexReader r;
        r.setPresetName (name);
        r.setPresetCategory (category);
        ASSERT_TRUE (r.writePresetToFile (file));
    }
} // namespace

TEST (LibraryCategoryCell, ListsTheNamesInUseAndShowsTheRowsCategoryOnEveryRefresh)
{
    EditorRig rig;
    auto& editor = rig.openEditor();
    editor.stopTimer (PluginAudioProcessorEditor::startupTimer);
    editor.showLibrarian_k->triggerClick();
    drainMessages();
    auto& page = *editor.panelLibrarian;
    page.stopTimer (PanelLibrarian::folderReselectTimer);
    auto& table = *page.presetsDisplay;

    const auto folder = rig.processor().getDataFolderPaths().presetsLibraryFolder.getChildFile ("Cells");
    writePreset (folder.getChildFile ("A Pad.syx"), "A Pad", 14);
    writePreset (folder.getChildFile ("B Bass.syx"), "B Bass", 1);

    const auto show = [&] {
        table.loadData (folder);
        ASSERT_TRUE (pumpUntil ([&] { return ! table.isLoading(); }));
        table.table->updateContent();
    };

    // Each row's preset name and the category its cell shows, in row order.
    const auto shown = [&] {
        juce::StringArray rows;
        for (int row = 0; row < table.getNumRows(); ++row)
        {
            auto* cell = table.getCategoryCell (row);
            rows.add (table.getRowAttribute (row, "name") + ": " + (cell != nullptr ? cell->comboBox.getText() : juce::String ("no cell")));
        }
        return rows.joinIntoString (" | ");
    };

    show();
    auto* cell = table.getCategoryCell (0);
    ASSERT_NE (cell, nullptr);
    const auto names = table.categoryNames;
    ASSERT_GT (names.size(), 14);
    EXPECT_EQ (itemsOf (cell->comboBox), expectedItems (names));
    EXPECT_EQ (shown(), "A Pad: " + names[14] + " | B Bass: " + names[1]);

    // Shown again with the names unchanged: each cell lists the same items and follows its row's preset, also
    // when the preset's category changed on disk meanwhile.
    writePreset (folder.getChildFile ("A Pad.syx"), "A Pad", 3);
    show();
    EXPECT_EQ (itemsOf (table.getCategoryCell (0)->comboBox), expectedItems (names));
    EXPECT_EQ (shown(), "A Pad: " + names[3] + " | B Bass: " + names[1]);

    // A reused cell that shows another row next shows that row's category.
    writePreset (folder.getChildFile ("0 Lead.syx"), "0 Lead", 7);
    show();
    EXPECT_EQ (shown(), "0 Lead: " + names[7] + " | A Pad: " + names[3] + " | B Bass: " + names[1]);

    // The category file renames a category: the lists hold the new name at once.
    const auto file = rig.processor().categoriesFile;
    const auto renamed = names[3] + " X";
    ASSERT_TRUE (file.replaceWithText (file.loadFileAsString().replace ("\"" + names[3] + "\"", "\"" + renamed + "\"")));
    show();
    auto changed = names;
    changed.set (3, renamed);
    ASSERT_EQ (table.categoryNames, changed);

    for (int row = 0; row < table.getNumRows(); ++row)
        EXPECT_EQ (itemsOf (table.getCategoryCell (row)->comboBox), expectedItems (changed)) << row;

    EXPECT_EQ (shown(), "0 Lead: " + names[7] + " | A Pad: " + renamed + " | B Bass: " + names[1]);
}
} // namespace dizoda::test
