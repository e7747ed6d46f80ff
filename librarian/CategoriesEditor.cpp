/*
 * Lists the category file's entries as a one-column table of labels and turns an edited label into
 * a rewritten file. loadData() fills `document` and numRows; the table reads them through its
 * model callbacks, the cells through getName() and getTag(). An edit goes from a cell's
 * labelTextChanged(), by way of the message queue, to changeName(), which writes and reloads the
 * file, and then to reloadPresetsDisplay() so that the library table follows. Problems with the
 * file reach the musician as dialogs, which are queued too.
 */
#include "CategoriesEditor.h"

#include "DataFolder.h"
#include "DragDescription.h"
#include "EditorDialogs.h"
#include "PanelLibrarian.h"
#include "PluginProcessor.h"
#include "PresetsDisplay.h"
#include "ReusedCell.h"

CategoriesEditor::CategoriesEditor (PanelLibrarian* o)
    : owner (o)
{
    table = std::make_unique<DragAndDropTableListBox>();
    table->setModel (this);
    addAndMakeVisible (table.get());
    table->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    table->setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    table->setOutlineThickness (1);
    table->getHeader().addColumn ("Edit categories", 1, 327, 30, -1, juce::TableHeaderComponent::defaultFlags);
    table->getHeader().setSortColumnId (1, true);
    // The header is invisible, but its one column still sets the width of the cells; resized()
    // keeps that width in step.
    table->setHeaderHeight (0);
    table->getHeader().setPopupMenuActive (false);
    table->setRowHeight (20);
    table->getViewport()->setScrollBarsShown (true, false);
    table->getViewport()->setScrollBarThickness (14);
    table->getVerticalScrollBar().setAutoHide (false);
    table->setMultipleSelectionEnabled (true);
    // Runs resized(), so the table and its column must exist before this.
    setSize (230, 400);

    if (owner != nullptr)
        loadData (owner->processor->categoriesFile);
}

// `table` is a member and is destroyed only after this body, so it must first let go of its model,
// which is this object.
CategoriesEditor::~CategoriesEditor() { table->setModel (nullptr); }

void CategoriesEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colours::whitesmoke.withAlpha (0.15f)); }

void CategoriesEditor::resized()
{
    table->setBounds (getLocalBounds());
    // Keeps 16 pixels free for the 14-pixel scroll bar: a width of 230 gives a column of 214. The
    // floor of 30 is the column's own minimum.
    table->getHeader().setColumnWidth (1, juce::jmax (30, getWidth() - 16));
}

void CategoriesEditor::loadData (const juce::File& file)
{
    categoryFile = file;
    document = dizoda::categories::read (file);
    fileProblem = document.ok() ? juce::String() : document.error;

    // A file that cannot be read is left alone; the default categories stand in for it, and the musician is told.
    if (! document.ok())
    {
        document.entries = dizoda::categories::defaultEntries();

        // A missing file also gets the default entries, but without a dialog. isNewProblem() is
        // asked because loadData() runs again after each rename and would otherwise repeat the
        // same notice.
        if (file.exists() && dizoda::categories::isNewProblem (file, fileProblem))
            tellLater (dizoda::categories::describeUnreadable (file, fileProblem));
    }

    // The entries and their count must be final before updateContent(), which asks getNumRows()
    // for the new length.
    numRows = document.entries.size();
    table->updateContent();
    repaint();
}

void CategoriesEditor::tellLater (const juce::String& text)
{
    // Later, on the message thread: the page may not sit in its editor yet when the file is first read.
    juce::Component::SafePointer<CategoriesEditor> self (this);
    // The text is dropped if the editor has gone by the time this runs, or if no showMessage is
    // set.
    juce::MessageManager::callAsync ([self, text]
                                     {
                                         if (self != nullptr && self->owner != nullptr)
                                             if (auto& show = self->owner->getDialogs().showMessage)
                                                 show (dizoda::dataFolderNoticeTitle, text, {}); });
}

void CategoriesEditor::changeName (int tag, const juce::String& newName)
{
    // fileProblem comes from the last loadData(). A file that does not exist counts as a problem
    // too, so a rename then takes the replacing branch; with no file path at all nothing is
    // written.
    if (fileProblem.isEmpty())
        dizoda::categories::rename (categoryFile, tag, newName);
    else if (categoryFile != juce::File())
    {
        // The unreadable file is kept aside under a name of its own before the defaults with the new name replace
        // it: nothing the musician had is lost.
        juce::File keptAs;

        if (dizoda::categories::renameReplacingUnreadable (categoryFile, tag, newName, keptAs))
        {
            if (keptAs != juce::File())
                tellLater ("The category file that could not be read was kept as \"" + keptAs.getFullPathName()
                           + "\".\nThe default categories, with the new name, are now in \"" + categoryFile.getFullPathName() + "\".");
        }
        else
            tellLater ("The category file \"" + categoryFile.getFullPathName()
                       + "\" could not be read nor replaced: the new name was not saved.");
    }

    // Runs whether or not the name was saved, so after a failed rename the entries are again those
    // of the file, or the defaults.
    reload();
}

void CategoriesEditor::reloadPresetsDisplay()
{
    if (owner != nullptr && owner->presetsDisplay != nullptr)
    {
        owner->presetsDisplay->reload();
        owner->presetsDisplay->presetNameHasChanged();
    }
}

juce::String CategoriesEditor::getName (int row) const
{
    // A cell starts at row -1 and may outlast a reload that shortens the list; a row out of range
    // gives an empty string.
    return juce::isPositiveAndBelow (row, numRows) ? document.entries[row].name() : juce::String();
}

juce::String CategoriesEditor::getTag (int row) const
{
    return juce::isPositiveAndBelow (row, numRows) ? document.entries[row].tag : juce::String();
}

juce::Component* CategoriesEditor::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    if (column != 1 || ! juce::isPositiveAndBelow (row, numRows))
    {
        // The table gives up `existing` with this call: it must be returned or deleted here, or it
        // would leak.
        delete existing;
        return nullptr;
    }

    return reuseCell<LabelCustomComponent> (existing, *this, row, column);
}

CategoriesEditor::LabelCustomComponent* CategoriesEditor::getCell (int row) const
{
    // Null when the table has no cell component for the row, as when it is scrolled out of view,
    // so callers check the result.
    return dynamic_cast<LabelCustomComponent*> (table->getCellComponent (1, row));
}

juce::var CategoriesEditor::getDragSourceDescription (const juce::SparseSet<int>& selectedRows)
{
    juce::Array<int> rows;

    // The set holds ranges, and its index counts through their members: a selection of rows 2 to 4
    // and 7 gives 2, 3, 4, 7.
    for (int i = 0; i < selectedRows.size(); ++i)
        rows.add (selectedRows[i]);

    return dizoda::drag::describeCategoryRows (rows);
}

void CategoriesEditor::cellClicked (int row, int, const juce::MouseEvent& event)
{
    auto* cell = getCell (row);

    if (cell == nullptr)
        return;

    if (event.mods.isPopupMenu() && owner != nullptr)
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Rename");
        // The editor or the cell may be gone when the choice arrives, so the callback checks the
        // editor and looks the cell up again by its row.
        juce::Component::SafePointer<CategoriesEditor> self (this);
        owner->getDialogs().showMenu (menu, juce::PopupMenu::Options().withTargetComponent (cell), [self, row] (int chosen)
                                      {
                                          if (self != nullptr && chosen == 1)
                                              if (auto* c = self->getCell (row))
                                                  c->label.showEditor(); });
    }
    else if (event.mods.isAltDown())
    {
        cell->label.showEditor();
    }
}

void CategoriesEditor::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    if (auto* cell = getCell (row))
        cell->label.showEditor();
}

//==============================================================================
CategoriesEditor::LabelCustomComponent::LabelCustomComponent (CategoriesEditor& o)
    : owner (o)
{
    addAndMakeVisible (label);
    label.setFont (juce::Font (15.0f));
    label.setJustificationType (juce::Justification::centredLeft);
    // A double click may edit, a single click may not, and the last argument discards an
    // unfinished edit when the label loses focus.
    label.setEditable (false, true, true);
    label.setColour (juce::Label::textColourId, juce::Colours::whitesmoke);
    label.setColour (juce::TextEditor::textColourId, juce::Colour (248, 248, 248));
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour (juce::TextEditor::highlightColourId, juce::Colour::fromRGBA (232, 243, 193, 210));
    label.addListener (this);
    // Clicks pass through to the table, which needs them for selection, dragging and
    // cellClicked(). The label never sees them itself, so editing starts from the showEditor()
    // calls in the table's click handlers.
    setInterceptsMouseClicks (false, false);
}

CategoriesEditor::LabelCustomComponent::~LabelCustomComponent() { label.removeListener (this); }

void CategoriesEditor::LabelCustomComponent::setRowAndColumn (int newRow, int newColumn)
{
    row = newRow;
    column = newColumn;
    // Filled without a notification: one would reach labelTextChanged() and start a rename of the
    // file.
    label.setText (owner.getName (row), juce::dontSendNotification);
}

void CategoriesEditor::LabelCustomComponent::labelTextChanged (juce::Label*)
{
    // Tag and text are copied now, because the cell may show another row or be deleted before the
    // queued call runs. In a file tagged in order, row 4 gives tag 5.
    const int tag = owner.getTag (row).getIntValue();
    const auto text = label.getText();

    // The rename rebuilds the table under this cell: it runs once the label has finished with its editor.
    juce::Component::SafePointer<CategoriesEditor> safe (&owner);
    juce::MessageManager::callAsync ([safe, tag, text]
                                     {
                                         if (safe == nullptr)
                                             return;

                                         safe->changeName (tag, text);
                                         safe->reloadPresetsDisplay(); });
}
