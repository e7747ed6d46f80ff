/*
 * Shows the presets of one library folder as a two-column table and carries out what the user does
 * to them there, such as loading, renaming, recategorising, deleting and dropping. loadData()
 * lists a small folder at once and a larger one on a ScanThread; both ways end in showScan(),
 * which fills `presets` and builds one XML row for each preset that matches the search. Sorting
 * moves the rows but not `presets`, so the code goes from a row to its fileId and from there to
 * the preset. The scan thread hands its rows over on the message thread, under a generation
 * number.
 */
#include "PresetsDisplay.h"

#include "CategoryFile.h"
#include "DragDescription.h"
#include "EditorDialogs.h"
#include "EmbeddedFonts.h"
#include "HardwareBank.h"
#include "LibraryOperations.h"
#include "PanelLibrarian.h"
#include "PluginProcessor.h"
#include "ReusedCell.h"

#include <algorithm>

namespace library = dizoda::library;

namespace
{
const juce::Colour loadedColour (175, 128, 9);
const juce::Colour nameColour (140, 140, 140);
const juce::Colour categoryColour (148, 148, 148);
const juce::Colour editColour (255, 182, 50);
const juce::Colour dragColour (240, 128, 128);
} // namespace

//==============================================================================
// Lists and reads a large folder's presets away from the message thread (with its sub-folders, the walk too) and
// hands the rows back to the table. A newer load, or the table going away, stops it.
class PresetsDisplay::ScanThread : public juce::Thread
{
public:
    // With `filesToRead` the thread only reads the presets; without it, run() walks the folder
    // first.
    ScanThread (PresetsDisplay& owner, int generationToShow, juce::File folderToRead, bool withSubfolders, std::optional<juce::Array<juce::File>> filesToRead)
        : juce::Thread ("library scan"), display (&owner), generation (generationToShow), folder (std::move (folderToRead)),
          subfolders (withSubfolders), files (std::move (filesToRead))
    {
    }

    ~ScanThread() override
    {
        // The flag goes up first, since it is what the library calls are given to watch.
        // stopThread() then waits up to ten seconds for run() to return before it ends the thread
        // by force.
        stop = true;
        stopThread (10000);
    }

    // Asks the scan to end at its next entry, without waiting for it.
    void askToStop()
    {
        // Two signals: `stop` is for the library calls that run() makes, the other is the thread's
        // own exit flag.
        stop = true;
        signalThreadShouldExit();
    }

    void run() override
    {
        if (! files.has_value())
            files = library::collectPresetFiles (folder, subfolders, &stop);

        auto listed = library::readPresets (*files, &stop);

        // A stopped scan may have listed only part of the folder, so its rows are not handed over.
        if (stop.load())
            return;

        // The rows are shown on the message thread, and only if the display still exists and no
        // newer load has begun. A scan started as generation 4 that finds the display at 5 has its
        // rows dropped.
        juce::MessageManager::callAsync ([d = display, g = generation, f = folder, l = std::move (listed)]() mutable
                                         {
                                             if (d != nullptr && d->scanGeneration == g)
                                                 d->showScan (f, std::move (l)); });
    }

    juce::Component::SafePointer<PresetsDisplay> display;
    int generation;
    juce::File folder;
    bool subfolders;
    std::optional<juce::Array<juce::File>> files;
    std::atomic<bool> stop { false };
};

//==============================================================================
PresetsDisplay::PresetsDisplay (PluginAudioProcessor* p, PanelLibrarian* owner)
    : processor (p), panelLibrarian (owner)
{
    libraryRoot = processor->getDataFolderPaths().presetsLibraryFolder;
    currentFolder = libraryRoot;
    categoryNames = dizoda::categories::namesInUse (processor->categoriesFile);
    cellFont = dizoda::fonts::makeFont (dizoda::fonts::gothamBook(), 12.0f);

    // One XML document holds the table: COLUMNS maps column ids to names, DATA has one child for
    // each row shown. Both pointers belong to `tableDocument`.
    columns = tableDocument.createNewChildElement ("COLUMNS");
    data = tableDocument.createNewChildElement ("DATA");

    // The column names are also the attribute names of the rows: sortOrderChanged() turns an id
    // into a name and sorts by that attribute. A name changed here has to change in showScan()
    // too.
    for (auto [id, name, width] : { std::tuple<int, const char*, int> { 1, "category", 60 }, { 2, "name", 100 } })
    {
        auto* c = columns->createNewChildElement ("COLUMN");
        c->setAttribute ("columnId", id);
        c->setAttribute ("name", name);
        c->setAttribute ("width", width);
    }

    table = std::make_unique<DragAndDropTableListBox>();
    table->setModel (this);
    addAndMakeVisible (table.get());

    for (auto* c : columns->getChildIterator())
        table->getHeader().addColumn (c->getStringAttribute ("name"), c->getIntAttribute ("columnId"), c->getIntAttribute ("width"), 50, 500,
                                      juce::TableHeaderComponent::defaultFlags);

    // The table's own header is hidden. The sort order comes from the page's buttons, through
    // sortOrderChanged().
    table->setHeaderHeight (0);
    table->getHeader().setPopupMenuActive (false);
    table->setMultipleSelectionEnabled (true);
    table->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    table->setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    table->setOutlineThickness (1);
    table->getViewport()->setScrollBarsShown (true, false);
    table->getViewport()->setScrollBarThickness (14);
    table->getVerticalScrollBar().setAutoHide (false);

    // Has to come after the table is made, because setSize() calls resized(), which uses the
    // table.
    setSize (230, 400);
}

PresetsDisplay::~PresetsDisplay()
{
    // Moves the current scan in with the retired ones and asks it to stop, so that clearing the
    // list waits for it as well.
    retireScan();
    retiredScans.clear(); // each one stopped and waited for

    for (int id : { 0, 1, reloadTimer })
        stopTimer (id);

    // The members are destroyed after this body. Without a model the table can no longer call back
    // into a display that is half gone.
    table->setModel (nullptr);
}

//==============================================================================
void PresetsDisplay::paint (juce::Graphics& g)
{
    if (bankDragHighlight || isDragOver())
        g.fillAll (dragColour.withAlpha (0.2f));
}

void PresetsDisplay::resized()
{
    table->setBounds (getLocalBounds());

    // The scale below divides by the width.
    if (getWidth() <= 0)
        return;

    // The sizes are given for a width of 561: rows 20 high, columns 180 and 288 wide. At a width
    // of 280, k is about 2.004, and the truncated results are 9, 89 and 143. The row height never
    // falls below 1.
    const float k = 561.0f / (float) getWidth();
    table->setRowHeight (juce::jmax (1, (int) (20.0f / k)));
    table->getHeader().setColumnWidth (1, (int) (180.0f / k));
    table->getHeader().setColumnWidth (2, (int) (288.0f / k));
}

//==============================================================================
void PresetsDisplay::reload() { loadData (currentFolder); }

// Makes `folder` the current one and refills the table from it. A folder that does not exist still
// becomes the current one, but the rows shown stay as they are.
void PresetsDisplay::loadData (const juce::File& folder)
{
    categoryNames = dizoda::categories::namesInUse (processor->categoriesFile);
    currentFolder = folder;

    if (! folder.isDirectory())
        return;

    // Raised before the new listing starts, so that rows of an older scan already waiting in the
    // message queue no longer match.
    ++scanGeneration;
    retireScan();

    // A small library is listed at once; a larger one (many files, many sub-folders, a loop of links) is walked on
    // the scan thread, and the rows shown stay as they are until its rows come.
    auto files = library::collectPresetFilesWithin (folder, searchSubfolders, synchronousEntryLimit);

    // Two limits apply: one to the entries the walk may visit, one to the presets it may find. A
    // walk that was given up has no value, and the thread starts it afresh; a finished walk with
    // too many presets passes its list on and is not repeated.
    if (files.has_value() && files->size() <= synchronousLimit)
    {
        showScan (folder, library::readPresets (*files));
        return;
    }

    scan = std::make_unique<ScanThread> (*this, scanGeneration, folder, searchSubfolders, std::move (files));
    scan->startThread();
}

void PresetsDisplay::retireScan()
{
    // A scan no longer wanted is asked to stop and left to end by itself: the message thread never waits for one
    // (the table's destructor does). Those that have ended go.
    retiredScans.erase (std::remove_if (retiredScans.begin(), retiredScans.end(), [] (const auto& s) { return ! s->isThreadRunning(); }),
                        retiredScans.end());

    if (scan != nullptr)
    {
        // The move leaves `scan` null, so a second call finds nothing to retire. This happens in
        // each load listed at once, where loadData() and then showScan() call here.
        scan->askToStop();
        retiredScans.push_back (std::move (scan));
    }
}

// Replaces `presets` and the XML rows together, since each row's fileId is an index into
// `presets`. An id taken before this call may mean another preset after it.
void PresetsDisplay::showScan (const juce::File& folder, std::vector<library::ListedPreset> listed)
{
    // Rows that come from a scan can arrive while its thread is still returning from run().
    // Retiring the thread object avoids waiting for it here.
    retireScan();

    // loadData() changes the current folder without a new generation when the folder is missing.
    // This check turns away the rows of the folder shown before.
    if (folder != currentFolder)
        return;

    presets = std::move (listed);
    data->deleteAllChildElements();

    // The search drops rows, not presets. With presets A, B and C and a search that matches only
    // C, the table has a single row 0 whose fileId is 2.
    for (size_t id = 0; id < presets.size(); ++id)
    {
        const auto& p = presets[id];

        if (! library::matchesSearch (p.name, searchText))
            continue;

        auto* item = data->createNewChildElement ("ITEM");
        // This text is what the name column sorts by. The cell takes its own text from
        // getPresetName().
        item->setAttribute ("name", p.name.isEmpty() ? juce::String ("(empty)") : p.name);
        item->setAttribute ("fileId", (int) id);
        item->setAttribute ("path", p.file.getFullPathName());
        // A category number outside the list of names falls back to the first name. With no names
        // at all, StringArray gives an empty string.
        item->setAttribute ("category", juce::isPositiveAndBelow (p.category, categoryNames.size()) ? categoryNames[p.category] : categoryNames[0]);
    }

    // Set before the sort below, which calls updateContent(): the table then asks getNumRows() for
    // this number.
    numRows = data->getNumChildElements();
    applySortFromPage();
    presetNameHasChanged();
}

// The page's two sort buttons hold the sort state: the one at full opacity names the column, its
// toggle state the direction. While the page has no buttons yet, the rows keep the order of the
// listing and the table is only refreshed.
void PresetsDisplay::applySortFromPage()
{
    if (panelLibrarian != nullptr && panelLibrarian->sortButton1 != nullptr)
    {
        if (panelLibrarian->sortButton1->getAlpha() == 1.0f)
            sortOrderChanged (1, panelLibrarian->sortButton1->getToggleState());
        else
            sortOrderChanged (2, panelLibrarian->sortButton2->getToggleState());
        return;
    }

    table->updateContent();
    repaint();
}

// compareNatural() compares runs of digits as numbers and here ignores case, so "Pad 2" comes
// before "Pad 10". A direction of -1 flips the sign and with it the order.
int PresetsDisplay::DataSorter::compareElements (const juce::XmlElement* a, const juce::XmlElement* b) const
{
    return direction * a->getStringAttribute (attribute).compareNatural (b->getStringAttribute (attribute), false);
}

// Sorts the XML rows in place by the attribute named after the column. Each row carries its fileId
// along, so `presets` need not move. Column 0 and unknown ids leave the order alone.
void PresetsDisplay::sortOrderChanged (int columnId, bool forwards)
{
    if (columnId == 0)
        return;

    juce::String attribute;

    for (auto* c : columns->getChildIterator())
        if (c->getIntAttribute ("columnId") == columnId)
            attribute = c->getStringAttribute ("name");

    if (attribute.isEmpty())
        return;

    DataSorter sorter { attribute, forwards ? 1 : -1 };
    data->sortChildElements (sorter);
    table->updateContent();
    repaint();

    // Records the sorted column in the buttons' opacity, where applySortFromPage() finds it again
    // at the next refill.
    if (panelLibrarian != nullptr && panelLibrarian->sortButton1 != nullptr && panelLibrarian->sortButton2 != nullptr)
    {
        panelLibrarian->sortButton1->setAlpha (columnId == 1 ? 1.0f : 0.4f);
        panelLibrarian->sortButton2->setAlpha (columnId == 1 ? 0.4f : 1.0f);
    }
}

//==============================================================================
int PresetsDisplay::getNumRows() { return numRows; }

// Gives -1 for a row that does not exist. getFile(), getPresetName() and getCategoryId() accept
// that id and answer with an empty file, an empty name and category 0.
int PresetsDisplay::getFileId (int row) const
{
    if (auto* item = data->getChildElement (row))
        return item->getIntAttribute ("fileId", -1);

    return -1;
}

juce::String PresetsDisplay::getRowAttribute (int row, const juce::String& attribute) const
{
    if (auto* item = data->getChildElement (row))
        return item->getStringAttribute (attribute);

    return {};
}

// An empty File stands for "no such preset"; the callers compare against it before they act on a
// row.
juce::File PresetsDisplay::getFile (int fileId) const
{
    return juce::isPositiveAndBelow (fileId, (int) presets.size()) ? presets[(size_t) fileId].file : juce::File();
}

juce::String PresetsDisplay::getPresetName (int fileId) const
{
    return juce::isPositiveAndBelow (fileId, (int) presets.size()) ? presets[(size_t) fileId].name : juce::String();
}

int PresetsDisplay::getCategoryId (int fileId) const
{
    return juce::isPositiveAndBelow (fileId, (int) presets.size()) ? presets[(size_t) fileId].category : 0;
}

juce::File PresetsDisplay::loadedPresetFile() const
{
    return panelLibrarian != nullptr ? panelLibrarian->getLoadedPresetFile() : juce::File();
}

bool PresetsDisplay::rowMatchLoadedFile (int fileId) const
{
    const auto file = getFile (fileId);
    // The first test matters when no preset file is loaded: the loaded file is then empty too and
    // would match any id without a file.
    return file != juce::File() && file == loadedPresetFile();
}

// Only raises flags for the sync and the main editor; nothing is refreshed from here. It runs
// after each refill of the table and after a category is picked.
void PresetsDisplay::presetNameHasChanged()
{
    if (panelLibrarian == nullptr)
        return;

    panelLibrarian->getSync().libraryListChanged = true;
    panelLibrarian->getSync().bankListChanged = true;
    panelLibrarian->selectorsNeedUpdate = true;
}

// Turns the selected rows into files straight away, so that the result stays right when a later
// sort or reload gives the rows other presets.
juce::Array<juce::File> PresetsDisplay::getSelectedFiles() const
{
    juce::Array<juce::File> files;
    const auto selected = table->getSelectedRows();

    for (int i = 0; i < selected.size(); ++i)
        if (const auto f = getFile (getFileId (selected[i])); f != juce::File())
            files.add (f);

    return files;
}

//==============================================================================
void PresetsDisplay::paintRowBackground (juce::Graphics& g, int, int width, int height, bool selected)
{
    if (selected)
        g.fillAll (juce::Colour (255, 255, 224).withAlpha (0.15f));

    g.setColour (juce::Colour (85, 85, 85));
    g.fillRect (0, height - 1, width, 1);
}

juce::Component* PresetsDisplay::refreshComponentForCell (int row, int column, bool selected, juce::Component* existing)
{
    // The table gives up `existing` with this call, so it has to be returned, passed on or
    // deleted. It is deleted here when the row or column has nothing to show.
    if (data->getChildElement (row) == nullptr || (column != 1 && column != 2))
    {
        delete existing;
        return nullptr;
    }

    if (column == 1)
    {
        auto* cell = reuseCell<CategoryColumnCustomComponent> (existing, *this, row, column);
        // Only a selected row shows the arrow. The colour is set at each refresh because a cell is
        // reused for other rows.
        cell->comboBox.setColour (juce::ComboBox::arrowColourId, selected ? editColour : juce::Colours::transparentBlack);
        return cell;
    }

    return reuseCell<ValueCustomComponent> (existing, *this, row, column);
}

int PresetsDisplay::getColumnAutoSizeWidth (int columnId) { return columnId == 1 ? 180 : columnId == 2 ? 400 : 20; }

// Null when the table has no cell for the row, as for a row scrolled out of sight, so callers have
// to check.
PresetsDisplay::ValueCustomComponent* PresetsDisplay::getNameCell (int row)
{
    return dynamic_cast<ValueCustomComponent*> (table->getCellComponent (2, row));
}

PresetsDisplay::CategoryColumnCustomComponent* PresetsDisplay::getCategoryCell (int row)
{
    return dynamic_cast<CategoryColumnCustomComponent*> (table->getCellComponent (1, row));
}

//==============================================================================
void PresetsDisplay::cellClicked (int row, int column, const juce::MouseEvent& event)
{
    // The cells let the mouse through unless a name is being edited, so clicks on them arrive here
    // and the meaning is decided in one place: context menu, category list or renaming.
    if (getFile (getFileId (row)) == juce::File())
        return;

    juce::Component* cell = table->getCellComponent (column, row);

    if (cell == nullptr)
        return;

    if (event.mods.isPopupMenu())
    {
        showMenuForCell (row, column, cell);
        return;
    }

    if (column == 1)
    {
        // Stands in for a click on the arrow at the right edge of the box. In a cell 100 wide, x
        // from 91 to 101 opens the list; with Alt held, any place in the cell does.
        const auto x = (float) event.getEventRelativeTo (cell).x;

        if (event.mods.isAltDown() || (x > 0.9f * (float) cell->getWidth() && x < 1.02f * (float) cell->getWidth()))
            if (auto* c = getCategoryCell (row))
                c->comboBox.showPopup();
    }
    else if (column == 2 && event.mods.isAltDown())
    {
        enterEditing (getNameCell (row));
    }
}

// The ids given to the items are the cases of the switch below; any other answer does nothing.
// Copy and Delete work on the selected rows, not on the row that was clicked.
void PresetsDisplay::showMenuForCell (int row, int column, juce::Component* cell)
{
    juce::PopupMenu menu;
    menu.addItem (1, column == 1 ? "Change Category" : "Rename");
    menu.addItem (2, "Copy");
    menu.addItem (3, "Paste", copiedFiles.size() > 0);
    menu.addItem (4, column == 1 ? "Open Folder Location" : "Open File Location");
    menu.addItem (5, "Delete");

    // The answer may come after the display has gone or the rows have moved. The pointer guards
    // the first case; for the second, the file to reveal is looked up now and not by its row
    // later.
    juce::Component::SafePointer<PresetsDisplay> self (this);
    const auto file = getFile (getFileId (row));
    const auto options = juce::PopupMenu::Options().withTargetComponent (cell).withMinimumWidth (100).withMaximumNumColumns (3);

    panelLibrarian->getDialogs().showMenu (menu, options, [self, row, column, file] (int chosen)
                                           {
                                               if (self == nullptr)
                                                   return;

                                               switch (chosen)
                                               {
                                                   case 1:
                                                       if (column == 1)
                                                       {
                                                           if (auto* c = self->getCategoryCell (row))
                                                               c->comboBox.showPopup();
                                                       }
                                                       else
                                                       {
                                                           self->enterEditing (self->getNameCell (row));
                                                       }
                                                       break;
                                                   case 2: self->copySelection(); break;
                                                   case 3: self->pastePresets(); break;
                                                   case 4: file.revealToUser(); break;
                                                   case 5: self->deleteSelection(); break;
                                                   default: break;
                                               } });
}

void PresetsDisplay::cellDoubleClicked (int row, int, const juce::MouseEvent&) { loadRow (row); }

void PresetsDisplay::returnKeyPressed (int row) { loadRow (row); }

// Double click and Return both come here. The preset goes to the processor and to the instrument's
// panel sound, and the flags raised at the end let the other lists follow.
void PresetsDisplay::loadRow (int row)
{
    const auto file = getFile (getFileId (row));

    if (file == juce::File() || panelLibrarian == nullptr)
        return;

    // The preset comes from the library, so -1 is passed in place of a bank row.
    panelLibrarian->setRowActive (-1, row);
    processor->loadPreset (file, false);
    panelLibrarian->sendToPanelSound (file);
    // Stores the file's own folder, which can lie below `currentFolder` when sub-folders are
    // searched.
    processor->getPropertiesFile()->setValue ("PresetSelectorFolder", file.getParentDirectory().getFullPathName());
    panelLibrarian->getSync().libraryListChanged = true;
    panelLibrarian->selectorsNeedUpdate = true;
    table->repaint();
}

void PresetsDisplay::backgroundClicked (const juce::MouseEvent& event)
{
    // The empty area has a menu only for a right click while copied files are waiting.
    if (! event.mods.isPopupMenu() || copiedFiles.isEmpty() || panelLibrarian == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addItem (1, "Paste");
    juce::Component::SafePointer<PresetsDisplay> self (this);
    panelLibrarian->getDialogs().showMenu (menu, juce::PopupMenu::Options().withTargetComponent (table.get()), [self] (int chosen)
                                           {
                                               if (self != nullptr && chosen == 1)
                                                   self->pastePresets(); });
}

void PresetsDisplay::selectedRowsChanged (int) { exitEditing(); }

void PresetsDisplay::deleteKeyPressed (int) { deleteSelection(); }

void PresetsDisplay::timerCallback (int timerID)
{
    // Timers repeat until stopped, so this makes each one fire once. Without it the reload after a
    // deletion would run again every 200 ms.
    stopTimer (timerID);

    if (timerID == reloadTimer)
        reload();
}

//==============================================================================
void PresetsDisplay::copySelection()
{
    // Only the paths are kept. The files themselves are read at the time of the paste.
    copiedFiles.clear();

    for (const auto& f : getSelectedFiles())
        copiedFiles.add (f.getFullPathName());
}

void PresetsDisplay::pastePresets()
{
    juce::StringArray failed;

    for (const auto& path : copiedFiles)
    {
        if (path.isEmpty())
            continue;

        const juce::File source (path);

        // An empty File counts as a failure. The remaining files are still pasted, and the failed
        // names are gathered into one message at the end.
        if (library::copyIntoFolder (source, currentFolder, source.getFileName()) == juce::File())
            failed.add (source.getFileName());
    }

    // One copy serves one paste: the list is emptied even if some files failed, and the menu's
    // Paste item is disabled until the next copy.
    copiedFiles.clear();
    reload();

    if (! failed.isEmpty())
        alert ("Error", "Could not paste " + failed.joinIntoString (", ") + ".");
}

void PresetsDisplay::deleteSelection()
{
    // The files are fixed before the question is asked, so the answer applies to what was selected
    // then, even if the rows change while the dialog is open.
    const auto files = getSelectedFiles();

    if (panelLibrarian == nullptr || files.isEmpty())
        return;

    juce::Component::SafePointer<PresetsDisplay> self (this);
    panelLibrarian->getDialogs().askOkCancel ("Warning", "The selected preset/s will be deleted.\n\nAre you sure ?", [self, files] (bool ok)
                                              {
                                                  if (self == nullptr)
                                                      return;

                                                  juce::StringArray kept;

                                                  if (ok)
                                                      for (const auto& f : files)
                                                          if (! library::moveToTrash (f))
                                                              kept.add (f.getFileName());

                                                  // The selection is dropped at once, and the reload
                                                  // follows from the one-shot timer 200 ms later. Both
                                                  // also happen when the user cancels.
                                                  self->table->deselectAllRows();
                                                  self->startTimer (reloadTimer, 200);

                                                  if (! kept.isEmpty())
                                                      self->alert ("Error", "Could not move to the trash: " + kept.joinIntoString (", ")
                                                                                + ".\nThe files are still in the library."); });
}

void PresetsDisplay::alert (const juce::String& title, const juce::String& text)
{
    // Without a page, or with no showMessage set in its dialogs, the message is dropped.
    if (panelLibrarian != nullptr)
        if (auto& show = panelLibrarian->getDialogs().showMessage)
            show (title, text, {});
}

//==============================================================================
void PresetsDisplay::setPresetName (int fileId, const juce::String& typed)
{
    using Outcome = library::PresetRename::Outcome;
    const auto file = getFile (fileId);
    // Asked before the rename, since afterwards the old path would no longer tell whether this was
    // the loaded preset.
    const bool loaded = file == loadedPresetFile();
    const library::HeldPreset held { processor->presetReader, processor->presetLock };
    // For the loaded preset, the processor's reader and its lock go along, because that preset
    // exists in memory as well as in the file. For any other preset the rename gets null.
    const auto renamed = library::renamePreset (file, typed, loaded ? &held : nullptr);

    switch (renamed.outcome)
    {
        case Outcome::missingFile:
        case Outcome::unusableName:
            return;

        case Outcome::nameTaken:
            alert ("Warning : Zelk Dizoda", "This file name is already in use. Please use another name.");
            return;

        case Outcome::notWritten:
            alert ("Error", "The preset could not be renamed: " + renamed.target.getFileName() + " could not be written.");
            reload();
            return;

        case Outcome::oldFileKept:
            alert ("Error", "The preset was saved as " + renamed.target.getFileName() + ", but " + file.getFileName() + " could not be removed.");
            // The new file exists at this point, so the code carries on as after a full rename: a
            // loaded preset moves to the new file and the table is reloaded.
            break;

        case Outcome::done:
            break;
    }

    if (loaded)
    {
        processor->loadPreset (renamed.target, false);

        // The preset is copied under the lock and sent after the lock is released, so that whoever
        // else needs the lock does not wait for the sending.
        SysexReader current;
        {
            const juce::ScopedLock sl (processor->presetLock);
            if (processor->presetReader != nullptr)
                current = *processor->presetReader;
        }
        panelLibrarian->sendToPanelSound (current);
    }

    reload();
}

void PresetsDisplay::setCategoryId (int fileId, int category)
{
    using Outcome = library::Recategorisation::Outcome;
    // The file is written first. The entry in `presets`, the table row and the loaded preset
    // change only once that has succeeded, so after a failure the table still shows the old
    // category.
    const auto file = getFile (fileId);
    const auto changed = library::recategorisePreset (file, category);

    if (changed.outcome == Outcome::notWritten)
        alert ("Error", "The category of " + file.getFileName() + " could not be written.");

    if (changed.outcome != Outcome::done)
        return;

    const int written = changed.preset.getPresetCategory();
    presets[(size_t) fileId].category = written;

    // The row is searched for by its fileId, because sorting may have put it anywhere. A changed
    // category does not sort the rows again here.
    for (auto* item : data->getChildIterator())
        if (item->getIntAttribute ("fileId") == fileId)
            item->setAttribute ("category", categoryNames[written]);

    // The loaded preset also lives in the processor's reader. It is changed there under the lock,
    // and the sending starts once the lock is free.
    if (rowMatchLoadedFile (fileId))
    {
        {
            const juce::ScopedLock sl (processor->presetLock);
            if (processor->presetReader != nullptr)
                processor->presetReader->setPresetCategory (category);
        }
        panelLibrarian->sendToPanelSound (changed.preset);
    }
}

//==============================================================================
void PresetsDisplay::enterEditing (ValueCustomComponent* cell)
{
    // Puts the other name cells back into their resting state first, then opens the given one. A
    // null cell, as for a row that is out of sight, ends it there.
    exitEditing();

    if (cell == nullptr)
        return;

    // A resting cell lets clicks fall through to the table. While its text is edited it has to
    // take them, or a click into the text would not reach the editor.
    cell->setInterceptsMouseClicks (true, true);
    cell->label.showEditor();
}

void PresetsDisplay::exitEditing()
{
    // Rows without a cell on screen give null and are skipped.
    for (int row = 0; row < numRows; ++row)
        if (auto* cell = getNameCell (row))
        {
            cell->label.setVisible (true);
            cell->setInterceptsMouseClicks (false, false);
        }
}

//==============================================================================
juce::var PresetsDisplay::getDragSourceDescription (const juce::SparseSet<int>& selectedRows)
{
    // The description carries full paths and no row numbers, so it stays right if the table is
    // sorted or reloaded during the drag.
    juce::StringArray paths;

    for (int i = 0; i < selectedRows.size(); ++i)
        if (const auto f = getFile (getFileId (selectedRows[i])); f != juce::File())
            paths.add (f.getFullPathName());

    return dizoda::drag::describePresets (paths);
}

void PresetsDisplay::itemDragEnter (const juce::DragAndDropTarget::SourceDetails& details, int)
{
    // Only rows dragged from the hardware bank light up the table; other drags leave it as it is.
    if (dizoda::drag::kindOf (details.description.toString()) == dizoda::drag::Kind::hardwareBank)
    {
        bankDragHighlight = true;
        repaint();
    }
}

void PresetsDisplay::itemDragMove (const juce::DragAndDropTarget::SourceDetails& details, int row)
{
    itemDragEnter (details, row);

    // Each move starts the one-second countdown anew, so the page's timer runs out only after a
    // second without a move.
    if (bankDragHighlight && panelLibrarian != nullptr)
        panelLibrarian->startTimer (PanelLibrarian::bankDragTimer, 1000);
}

void PresetsDisplay::itemDragExit (const juce::DragAndDropTarget::SourceDetails&, int)
{
    bankDragHighlight = false;
    repaint();
}

void PresetsDisplay::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int)
{
    if (panelLibrarian == nullptr)
        return;

    // The bank's active row is passed back unchanged, with -1 for this table's row.
    panelLibrarian->setRowActive (panelLibrarian->hardwareBank->activeRow, -1);
    // Cleared before the kind of drop is looked at, so the highlight goes whatever was dropped.
    bankDragHighlight = false;
    repaint();

    const auto description = details.description.toString();

    if (dizoda::drag::kindOf (description) != dizoda::drag::Kind::hardwareBank)
        return;

    // The new files must show: the search is emptied (once the drop is handled, as a click on its clear button).
    juce::MessageManager::callAsync ([page = juce::Component::SafePointer<PanelLibrarian> (panelLibrarian)] {
        if (page != nullptr)
            page->clearSearch();
    });
    auto& mirror = panelLibrarian->getSync().getMirror();

    // This runs before the clearSearch() queued above, because a queued call waits until this
    // handler has returned. By then the copying is over.
    for (int slot : dizoda::drag::hardwareRows (description))
        library::copySlotInto (mirror.getSlotFile (slot), currentFolder);

    reload();
    repaint();
}

void PresetsDisplay::filesDropped (const juce::StringArray& files, int, int)
{
    if (panelLibrarian != nullptr && panelLibrarian->hardwareBank != nullptr)
        panelLibrarian->setRowActive (panelLibrarian->hardwareBank->activeRow, -1);

    juce::StringArray refused;

    for (const auto& path : files)
    {
        const juce::File file (path);

        // Already in the library where it is shown.
        if (file.isAChildOf (currentFolder))
            continue;

        // Both conditions have to hold: preset data under another extension is refused, and so is
        // a .syx file with other contents. The case of the extension does not matter.
        if (! library::decodesAsPreset (file) || ! file.getFileExtension().equalsIgnoreCase (".syx"))
        {
            refused.add (file.getFileName());
            continue;
        }

        // A file that could not be copied joins the same list, so a single message names
        // everything that was left out.
        if (library::copyIntoFolder (file, currentFolder, file.getFileName()) == juce::File())
            refused.add (file.getFileName());
    }

    // Reloads before any message, so the accepted files appear even when others were refused.
    reload();

    if (! refused.isEmpty())
        refuseFiles (refused);
}

void PresetsDisplay::refuseFiles (const juce::StringArray& names)
{
    alert ("Error", "Only Dizoda preset files (.syx, 756 bytes) can be added to the library. Not added: " + names.joinIntoString (", ") + ".");
}

//==============================================================================
PresetsDisplay::CategoryColumnCustomComponent::CategoryColumnCustomComponent (PresetsDisplay& o)
    : owner (o)
{
    addAndMakeVisible (comboBox);
    // The look belongs to the display and is shared by all category cells. The destructor takes it
    // off again, as JUCE wants no component to use a look that is going away.
    comboBox.setLookAndFeel (&owner.comboLook);
    comboBox.setWantsKeyboardFocus (false);

    for (auto id : { juce::ComboBox::arrowColourId, juce::ComboBox::buttonColourId, juce::ComboBox::outlineColourId, juce::ComboBox::backgroundColourId })
        comboBox.setColour (id, juce::Colours::transparentBlack);

    comboBox.setColour (juce::ComboBox::textColourId, nameColour);
    comboBox.setJustificationType (juce::Justification::centredLeft);
    comboBox.addListener (this);
    // Leaves the mouse to the table; cellClicked() opens the list itself.
    setInterceptsMouseClicks (false, false);
}

PresetsDisplay::CategoryColumnCustomComponent::~CategoryColumnCustomComponent()
{
    comboBox.removeListener (this);
    comboBox.setLookAndFeel (nullptr);
}

void PresetsDisplay::CategoryColumnCustomComponent::resized()
{
    // The font is part of the shared look. All rows have the same height, so each cell sets the
    // same value: 16 for a cell 20 high.
    owner.comboLook.font.setHeight ((float) getHeight() * 0.8f);
    auto area = getLocalBounds().reduced (1);
    comboBox.setBounds (area.withWidth ((int) ((float) area.getWidth() * 0.95f)));
}

void PresetsDisplay::CategoryColumnCustomComponent::setRowAndColumn (int newRow, int newColumn)
{
    row = newRow;
    column = newColumn;

    // The list is made again only when the names changed: every refresh of the table (each showing of the page)
    // comes here for every row, and the names are almost always those the list already holds.
    bool sameNames = comboBox.getNumItems() == owner.categoryNames.size();

    for (int i = 0; sameNames && i < owner.categoryNames.size(); ++i)
        sameNames = comboBox.getItemText (i) == owner.categoryNames[i];

    if (! sameNames)
    {
        comboBox.clear (juce::dontSendNotification);

        // Item ids are the category number plus one, because JUCE uses 0 for "nothing selected".
        // Category 3 has id 4, and comboBoxChanged() subtracts the one again.
        for (int i = 0; i < owner.categoryNames.size(); ++i)
            comboBox.addItem (owner.categoryNames[i], i + 1);
    }

    const int fileId = owner.getFileId (row);
    comboBox.setColour (juce::ComboBox::textColourId, owner.rowMatchLoadedFile (fileId) ? loadedColour : categoryColour);
    // Without dontSendNotification a mere refresh of the table would reach comboBoxChanged() and
    // write to the preset's file.
    comboBox.setSelectedId (owner.getCategoryId (fileId) + 1, juce::dontSendNotification);
    // Called directly, because JUCE does not call it for a reused cell whose size has stayed the
    // same.
    resized();
}

void PresetsDisplay::CategoryColumnCustomComponent::comboBoxChanged (juce::ComboBox*)
{
    const int id = comboBox.getSelectedId();

    // Id 0 means that no item is selected, so there is no category to write.
    if (id <= 0)
        return;

    owner.setCategoryId (owner.getFileId (row), id - 1);
    owner.presetNameHasChanged();
}

//==============================================================================
PresetsDisplay::ValueCustomComponent::ValueCustomComponent (PresetsDisplay& o)
    : owner (o)
{
    addAndMakeVisible (label);
    label.setJustificationType (juce::Justification::centredLeft);
    // Neither a click nor a double click opens the editor; that is left to enterEditing(). The
    // last argument discards the typed text when the focus is lost, so a rename has to be
    // confirmed with Return.
    label.setEditable (false, false, true);
    label.setColour (juce::Label::textColourId, editColour);
    label.setColour (juce::TextEditor::textColourId, editColour);
    label.setColour (juce::TextEditor::highlightColourId, juce::Colour (158, 158, 158).withAlpha ((juce::uint8) 80));
    label.setColour (juce::TextEditor::highlightedTextColourId, editColour);
    label.setColour (juce::CaretComponent::caretColourId, editColour);
    label.setFont (owner.cellFont);
    label.addListener (this);
    setInterceptsMouseClicks (false, false);
    // Four times a second the cell compares its mouse handling with the state of the label; see
    // timerCallback().
    startTimer (250);
}

PresetsDisplay::ValueCustomComponent::~ValueCustomComponent() { label.removeListener (this); }

void PresetsDisplay::ValueCustomComponent::resized()
{
    label.setBounds (getLocalBounds());
    // Whole-number arithmetic: a cell 20 high gives a font of 14, one of 25 gives 17. The font is
    // shared by the name cells, which all have the same height.
    owner.cellFont.setHeight ((float) (getHeight() * 14 / 20));
    label.setFont (owner.cellFont);
}

void PresetsDisplay::ValueCustomComponent::setRowAndColumn (int newRow, int newColumn)
{
    row = newRow;
    column = newColumn;
    const int fileId = owner.getFileId (row);
    auto name = owner.getPresetName (fileId);
    // Sent without notification, or filling a cell would count as typing and reach
    // labelTextChanged(), which renames the file.
    label.setText (name.isEmpty() ? juce::String ("(no name)") : name, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, owner.rowMatchLoadedFile (fileId) ? loadedColour : nameColour);
}

// Takes the mouse while the label is being edited and gives it back within a quarter of a second
// afterwards, however the editing ended.
void PresetsDisplay::ValueCustomComponent::timerCallback() { setInterceptsMouseClicks (label.isBeingEdited(), label.isBeingEdited()); }

// Gives the mouse back to the table at once, without waiting for the next timer tick.
void PresetsDisplay::ValueCustomComponent::editorHidden (juce::Label*, juce::TextEditor&) { setInterceptsMouseClicks (false, false); }

void PresetsDisplay::ValueCustomComponent::labelTextChanged (juce::Label*)
{
    setInterceptsMouseClicks (false, false);
    // The text and the fileId are taken now, because by the time the queued call runs this cell
    // may show another row or be gone.
    const auto name = label.getText();
    const int fileId = owner.getFileId (row);

    // Renaming rebuilds the table under this cell: it runs once the label has finished with its editor.
    juce::Component::SafePointer<PresetsDisplay> safe (&owner);
    juce::MessageManager::callAsync ([safe, fileId, name]
                                     {
                                         if (safe != nullptr)
                                             safe->setPresetName (fileId, name); });
}
