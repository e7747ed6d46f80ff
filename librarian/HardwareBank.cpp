/*
 * Shows the hardware mirror as a two-column table and hands loads, renames and drops to the page's
 * HardwareSync. Table rows index the mirror's rows, which are not the same as slot numbers, so a
 * row is turned into its slot before a load. Each cell is a component that fills itself from the
 * mirror whenever it is given a row and column. A rename runs from enterEditing through the cell's
 * label to setPresetName, which is called later on the message thread. A drag over the table
 * starts a timer that scrolls it near its edges until the drag leaves or drops.
 */
#include "HardwareBank.h"

#include "DragDescription.h"
#include "EditorDialogs.h"
#include "EmbeddedFonts.h"
#include "HardwareSync.h"
#include "PanelLibrarian.h"
#include "PluginProcessor.h"
#include "ReusedCell.h"

namespace
{
const juce::Colour lineColour { 85, 85, 85 };
const juce::Colour selectedColour { 255, 255, 224 };
const juce::Colour dragColour { 240, 128, 128 };
const juce::Colour textColour { 140, 140, 140 };
const juce::Colour loadedColour { 175, 128, 9 };
const juce::Colour editColour { 255, 182, 50 };

// "B03-P06" for slot 37.
juce::String slotLabel (int slot)
{
    // Slots lie in banks of 16, and both numbers count from one: slot 0 gives "B01-P01" and slot
    // 255 gives "B16-P16".
    return "B" + juce::String (slot / 16 + 1).paddedLeft ('0', 2) + "-P" + juce::String (slot % 16 + 1).paddedLeft ('0', 2);
}
} // namespace

HardwareBank::HardwareBank (PluginAudioProcessor* p, PanelLibrarian* owner)
    : processor (p), panelLibrarian (owner)
{
    statusLabel = std::make_unique<juce::Label> ("statusLabel", "HARDWARE DISCONNECTED");
    statusLabel->setFont (juce::Font (15.0f));
    statusLabel->setJustificationType (juce::Justification::centred);
    statusLabel->setEditable (false, false, false);
    statusLabel->setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 192));
    statusLabel->setColour (juce::Label::textColourId, juce::Colour (220, 220, 220));
    statusLabel->setAlwaysOnTop (true);

    scroller = std::make_unique<ScrollIfNeeded> (*this);
    // Made before the list, because each cell copies this font into its label when it is built.
    tableFont = dizoda::fonts::makeFont (dizoda::fonts::gothamBook(), 12.0f);

    listBox = std::make_unique<DragAndDropTableListBox>();
    addAndMakeVisible (listBox.get());
    // The list asks for the number of rows as soon as it has a model, and getNumRows goes through
    // the page, so the page's sync must already exist.
    listBox->setModel (this);
    listBox->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    listBox->setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    listBox->setOutlineThickness (1);
    listBox->getViewport()->setScrollBarsShown (true, false);
    listBox->getViewport()->setScrollBarThickness (14);
    listBox->setMultipleSelectionEnabled (true);
    // The header is not shown, but its columns still set the cell widths, and their ids 1 and 2
    // are the ones the cell code tests for.
    listBox->setHeaderHeight (0);

    auto& header = listBox->getHeader();
    header.addColumn ("ID", 1, 70, 30, 400);
    header.addColumn ("name", 2, 288, 50, 400);
    header.setSortColumnId (1, true);

    addAndMakeVisible (statusLabel.get());

    bankFolder = processor->getHardwareBankFolder();
    bankFolder.createDirectory();
    activeRow = -1;
    // This calls resized at once, which uses both the status label and the list, so it has to come
    // after they are made.
    setSize (600, 400);

    // The page's sync read the mirror folder a moment ago: the table shows those rows without listing it again.
    showMirrorRows();
}

HardwareBank::~HardwareBank()
{
    // The timer's callback uses the list, and the list holds a plain pointer to this object as its
    // model. Both ties are cut before the members are destroyed.
    scroller->stopTimer();
    listBox->setModel (nullptr);
}

HardwareSync& HardwareBank::sync() const { return panelLibrarian->getSync(); }

void HardwareBank::paint (juce::Graphics&) {}

void HardwareBank::resized()
{
    // The label covers the whole table, so while it is visible it also takes the clicks meant for
    // the rows.
    statusLabel->setBounds (getLocalBounds());

    if (getWidth() < 1)
        return;

    // Sizes are given for a width of 480. At 240 the scale is 2, so rows become 10 pixels high and
    // the columns 35 and 144 wide.
    const double scale = (double) designWidth / getWidth();
    listBox->setBounds (getLocalBounds());
    listBox->setRowHeight (juce::jmax (1, juce::roundToInt (20.0 / scale)));
    listBox->getHeader().setColumnWidth (1, juce::roundToInt (70.0 / scale));
    listBox->getHeader().setColumnWidth (2, juce::roundToInt (288.0 / scale));
}

//==============================================================================
int HardwareBank::getNumRows() { return sync().getMirror().getNumRows(); }

void HardwareBank::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    g.setColour (lineColour);
    g.fillRect (0, height - 1, width, 1);

    if (selected)
        g.fillAll (selectedColour.withAlpha (0.15f));

    // The fill is translucent and goes over the selection's, so a selected row under a drag shows
    // both. A row under drag of -1 matches no row.
    if (row == getRowUnderDrag())
        g.fillAll (dragColour.withAlpha (0.2f));
}

juce::Component* HardwareBank::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    // The list hands over the existing component with this call. When no cell is wanted it has to
    // be deleted here, since the list forgets it once null is returned. The list may also ask for
    // rows past the last one.
    if (! juce::isPositiveAndBelow (row, getNumRows()) || (column != 1 && column != 2))
    {
        delete existing;
        return nullptr;
    }

    return reuseCell<ValueCustomComponent> (existing, *this, row, column);
}

void HardwareBank::cellClicked (int row, int column, const juce::MouseEvent& event)
{
    // The column comes first in this call. It gives null when the row has no component on screen.
    auto* cell = dynamic_cast<ValueCustomComponent*> (listBox->getCellComponent (column, row));

    if (cell == nullptr)
        return;

    if (event.mods.isPopupMenu())
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Rename");
        // The menu answers later, when this table may be gone or its cells rebuilt. So the
        // callback holds a safe pointer and looks the cell up again by row and column instead of
        // keeping the cell's address.
        juce::Component::SafePointer<HardwareBank> self (this);

        panelLibrarian->getDialogs().showMenu (menu, juce::PopupMenu::Options().withTargetComponent (cell), [self, row, column] (int chosen)
                                               {
                                                   if (self == nullptr || chosen != 1)
                                                       return;

                                                   if (auto* c = dynamic_cast<ValueCustomComponent*> (self->listBox->getCellComponent (column, row)))
                                                       self->enterEditing (c); });
    }
    else if (event.mods.isAltDown())
    {
        enterEditing (cell);
    }
}

void HardwareBank::cellDoubleClicked (int row, int, const juce::MouseEvent&) { loadAndSelect (row); }

void HardwareBank::returnKeyPressed (int row)
{
    panelLibrarian->setRowActive (sync().getMirror().getRowSlot (row), -1);
    loadAndSelect (row);
}

void HardwareBank::loadAndSelect (int row)
{
    const int slot = sync().getMirror().getRowSlot (row);

    if (slot >= 0)
    {
        // Holds a slot, not a table row; getActiveTableRow turns it back into a row. A row without
        // a slot gives a negative number and leaves the active slot as it was.
        activeRow = slot;
        sync().loadAndSelectSlot (slot);
    }
}

juce::var HardwareBank::getDragSourceDescription (const juce::SparseSet<int>& selectedRows)
{
    juce::Array<int> rows;

    // Flattens the selection's ranges into single row numbers: rows 2 to 4 and row 7 become 2, 3,
    // 4, 7.
    for (int i = 0; i < selectedRows.size(); ++i)
        rows.add (selectedRows[i]);

    return dizoda::drag::describeHardwareRows (rows);
}

void HardwareBank::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int row)
{
    // No drag-exit call follows a drop, so the scrolling is stopped here as well.
    scroller->stopTimer();
    scroller->steps = 0;
    sync().dropOnBank (details.description.toString(), row);
}

void HardwareBank::itemDragEnter (const juce::DragAndDropTarget::SourceDetails&, int)
{
    scroller->steps = 0;
    scroller->startTimer (200);
}

void HardwareBank::itemDragExit (const juce::DragAndDropTarget::SourceDetails&, int)
{
    scroller->stopTimer();
    scroller->steps = 0;
}

int HardwareBank::getColumnAutoSizeWidth (int columnId) { return columnId == 2 ? getWidth() - 40 : 20; }

// Selecting other rows cancels a rename in progress, because exitEditing throws the typed text
// away.
void HardwareBank::selectedRowsChanged (int) { exitEditing(); }

//==============================================================================
void HardwareBank::reloadFolder()
{
    sync().getMirror().rescan();
    showMirrorRows();
}

void HardwareBank::showMirrorRows()
{
    // Makes the list count its rows again and refresh its visible cells, which then read the
    // mirror anew. It does not look at the folder; reloadFolder rescans that first.
    listBox->updateContent();
    repaint();
    panelLibrarian->setSelectorsRefresh();
}

void HardwareBank::loadHardwarePreset (int slot)
{
    // activeRow has no lock, so it is written here only on the message thread. A call from another
    // thread still loads the slot but does not change activeRow at this point.
    if (juce::MessageManager::existsAndIsCurrentThread())
        activeRow = slot;

    sync().loadHardwarePreset (slot);
}

void HardwareBank::sendProgramChange (int slot)
{
    activeRow = slot;
    sync().sendProgramChange (slot);
}

void HardwareBank::setPresetName (int row, juce::String name) { sync().renameRow (row, name); }

void HardwareBank::setRowModified (int slot, bool modified)
{
    // The check guards the array alone; the mirror is given the flag for any slot number.
    if (juce::isPositiveAndBelow (slot, numSlots))
        rowModified[(size_t) slot] = modified;

    sync().getMirror().setSlotModified (slot, modified);
    listBox->repaint();
}

void HardwareBank::panelLibrarianAutoSync() { panelLibrarian->autoSync(); }

juce::String HardwareBank::getPresetName (int row) const { return sync().getMirror().getPresetName (row); }

bool HardwareBank::rowMatchLoadedFile (int row) const
{
    const auto file = sync().getMirror().getRowFile (row);
    // A row without a file and an editor without a loaded file would both give an empty File and
    // compare equal, so the empty case is ruled out first.
    return file != juce::File() && file == sync().getLoadedPresetFile();
}

int HardwareBank::getActiveTableRow() const { return sync().getMirror().findRowOfSlot (activeRow); }

void HardwareBank::scrollToActiveRow()
{
    const int row = getActiveTableRow();

    if (row >= 0)
        listBox->scrollToEnsureRowIsOnscreen (row);
}

void HardwareBank::showStatus (bool visible, const juce::String& text)
{
    statusLabel->setText (text, juce::dontSendNotification);
    statusLabel->setVisible (visible);
}

void HardwareBank::enterEditing (ValueCustomComponent* cell)
{
    // Closes any other open editor first, so that one cell at most is being edited. The cell
    // normally lets clicks through to the table and has to take them itself while its editor is
    // open.
    exitEditing();
    cell->setInterceptsMouseClicks (true, true);
    cell->label.showEditor();
}

void HardwareBank::exitEditing()
{
    for (int row = 0; row < getNumRows(); ++row)
    {
        for (int column = 1; column <= 2; ++column)
        {
            // Rows scrolled out of view have no cell component, so the cast fails and they are
            // skipped.
            if (auto* cell = dynamic_cast<ValueCustomComponent*> (listBox->getCellComponent (column, row)))
            {
                // True discards what was typed, so no rename follows.
                cell->label.hideEditor (true);
                cell->label.setVisible (true);
                cell->setInterceptsMouseClicks (false, false);
            }
        }
    }
}

//==============================================================================
void HardwareBank::ScrollIfNeeded::timerCallback()
{
    // Scrolling speeds up the longer it lasts: ticks come every 200 ms at first, every 100 ms
    // after seven scroll steps and every 50 ms after fourteen. Ticks with the pointer away from
    // the edges do not count as steps.
    if (steps == 7)
        startTimer (100);
    else if (steps == 14)
        startTimer (50);

    auto& list = *table.listBox;
    const auto mouse = list.getMouseXYRelative();
    const int top = list.getRowContainingPosition (1, 1);
    const int bottom = list.getRowContainingPosition (1, list.getHeight() - 2);
    // The pointer's x is held inside the list, so a drag that strays to the left or right still
    // finds the row at its height.
    const int row = list.getRowContainingPosition (juce::jlimit (1, list.getWidth() - 2, mouse.x), mouse.y);

    if (row < 0)
        return;

    // The two outermost rows at each end react. With rows 10 to 19 in view, a pointer on row 10
    // brings in row 9 and one on row 19 brings in row 20. The limits stop this at the first and
    // last row.
    if (row == top || row == top + 1)
    {
        list.scrollToEnsureRowIsOnscreen (juce::jmax (0, row - 1));
        ++steps;
    }
    else if (row == bottom || row == bottom - 1)
    {
        list.scrollToEnsureRowIsOnscreen (juce::jmin (table.getNumRows() - 1, row + 1));
        ++steps;
    }
}

//==============================================================================
HardwareBank::ValueCustomComponent::ValueCustomComponent (HardwareBank& owner)
    : table (owner)
{
    addAndMakeVisible (label);
    label.setJustificationType (juce::Justification::centredLeft);
    // Clicks never open the editor, only showEditor does, and an editor that loses the focus
    // discards its text.
    label.setEditable (false, false, true);
    label.setColour (juce::Label::textColourId, editColour);
    label.setColour (juce::TextEditor::textColourId, editColour);
    label.setColour (juce::TextEditor::highlightedTextColourId, editColour);
    label.setColour (juce::CaretComponent::caretColourId, editColour);
    label.setColour (juce::TextEditor::highlightColourId, juce::Colour (158, 158, 158).withAlpha ((juce::uint8) 80));
    label.addListener (this);
    label.setFont (table.tableFont);
    // Clicks pass through to the table, which needs them for selection, dragging and cellClicked.
    setInterceptsMouseClicks (false, false);
    startTimer (250);
}

HardwareBank::ValueCustomComponent::~ValueCustomComponent() { label.removeListener (this); }

void HardwareBank::ValueCustomComponent::resized()
{
    label.setBounds (getLocalBounds());
    // The font is shared by the whole table and is set to 14/20 of the cell height, so a cell 20
    // pixels high gets 14. Labels keep their own copy, hence the refill that follows.
    table.tableFont.setHeight ((float) getHeight() * 14.0f / 20.0f);
    setRowAndColumn (row, column);
}

void HardwareBank::ValueCustomComponent::timerCallback()
{
    // Keeps the cell's mouse handling in step with its label four times a second, however the
    // editor was opened or closed.
    setInterceptsMouseClicks (label.isBeingEdited(), label.isBeingEdited());
}

void HardwareBank::ValueCustomComponent::editorHidden (juce::Label*, juce::TextEditor&) { setInterceptsMouseClicks (false, false); }

void HardwareBank::ValueCustomComponent::labelTextChanged (juce::Label*)
{
    setInterceptsMouseClicks (false, false);
    const auto name = label.getText();
    // By the time the call runs, this cell may be deleted or show another row, so the row and the
    // name are copied into it.
    const int r = row;

    // Renaming rewrites the table under this cell: it runs once the label has finished with its editor.
    juce::Component::SafePointer<HardwareBank> safeTable (&table);
    juce::MessageManager::callAsync ([safeTable, r, name]
                                     {
                                         if (safeTable != nullptr)
                                             safeTable->setPresetName (r, name); });
}

void HardwareBank::ValueCustomComponent::setRowAndColumn (int newRow, int newColumn)
{
    row = newRow;
    column = newColumn;

    // A new cell can be resized before it has been given a row; there is nothing to show then.
    if (row < 0)
        return;

    const auto& mirror = table.sync().getMirror();
    auto name = mirror.getPresetName (row);

    if (mirror.isRowDamaged (row))
        name = "(damaged: not a preset)";
    else if (name.isEmpty())
        name = "(no name)";

    const int slot = mirror.getRowSlot (row);
    juce::String text = name;

    // The first column shows the slot's label, or the file's name when the file belongs to no
    // slot. The second keeps the preset name or its placeholder.
    if (column == 1)
        text = slot >= 0 ? slotLabel (slot) : mirror.getRowFile (row).getFileNameWithoutExtension();

    // Setting a label's text closes its editor, so a refresh during a rename leaves the text
    // alone.
    if (! label.isBeingEdited())
        label.setText (text, juce::dontSendNotification);

    label.setColour (juce::Label::textColourId, table.rowMatchLoadedFile (row) ? loadedColour : textColour);

    const float height = (float) juce::jmax (1, getHeight());

    // A slot marked as modified stands out in larger italics: 17 pixels in a cell 20 high, against
    // 14 for the table font.
    if (mirror.isSlotModified (slot))
        label.setFont (juce::Font ("Arial", height * 17.0f / 20.0f, juce::Font::italic));
    else
        label.setFont (table.tableFont);
}
