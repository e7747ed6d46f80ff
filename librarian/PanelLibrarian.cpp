/*
 * Builds the librarian page and links its lists, keys and search field to the hardware sync.
 * Clicks and the engine's calls come in here and are mostly passed to the sync, which answers
 * through the view callbacks that update the status, the active rows and the progress window.
 * Children are placed by looking up their names in the layout table, at construction and on each
 * resize. Reading the folder tree again drops its selection, so the table's selected rows are
 * saved first and a timer puts them back once the folder is selected again.
 */
#include "PanelLibrarian.h"

#include "BinaryData.h"
#include "CategoriesEditor.h"
#include "PanelShare.h"
#include "HardwareBank.h"
#include "PluginProcessor.h"
#include "PresetsDisplay.h"
#include "Presetsbrowser.h"
#include "VerticalScrollBarLookAndFeel.h"
#include "LibraryOperations.h"
#include "LibrarianPageLayout.h"
#include "ControlFactories.h"

namespace
{
namespace controls = dizoda::controls;

// What an image key of the page shows: its push key, the clear and close crosses, the arrows, or the sort arrow
// that points down and turns up while toggled on.
enum class Face
{
    key,
    clear,
    close,
    arrowUp,
    arrowDown,
    sortArrow
};

// At rest (and while toggled on), a little faded under the mouse, and held.
controls::ButtonFaces restAndHeld (const juce::Image& rest, const juce::Image& held)
{
    return { { rest, 1.0f, {} }, { rest, 0.85f, {} }, { held, 1.0f, {} } };
}

controls::ButtonFaces facesOf (Face face)
{
    using namespace BinaryData;
    using controls::imageOf;
    const auto downOff = imageOf (arrow_downOff_10px_png, arrow_downOff_10px_pngSize);
    // The crosses have a single image, so only the fade under the mouse shows that they react.
    const auto same = [] (const juce::Image& image) { return restAndHeld (image, image); };

    switch (face)
    {
        case Face::key: return restAndHeld (controls::pushKeyImage(), imageOf (pushbutton_rectangleOn_png, pushbutton_rectangleOn_pngSize));
        case Face::clear: return same (imageOf (librarian_xLarge_png, librarian_xLarge_pngSize));
        case Face::close: return same (imageOf (librarian_x_png, librarian_x_pngSize));
        case Face::arrowUp: return restAndHeld (imageOf (arrow_upOff_10px_png, arrow_upOff_10px_pngSize), imageOf (arrow_upOn_10px_png, arrow_upOn_10px_pngSize));
        case Face::arrowDown: return restAndHeld (downOff, imageOf (arrow_downOn_10px_png, arrow_downOn_10px_pngSize));
        case Face::sortArrow: return restAndHeld (downOff, imageOf (arrow_upOff_10px_png, arrow_upOff_10px_pngSize));
    }

    // Each enumerator returns above, so only a value outside the enum gets here.
    return {};
}

// The page's image keys: the member, the name it carries, its faces and whether a click turns it on or off.
struct Key
{
    // A pointer to the page's member, so createButtons can fill every key in one loop with
    // this->*key.button.
    std::unique_ptr<juce::ImageButton> PanelLibrarian::*button;
    const char* name;
    Face face;
    bool toggles;
};

// A new key needs a row here, an entry in placedChildren, a layout item of the same name and a
// branch in buttonClicked. Without the layout item it is built but stays invisible.
const Key keys[] = {
    { &PanelLibrarian::autoSendButton, "autoSendButton", Face::key, true },
    { &PanelLibrarian::searchSubfoldersButton, "searchSubfoldersButton", Face::key, true },
    { &PanelLibrarian::clearSearchButton, "clearSearchButton", Face::clear, false },
    { &PanelLibrarian::arrowUpButton, "arrowUpButton", Face::arrowUp, false },
    { &PanelLibrarian::arrowDownButton, "arrowDownButton", Face::arrowDown, false },
    { &PanelLibrarian::closeButton, "closeButton", Face::close, false },
    { &PanelLibrarian::sortButton1, "sortButton1", Face::sortArrow, true },
    { &PanelLibrarian::sortButton2, "sortButton2", Face::sortArrow, true },
    { &PanelLibrarian::restoreButton, "restoreButton", Face::key, false },
    { &PanelLibrarian::backupButton, "backupButton", Face::key, false },
    { &PanelLibrarian::newFolderButton, "newFolderButton", Face::key, false },
    { &PanelLibrarian::shareButton, "shareButton", Face::key, false },
    { &PanelLibrarian::categoriesButton, "categoriesButton", Face::key, true },
    { &PanelLibrarian::getAllPresetsButton, "getAllPresetsButton", Face::key, false },
    { &PanelLibrarian::sendButton, "sendButton", Face::key, false },
};

// The search field: one line in the amber of the page's texts, on the background's recess.
std::unique_ptr<juce::TextEditor> makeSearchField()
{
    auto field = std::make_unique<juce::TextEditor> ("searchField");
    controls::setUpTextField (*field, false);
    field->setColour (juce::TextEditor::textColourId, juce::Colour (210, 156, 54));
    // Background and outlines are transparent so that the recess painted in the page's background
    // shows through.
    field->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    field->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    field->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    field->setColour (juce::TextEditor::highlightColourId, juce::Colour (107, 107, 107).withAlpha ((juce::uint8) 97));
    field->setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (210, 156, 54));
    field->setColour (juce::CaretComponent::caretColourId, juce::Colour (221, 221, 221));
    field->setText ({});
    return field;
}

// The invisible button over the folder tree's title that deselects its folder.
std::unique_ptr<juce::TextButton> makeFolderDeselectButton()
{
    auto button = std::make_unique<juce::TextButton> ("folderDeselectButton");
    button->setButtonText ({});
    button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button->setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    // JUCE's V4 look draws a text button's outline in the combo box outline colour, so that one
    // has to be cleared as well.
    button->setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    return button;
}
} // namespace

// The order matters: the lists and keys must exist before placedChildren is read, setSize needs
// them because it calls resized at once, and recallSwitches needs both the sync and the keys.
PanelLibrarian::PanelLibrarian (PluginAudioProcessor* p, PageContext c)
    : processor (p), context (std::move (c))
{
    HardwareSync::View& view = *this;
    sync = std::make_unique<HardwareSync> (*processor, processor->getHardwareBankFolder(), view);

    createLists();
    createButtons();

    for (const auto& placed : placedChildren())
    {
        // The categories editor waits behind the preset table until its key is on.
        const auto* item = librarianpage::find (placed.layoutName);
        // A child is shown only if the layout knows its name and doesn't mark it hidden.
        // "arrowUp", for example, is of the hidden kind, so its key exists but is never seen.
        const bool shown = item != nullptr && item->kind != librarianpage::Kind::hidden && placed.child != categoriesEditor.get();
        placed.child->setVisible (shown);
        // addChildComponent keeps the visibility set just above, where addAndMakeVisible would
        // show the hidden children too.
        addChildComponent (placed.child);
    }

    background = controls::imageOf (BinaryData::library_background_png, BinaryData::library_background_pngSize);
    setSize (librarianpage::designWidth, librarianpage::designHeight);
    recallSwitches();

    // Created after setSize, so the form has no bounds yet; showShareForm sets them before showing
    // it.
    panelShare = std::make_unique<PanelShare> (processor);
    addChildComponent (panelShare.get());

    scrollBarLook = std::make_unique<VerticalScrollBarLookAndFeel>();
    // setLookAndFeel doesn't take ownership, so the page keeps the look in a member and the
    // destructor detaches it.
    for (auto* bar : scrollBars())
        bar->setLookAndFeel (scrollBarLook.get());

    // Added last, so nothing done to the field while building the page can start a reload.
    searchField->addListener (this);
}

void PanelLibrarian::createLists()
{
    // The preset table has to come first, because the browser fills it while being built.
    presetsDisplay = std::make_unique<PresetsDisplay> (processor, this);
    categoriesEditor = std::make_unique<CategoriesEditor> (this);
    // The browser lists the library's root into the preset table as it is built, before the sort keys exist: the
    // table shows the files in the order they were read until the name key sorts them.
    presetsBrowser = std::make_unique<Presetsbrowser> (processor, this);
    hardwareBank = std::make_unique<HardwareBank> (processor, this);
    searchField = makeSearchField();
}

void PanelLibrarian::createButtons()
{
    for (const auto& key : keys)
    {
        auto& button = this->*key.button;
        button = controls::makeImageButton (key.name, facesOf (key.face));
        // For a key that toggles, JUCE flips the state before calling buttonClicked, so the
        // handlers there read the new state.
        button->setClickingTogglesState (key.toggles);
        button->addListener (this);
    }

    folderDeselectButton = makeFolderDeselectButton();
    // Without images these buttons draw nothing but still take clicks, which lets them lie over
    // the column titles.
    headerHitArea1 = std::make_unique<juce::ImageButton> ("headerHitArea1");
    headerHitArea2 = std::make_unique<juce::ImageButton> ("headerHitArea2");

    // The buttons are of different classes, so the list names their common base.
    for (auto* b : std::initializer_list<juce::Button*> { folderDeselectButton.get(), headerHitArea1.get(), headerHitArea2.get() })
        b->addListener (this);
}

void PanelLibrarian::recallSwitches()
{
    auto* prefs = processor->getPropertiesFile();

    // buttonClicked stores 1 or 0 under this name. With nothing stored yet, the switch keeps the
    // state it was built with.
    if (prefs->getValue ("SearchSubfolders").isNotEmpty())
        searchSubfoldersButton->setToggleState (prefs->getIntValue ("SearchSubfolders") != 0 || prefs->getBoolValue ("SearchSubfolders"),
                                                juce::dontSendNotification);

    // Set silently, as a notification would only send the sync its own value back.
    autoSendButton->setToggleState (sync->getAutoSend(), juce::dontSendNotification);

    // The table searches sub-folders exactly when the switch shows it does.
    presetsDisplay->searchSubfolders = searchSubfoldersButton->getToggleState();

    // The table starts sorted by name, A first.
    sortButton2->setToggleState (true, juce::sendNotification);
}

// Detaches what could still call into the page or be used by its children while the members are
// destroyed. Stopping a timer id that isn't running has no effect.
PanelLibrarian::~PanelLibrarian()
{
    searchField->removeListener (this);

    for (int id : { 1, 2, 3, 4, 5, folderReselectTimer, bankDragTimer, rowRepaintTimer })
        stopTimer (id);

    // The scroll bars' look goes before them (it is declared after them).
    for (auto* bar : scrollBars())
        bar->setLookAndFeel (nullptr);
}

// Pairs each child with its name in the layout table, for the constructor and resized alike. The
// order is also the stacking order, later children in front. "sort1" at x 416 to 426 lies inside
// "header1" at 360 to 536, so the header area takes the clicks there and buttonClicked flips the
// arrow on its behalf.
std::vector<PanelLibrarian::Placed> PanelLibrarian::placedChildren() const
{
    return { { presetsDisplay.get(), "presetTable" },
             { categoriesEditor.get(), "categoriesEditor" },
             { autoSendButton.get(), "autoSend" },
             { presetsBrowser.get(), "folderBrowser" },
             { hardwareBank.get(), "bankTable" },
             { searchField.get(), "searchField" },
             { searchSubfoldersButton.get(), "searchSubfolders" },
             { clearSearchButton.get(), "clearSearch" },
             { arrowUpButton.get(), "arrowUp" },
             { arrowDownButton.get(), "arrowDown" },
             { closeButton.get(), "close" },
             { sortButton1.get(), "sort1" },
             { sortButton2.get(), "sort2" },
             { restoreButton.get(), "restore" },
             { backupButton.get(), "backup" },
             { newFolderButton.get(), "newFolder" },
             { shareButton.get(), "share" },
             { categoriesButton.get(), "categories" },
             { getAllPresetsButton.get(), "get" },
             { sendButton.get(), "send" },
             { folderDeselectButton.get(), "folderDeselect" },
             { headerHitArea1.get(), "header1" },
             { headerHitArea2.get(), "header2" } };
}

// Reaches into all four lists, so it can be called only once createLists has run.
juce::Array<juce::ScrollBar*> PanelLibrarian::scrollBars() const
{
    return { &hardwareBank->listBox->getVerticalScrollBar(), &presetsDisplay->table->getVerticalScrollBar(),
             &categoriesEditor->table->getVerticalScrollBar(), &presetsBrowser->tree->getViewport()->getVerticalScrollBar() };
}

//==============================================================================
void PanelLibrarian::paint (juce::Graphics& g)
{
    // The image is stretched to the page's bounds, just as placeChild scales the children, so the
    // two stay aligned at any size.
    g.drawImage (background, getLocalBounds().toFloat());
}

void PanelLibrarian::placeChild (juce::Component* child, const char* layoutName)
{
    if (child == nullptr)
        return;

    if (const auto* item = librarianpage::find (layoutName))
    {
        // Width and height scale separately. On a page of 2880 x 1500 both factors are 2, so
        // "autoSend" at 1160, 41 with size 36 x 24 goes to 2320, 82 with size 72 x 48. A name the
        // layout lacks leaves the child's bounds alone.
        const auto sx = (double) getWidth() / librarianpage::designWidth;
        const auto sy = (double) getHeight() / librarianpage::designHeight;
        child->setBounds (juce::roundToInt (item->x * sx), juce::roundToInt (item->y * sy), juce::roundToInt (item->w * sx),
                          juce::roundToInt (item->h * sy));
    }
}

void PanelLibrarian::resized()
{
    for (const auto& placed : placedChildren())
        placeChild (placed.child, placed.layoutName);

    // Still null during the constructor's setSize.
    if (panelShare != nullptr)
        panelShare->setBounds (getLocalBounds());

    // 16 at the design width and in proportion elsewhere, but at least 6: a page 480 wide would
    // give 5, so 6 is used.
    const int thickness = juce::jmax (6, juce::roundToInt (getWidth() / 1440.0 * 16.0));
    hardwareBank->listBox->getViewport()->setScrollBarThickness (thickness);
}

//==============================================================================
void PanelLibrarian::handleCommandMessage (int commandId) { sync->handleCommand (commandId); }

// These timers repeat until stopped, so each case decides when its work is finished.
void PanelLibrarian::timerCallback (int timerID)
{
    switch (timerID)
    {
        case folderReselectTimer:
            // While the folder list is still being read, the timer keeps running and tries again
            // at its next tick.
            if (presetsBrowser->folderList.isStillLoading())
                break;

            // Selecting the folder again lists its presets afresh: the rows the musician had selected stay selected.
            if (! reselectingFolder)
                keepTableSelection();

            // If the folder can't be selected yet, nothing is cleared and the next tick tries
            // again. On success the flag drops, so the next refresh saves a new selection.
            if (presetsBrowser->reselectRememberedFolder())
            {
                stopTimer (folderReselectTimer);
                reselectingFolder = false;
                presetsDisplay->table->setSelectedRows (presetsDisplay->savedSelection, juce::sendNotification);
            }
            break;

        case bankDragTimer:
            // Polls the mouse: while the left button is down the highlights stay, and once it is
            // up those of the table and the tree are cleared together.
            if (! juce::ModifierKeys::currentModifiers.isLeftButtonDown())
            {
                stopTimer (bankDragTimer);
                presetsDisplay->bankDragHighlight = false;
                presetsDisplay->repaint();
                presetsBrowser->tree->setIsDraggedOverBackground (false);
                presetsBrowser->tree->setItemUseSpecialHighlightColor (false);
            }
            break;

        case rowRepaintTimer:
            // Stopped first, which makes this a single delayed repaint.
            stopTimer (rowRepaintTimer);
            repaintRowActive();
            break;

        default:
            break;
    }
}

// Finds the clicked key by comparing pointers. Toggling keys have already changed state here, so
// their branches only apply the new one.
void PanelLibrarian::buttonClicked (juce::Button* button)
{
    auto* prefs = processor->getPropertiesFile();

    if (button == autoSendButton.get())
    {
        sync->setAutoSend (autoSendButton->getToggleState());
    }
    else if (button == searchSubfoldersButton.get())
    {
        prefs->setValue ("SearchSubfolders", searchSubfoldersButton->getToggleState() ? 1 : 0);
        prefs->saveIfNeeded();
        // Set before the reload, so that the list is built with the new setting.
        presetsDisplay->searchSubfolders = searchSubfoldersButton->getToggleState();
        presetsDisplay->reload();
    }
    else if (button == clearSearchButton.get())
    {
        clearSearch();
    }
    else if (button == closeButton.get())
    {
        fadeOutAndHide();
    }
    else if (button == restoreButton.get())
    {
        sync->restore();
    }
    else if (button == backupButton.get())
    {
        sync->backup();
    }
    else if (button == newFolderButton.get())
    {
        askForNewFolder();
    }
    else if (button == getAllPresetsButton.get())
    {
        sync->pressGet();
    }
    else if (button == sendButton.get())
    {
        sync->sendModified();
    }
    else if (button == shareButton.get())
    {
        showShareForm();
    }
    else if (button == categoriesButton.get())
    {
        const bool editing = categoriesButton->getToggleState();
        // The editor and the preset table share the same place on the page, so exactly one of them
        // is visible. Only the one coming into view is reloaded.
        categoriesEditor->setVisible (editing);
        presetsDisplay->setVisible (! editing);
        // Sharing takes the preset table's selection, which the categories editor hides.
        shareButton->setEnabled (! editing);

        if (editing)
            categoriesEditor->reload();
        else
            presetsDisplay->reload();
    }
    else if (button == sortButton1.get())
    {
        // The number is the sort column, 1 under the category title and 2 under the name title;
        // the key's state is the direction.
        presetsDisplay->sortOrderChanged (1, sortButton1->getToggleState());
    }
    else if (button == sortButton2.get())
    {
        presetsDisplay->sortOrderChanged (2, sortButton2->getToggleState());
    }
    else if (button == folderDeselectButton.get())
    {
        presetsBrowser->tree->deselectAllFiles();
    }
    else if (button == headerHitArea1.get())
    {
        flipSortOrderLater (1, *sortButton1);
    }
    else if (button == headerHitArea2.get())
    {
        flipSortOrderLater (2, *sortButton2);
    }
}

// Acts for a click on a column title: turns the arrow over and sorts by its new state, but only
// after the current click has been handled. Since the page or the arrow may be gone by then, both
// are held by safe pointers and checked.
void PanelLibrarian::flipSortOrderLater (int column, juce::Button& sortButton)
{
    juce::Component::SafePointer<PanelLibrarian> page (this);
    juce::Component::SafePointer<juce::Button> arrow (&sortButton);
    juce::MessageManager::callAsync ([page, arrow, column] {
        if (page == nullptr || arrow == nullptr)
            return;

        // A notification would reach buttonClicked and sort once there and again on the next line.
        arrow->setToggleState (! arrow->getToggleState(), juce::dontSendNotification);
        page->presetsDisplay->sortOrderChanged (column, arrow->getToggleState());
    });
}

void PanelLibrarian::clearSearch()
{
    // The true asks for a change message, so clearing reloads the table through
    // textEditorTextChanged just as typing does.
    searchField->setText ({}, true);
}

void PanelLibrarian::textEditorTextChanged (juce::TextEditor&)
{
    presetsDisplay->searchText = searchField->getText();
    presetsDisplay->reload();
}

//==============================================================================
// The engine's calls.
void PanelLibrarian::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
{
    sync->handleIncomingMidiMessage (source, message);
}

// The command is queued and reaches handleCommandMessage later on the message thread, which passes
// it to the sync.
void PanelLibrarian::postLibrarianCommand (int commandId) { postCommandMessage (commandId); }

void PanelLibrarian::setRowActive (int bankRow, int tableRow) { sync->setRowActive (bankRow, tableRow); }

void PanelLibrarian::connectToHardware() { sync->connectToHardware(); }

void PanelLibrarian::cancelPendingGet() { sync->cancelPendingGet(); }

bool PanelLibrarian::isHardwareBankSynced() const { return sync->isHardwareBankSynced(); }

juce::String PanelLibrarian::getMirrorPresetName (int slot) const { return sync->getMirrorPresetName (slot); }

bool PanelLibrarian::hasWrittenBankDump() const { return sync->hasWrittenBankDump(); }

void PanelLibrarian::setSelectorsRefresh()
{
    // Raised here and in the sync, whereas bankRowsChanged and activeRowsChanged raise only the
    // page's flag.
    selectorsNeedUpdate = true;
    sync->setSelectorsRefresh();
}

void PanelLibrarian::setCurrentPresetFile (const juce::File& file) { sync->setCurrentPresetFile (file); }

juce::File PanelLibrarian::getLoadedPresetFile() const { return sync->getLoadedPresetFile(); }

void PanelLibrarian::loadHardwarePreset (int slot) { hardwareBank->loadHardwarePreset (slot); }

void PanelLibrarian::whenMirrorIsFree (std::function<void()> work) { sync->whenMirrorIsFree (std::move (work)); }

//==============================================================================
void PanelLibrarian::autoSync() { sync->autoSync(); }

void PanelLibrarian::sendToPanelSound (const juce::File& file) { sync->sendToPanelSound (file); }

void PanelLibrarian::sendToPanelSound (SysexReader preset) { sync->sendToPanelSound (preset); }

void PanelLibrarian::sendPresetToHardware (int row) { sync->sendPresetToHardware (row); }

void PanelLibrarian::importBankPresetsSysex() { sync->importBank(); }

void PanelLibrarian::exportBankPresetsSysex() { sync->exportBank(); }

// Each list updates its content before it is repainted, so the row count is current when rows are
// drawn and scrolled to.
void PanelLibrarian::repaintRowActive()
{
    hardwareBank->listBox->updateContent();
    hardwareBank->listBox->repaint();
    hardwareBank->scrollToActiveRow();
    presetsDisplay->table->updateContent();
    presetsDisplay->repaint();

    // An active row of -1 means there is none, and the table stays where it is. If there is one
    // but a search has filtered its file out, findLoadedPresetRow gives -1 and jmax turns that
    // into row 0, the top.
    if (presetsDisplay->activeRow != -1)
        presetsDisplay->table->scrollToEnsureRowIsOnscreen (juce::jmax (0, findLoadedPresetRow()));
}

// Looks the loaded file up by path, because sorting and searching change its row number. Returns
// -1 if no file is loaded or the table doesn't list it.
int PanelLibrarian::findLoadedPresetRow() const
{
    const auto path = getLoadedPresetFile().getFullPathName();

    if (path.isEmpty())
        return -1;

    // Files listed under the company's folder written without its final full stop are the same presets.
    const auto alternative = path.replace ("Zelk Music Inc.", "Zelk Music Inc");

    for (int row = 0; row < presetsDisplay->getNumRows(); ++row)
    {
        const auto rowPath = presetsDisplay->getRowAttribute (row, "path");

        if (rowPath == path || rowPath == alternative)
            return row;
    }

    return -1;
}

// Brings the page up to date after it has been shown; on a hidden page it does nothing, so
// setVisible has to come first.
void PanelLibrarian::display()
{
    if (! isVisible())
        return;

    // The tree is read again (which drops its selection) and its folder selected again by timer 7.
    keepTableSelection();
    presetsBrowser->folderList.refresh();
    presetsDisplay->reload();
    startTimer (folderReselectTimer, 600);
    const auto& d = sync->getDisplay();
    // While disconnected the status is shown with a fixed text in place of the sync's own; once
    // connected it is hidden.
    hardwareBank->showStatus (! sync->isConnected(), sync->isConnected() ? d.statusText : juce::String ("HARDWARE DISCONNECTED"));
    hardwareBank->scrollToActiveRow();
}

// Hides the page at once, without a fade, then flags the library list as changed for the sync and
// reads the bank's folder again.
void PanelLibrarian::fadeOutAndHide()
{
    setVisible (false);
    sync->libraryListChanged = true;
    hardwareBank->reloadFolder();
}

//==============================================================================
// What the sync asks of the page.
void PanelLibrarian::syncDisplayChanged()
{
    const auto& d = sync->getDisplay();
    // The status is updated even when there is no progress window; everything after the check
    // below concerns that window alone.
    hardwareBank->showStatus (d.statusVisible, d.statusText);

    if (progressWindow == nullptr)
        return;

    progressWindow->messageLabel->setText (d.progressMessage, juce::dontSendNotification);
    progressWindow->cancelButton->setVisible (d.cancelAllowed);
    progressWindow->progress = d.progress;
    progressWindow->progressText = d.progressText;

    // The bar shows either a percentage or the sync's text, and the choice is made afresh at each
    // update.
    if (d.progressAsPercentage)
        progressWindow->progressBar->setPercentageDisplay (true);
    else
        progressWindow->progressBar->setTextToDisplay (d.progressText);

    // Visibility is touched only when it changes, so the window comes to the front once as it
    // appears and not at each step of progress. The false leaves the keyboard focus where it is.
    if (progressWindow->isVisible() != d.progressVisible)
    {
        progressWindow->setVisible (d.progressVisible);

        if (d.progressVisible)
            progressWindow->toFront (false);
    }

    progressWindow->repaint();
}

// Called when the bank's contents change: the list takes the new row count before it is drawn
// again.
void PanelLibrarian::bankRowsChanged()
{
    hardwareBank->listBox->updateContent();
    hardwareBank->repaint();
    selectorsNeedUpdate = true;
}

void PanelLibrarian::activeRowsChanged (int bankSlot, int libraryRow)
{
    hardwareBank->activeRow = bankSlot;
    presetsDisplay->activeRow = libraryRow;
    selectorsNeedUpdate = true;
    // Starting a running timer restarts it, so several changes within 100 ms end in one repaint
    // and one scroll.
    startTimer (rowRepaintTimer, 100);
}

void PanelLibrarian::warnAboutSync()
{
    context.events().syncWarningRequested();
}

EditorDialogs& PanelLibrarian::getDialogs()
{
    return context.dialogs();
}

void PanelLibrarian::showInputDisconnected()
{
    sync->showInputDisconnected();
}

void PanelLibrarian::alert (const juce::String& title, const juce::String& text)
{
    // The dialogs are callbacks that may be unset; in that case nothing is shown and the call
    // simply returns.
    if (auto& show = getDialogs().showMessage)
        show (title, text, {});
}

void PanelLibrarian::chooseBankFileToSave (const juce::File& proposed, std::function<void (const juce::File&)> chosen)
{
    // With no dialog set, chosen is never called, so the caller can't count on an answer.
    if (auto& choose = getDialogs().chooseFileToSave)
        choose ("Save Bank as ", proposed, "*.syx", [chosen] (juce::File f)
                { chosen (f); });
}

void PanelLibrarian::chooseBankFileToLoad (const juce::File& folder, std::function<void (const juce::File&)> chosen)
{
    if (auto& choose = getDialogs().chooseFileToOpen)
        choose ("Load Bank ", folder, "*.syx", [chosen] (juce::File f)
                { chosen (f); });
}

void PanelLibrarian::showShareForm()
{
    context.events().expandRequested();

    // A form that is sending keeps the presets it sends.
    if (panelShare->isSending())
        return;

    // Emptied before the selection is checked, so after the error below the form holds no files
    // from an earlier use.
    panelShare->files.clear();
    const auto selected = presetsDisplay->getSelectedFiles();

    if (selected.isEmpty())
    {
        alert ("Error", "Please select some presets first !");
        return;
    }

    panelShare->files = selected;
    panelShare->setBounds (getLocalBounds());
    panelShare->setVisible (true);
    panelShare->toFront (true);
}

//==============================================================================
juce::File PanelLibrarian::getNewFolderParent() const
{
    const auto root = processor->getDataFolderPaths().presetsLibraryFolder;
    const auto selected = presetsBrowser->tree->getSelectedFile (0);

    // isAChildOf is false for the root itself, so the root is tested separately. A file, a folder
    // outside the library or no selection at all falls back to the root.
    if (selected.isDirectory() && (selected == root || selected.isAChildOf (root)))
        return selected;

    return root;
}

// The empty parent makes createFolder work out the place from the tree's selection when the name
// is confirmed, not when the question is asked.
void PanelLibrarian::askForNewFolder() { askForNewFolderIn ({}); }

void PanelLibrarian::askForNewFolderIn (const juce::File& parent)
{
    if (auto& ask = getDialogs().askForText)
    {
        // The answer may come after the page is gone, so the callback holds a safe pointer and
        // does nothing then.
        juce::Component::SafePointer<PanelLibrarian> self (this);
        ask ("New Folder", "Please enter a name for the folder:", {}, [self, parent] (juce::String text)
             {
                 if (self != nullptr)
                     self->createFolder (text, parent); });
    }
}

void PanelLibrarian::createFolder (const juce::String& typedName, const juce::File& chosenParent)
{
    const auto root = processor->getDataFolderPaths().presetsLibraryFolder;
    // A given parent counts only if it is an existing folder at or below the library's root;
    // otherwise the tree's selection decides.
    const auto parent = chosenParent.isDirectory() && (chosenParent == root || chosenParent.isAChildOf (root)) ? chosenParent : getNewFolderParent();

    // An empty message means the folder was created; with any other the tree and the selection
    // stay as they are.
    if (const auto refused = dizoda::library::refusalMessage (dizoda::library::createFolder (root, parent, typedName)); refused.isNotEmpty())
    {
        alert ("Error", refused);
        return;
    }

    // The selection must be saved before the refresh drops it; the timer then restores it once the
    // list has loaded.
    keepTableSelection();
    presetsBrowser->folderList.refresh();
    startTimer (folderReselectTimer, 200);
}

// Saves the selected rows until timerCallback has selected the folder again. If rows 2 and 5 are
// saved and a second call finds none selected, 2 and 5 stay; if it finds row 7, that replaces
// them.
void PanelLibrarian::keepTableSelection()
{
    const auto rows = presetsDisplay->table->getSelectedRows();

    // A second call before the folder is selected again may find the rows already gone: the first call's stay.
    if (! reselectingFolder || ! rows.isEmpty())
        presetsDisplay->savedSelection = rows;

    reselectingFolder = true;
}
