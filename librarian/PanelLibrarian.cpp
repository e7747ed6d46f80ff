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

namespace
{
juce::Image imageOf (const void* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

std::unique_ptr<juce::ImageButton> makeImageButton (const char* name, const juce::Image& off, const juce::Image& on)
{
    auto b = std::make_unique<juce::ImageButton> (name);
    b->setImages (false, true, true, off, 1.0f, {}, off, 0.85f, {}, on, 1.0f, {});
    return b;
}
} // namespace

PanelLibrarian::PanelLibrarian (PluginAudioProcessor* p, PageContext c)
    : processor (p), context (std::move (c))
{
    HardwareSync::View& view = *this;
    sync = std::make_unique<HardwareSync> (*processor, processor->getHardwareBankFolder(), view);

    const auto keyOff = imageOf (BinaryData::pushbutton_rectangleOff_png, BinaryData::pushbutton_rectangleOff_pngSize);
    const auto keyOn = imageOf (BinaryData::pushbutton_rectangleOn_png, BinaryData::pushbutton_rectangleOn_pngSize);
    const auto cross = imageOf (BinaryData::librarian_x_png, BinaryData::librarian_x_pngSize);
    const auto crossLarge = imageOf (BinaryData::librarian_xLarge_png, BinaryData::librarian_xLarge_pngSize);
    const auto upOff = imageOf (BinaryData::arrow_upOff_10px_png, BinaryData::arrow_upOff_10px_pngSize);
    const auto upOn = imageOf (BinaryData::arrow_upOn_10px_png, BinaryData::arrow_upOn_10px_pngSize);
    const auto downOff = imageOf (BinaryData::arrow_downOff_10px_png, BinaryData::arrow_downOff_10px_pngSize);
    const auto downOn = imageOf (BinaryData::arrow_downOn_10px_png, BinaryData::arrow_downOn_10px_pngSize);

    presetsDisplay = std::make_unique<PresetsDisplay> (processor, this);
    addAndMakeVisible (presetsDisplay.get());
    categoriesEditor = std::make_unique<CategoriesEditor> (this);
    addChildComponent (categoriesEditor.get());
    autoSendButton = makeImageButton ("autoSendButton", keyOff, keyOn);
    addAndMakeVisible (autoSendButton.get());
    presetsBrowser = std::make_unique<Presetsbrowser> (processor, this);
    addAndMakeVisible (presetsBrowser.get());
    hardwareBank = std::make_unique<HardwareBank> (processor, this);
    addAndMakeVisible (hardwareBank.get());

    searchField = std::make_unique<juce::TextEditor> ("searchField");
    addAndMakeVisible (searchField.get());
    searchField->setMultiLine (false);
    searchField->setReturnKeyStartsNewLine (false);
    searchField->setReadOnly (false);
    searchField->setScrollbarsShown (true);
    searchField->setCaretVisible (true);
    searchField->setPopupMenuEnabled (true);
    searchField->setColour (juce::TextEditor::textColourId, juce::Colour (210, 156, 54));
    searchField->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    searchField->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    searchField->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    searchField->setColour (juce::TextEditor::highlightColourId, juce::Colour (107, 107, 107).withAlpha ((juce::uint8) 97));
    searchField->setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (210, 156, 54));
    searchField->setColour (juce::CaretComponent::caretColourId, juce::Colour (221, 221, 221));
    searchField->setText ({});

    searchSubfoldersButton = makeImageButton ("searchSubfoldersButton", keyOff, keyOn);
    addAndMakeVisible (searchSubfoldersButton.get());
    clearSearchButton = makeImageButton ("clearSearchButton", crossLarge, crossLarge);
    addAndMakeVisible (clearSearchButton.get());
    arrowUpButton = makeImageButton ("arrowUpButton", upOff, upOn);
    addAndMakeVisible (arrowUpButton.get());
    arrowDownButton = makeImageButton ("arrowDownButton", downOff, downOn);
    addAndMakeVisible (arrowDownButton.get());
    closeButton = makeImageButton ("closeButton", cross, cross);
    addAndMakeVisible (closeButton.get());
    sortButton1 = makeImageButton ("sortButton1", downOff, upOff);
    addAndMakeVisible (sortButton1.get());
    sortButton2 = makeImageButton ("sortButton2", downOff, upOff);
    addAndMakeVisible (sortButton2.get());
    restoreButton = makeImageButton ("restoreButton", keyOff, keyOn);
    addAndMakeVisible (restoreButton.get());
    backupButton = makeImageButton ("backupButton", keyOff, keyOn);
    addAndMakeVisible (backupButton.get());
    newFolderButton = makeImageButton ("newFolderButton", keyOff, keyOn);
    addAndMakeVisible (newFolderButton.get());
    shareButton = makeImageButton ("shareButton", keyOff, keyOn);
    addAndMakeVisible (shareButton.get());
    categoriesButton = makeImageButton ("categoriesButton", keyOff, keyOn);
    addAndMakeVisible (categoriesButton.get());
    getAllPresetsButton = makeImageButton ("getAllPresetsButton", keyOff, keyOn);
    addAndMakeVisible (getAllPresetsButton.get());
    sendButton = makeImageButton ("sendButton", keyOff, keyOn);
    addAndMakeVisible (sendButton.get());
    folderDeselectButton = std::make_unique<juce::TextButton> ("folderDeselectButton");
    folderDeselectButton->setButtonText ({});
    folderDeselectButton->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    folderDeselectButton->setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    folderDeselectButton->setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (folderDeselectButton.get());
    headerHitArea1 = std::make_unique<juce::ImageButton> ("headerHitArea1");
    addAndMakeVisible (headerHitArea1.get());
    headerHitArea2 = std::make_unique<juce::ImageButton> ("headerHitArea2");
    addAndMakeVisible (headerHitArea2.get());

    for (auto* b : std::initializer_list<juce::Button*> { autoSendButton.get(), searchSubfoldersButton.get(), clearSearchButton.get(),
                                                         arrowUpButton.get(), arrowDownButton.get(), closeButton.get(), sortButton1.get(),
                                                         sortButton2.get(), restoreButton.get(), backupButton.get(), newFolderButton.get(),
                                                         shareButton.get(), categoriesButton.get(), getAllPresetsButton.get(), sendButton.get(),
                                                         folderDeselectButton.get(), headerHitArea1.get(), headerHitArea2.get() })
        b->addListener (this);

    background = imageOf (BinaryData::library_background_png, BinaryData::library_background_pngSize);
    setSize (librarianpage::designWidth, librarianpage::designHeight);

    auto* prefs = processor->getPropertiesFile();

    if (prefs->getValue ("SearchSubfolders").isNotEmpty())
        searchSubfoldersButton->setToggleState (prefs->getIntValue ("SearchSubfolders") != 0 || prefs->getBoolValue ("SearchSubfolders"),
                                                juce::dontSendNotification);

    autoSendButton->setToggleState (sync->getAutoSend(), juce::dontSendNotification);

    // The table searches sub-folders exactly when the switch shows it does.
    presetsDisplay->searchSubfolders = searchSubfoldersButton->getToggleState();

    for (auto* b : { searchSubfoldersButton.get(), autoSendButton.get(), categoriesButton.get(), sortButton1.get(), sortButton2.get() })
        b->setClickingTogglesState (true);

    arrowUpButton->setVisible (false);
    arrowDownButton->setVisible (false);
    sortButton2->setToggleState (true, juce::sendNotification);

    panelShare = std::make_unique<PanelShare> (processor);
    addChildComponent (panelShare.get());

    scrollBarLook = std::make_unique<VerticalScrollBarLookAndFeel>();
    for (auto* bar : scrollBars())
        bar->setLookAndFeel (scrollBarLook.get());

    searchField->addListener (this);
}

PanelLibrarian::~PanelLibrarian()
{
    searchField->removeListener (this);

    for (int id : { 1, 2, 3, 4, 5, folderReselectTimer, bankDragTimer, rowRepaintTimer })
        stopTimer (id);

    for (auto* bar : scrollBars())
        bar->setLookAndFeel (nullptr);

    panelShare = nullptr;
    hardwareBank = nullptr;
    presetsBrowser = nullptr;
    categoriesEditor = nullptr;
    presetsDisplay = nullptr;
    progressWindow = nullptr;
    sync = nullptr;
}

juce::Array<juce::ScrollBar*> PanelLibrarian::scrollBars() const
{
    return { &hardwareBank->listBox->getVerticalScrollBar(), &presetsDisplay->table->getVerticalScrollBar(),
             &categoriesEditor->table->getVerticalScrollBar(), &presetsBrowser->tree->getViewport()->getVerticalScrollBar() };
}

//==============================================================================
void PanelLibrarian::paint (juce::Graphics& g)
{
    g.drawImage (background, getLocalBounds().toFloat());
}

void PanelLibrarian::placeChild (juce::Component* child, const char* layoutName)
{
    if (child == nullptr)
        return;

    if (const auto* item = librarianpage::find (layoutName))
    {
        const auto sx = (double) getWidth() / librarianpage::designWidth;
        const auto sy = (double) getHeight() / librarianpage::designHeight;
        child->setBounds (juce::roundToInt (item->x * sx), juce::roundToInt (item->y * sy), juce::roundToInt (item->w * sx),
                          juce::roundToInt (item->h * sy));
    }
}

void PanelLibrarian::resized()
{
    placeChild (presetsDisplay.get(), "presetTable");
    placeChild (categoriesEditor.get(), "categoriesEditor");
    placeChild (autoSendButton.get(), "autoSend");
    placeChild (presetsBrowser.get(), "folderBrowser");
    placeChild (hardwareBank.get(), "bankTable");
    placeChild (searchField.get(), "searchField");
    placeChild (searchSubfoldersButton.get(), "searchSubfolders");
    placeChild (clearSearchButton.get(), "clearSearch");
    placeChild (arrowUpButton.get(), "arrowUp");
    placeChild (arrowDownButton.get(), "arrowDown");
    placeChild (closeButton.get(), "close");
    placeChild (sortButton1.get(), "sort1");
    placeChild (sortButton2.get(), "sort2");
    placeChild (restoreButton.get(), "restore");
    placeChild (backupButton.get(), "backup");
    placeChild (newFolderButton.get(), "newFolder");
    placeChild (shareButton.get(), "share");
    placeChild (categoriesButton.get(), "categories");
    placeChild (getAllPresetsButton.get(), "get");
    placeChild (sendButton.get(), "send");
    placeChild (folderDeselectButton.get(), "folderDeselect");
    placeChild (headerHitArea1.get(), "header1");
    placeChild (headerHitArea2.get(), "header2");
    if (panelShare != nullptr)
        panelShare->setBounds (getLocalBounds());

    const int thickness = juce::jmax (6, juce::roundToInt (getWidth() / 1440.0 * 16.0));
    hardwareBank->listBox->getViewport()->setScrollBarThickness (thickness);
}

//==============================================================================
void PanelLibrarian::handleCommandMessage (int commandId) { sync->handleCommand (commandId); }

void PanelLibrarian::timerCallback (int timerID)
{
    switch (timerID)
    {
        case folderReselectTimer:
            if (presetsBrowser->folderList.isStillLoading())
                break;

            // Selecting the folder again lists its presets afresh: the rows the musician had selected stay selected.
            if (! reselectingFolder)
                keepTableSelection();

            if (presetsBrowser->reselectRememberedFolder())
            {
                stopTimer (folderReselectTimer);
                reselectingFolder = false;
                presetsDisplay->table->setSelectedRows (presetsDisplay->savedSelection, juce::sendNotification);
            }
            break;

        case bankDragTimer:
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
            stopTimer (rowRepaintTimer);
            repaintRowActive();
            break;

        default:
            break;
    }
}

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

void PanelLibrarian::flipSortOrderLater (int column, juce::Button& sortButton)
{
    juce::Component::SafePointer<PanelLibrarian> page (this);
    juce::Component::SafePointer<juce::Button> arrow (&sortButton);
    juce::MessageManager::callAsync ([page, arrow, column] {
        if (page == nullptr || arrow == nullptr)
            return;

        arrow->setToggleState (! arrow->getToggleState(), juce::dontSendNotification);
        page->presetsDisplay->sortOrderChanged (column, arrow->getToggleState());
    });
}

void PanelLibrarian::clearSearch()
{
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

void PanelLibrarian::postLibrarianCommand (int commandId) { postCommandMessage (commandId); }

void PanelLibrarian::setRowActive (int bankRow, int tableRow) { sync->setRowActive (bankRow, tableRow); }

void PanelLibrarian::connectToHardware() { sync->connectToHardware(); }

void PanelLibrarian::cancelPendingGet() { sync->cancelPendingGet(); }

bool PanelLibrarian::isHardwareBankSynced() const { return sync->isHardwareBankSynced(); }

juce::String PanelLibrarian::getMirrorPresetName (int slot) const { return sync->getMirrorPresetName (slot); }

bool PanelLibrarian::hasWrittenBankDump() const { return sync->hasWrittenBankDump(); }

void PanelLibrarian::setSelectorsRefresh()
{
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

void PanelLibrarian::repaintRowActive()
{
    hardwareBank->listBox->updateContent();
    hardwareBank->listBox->repaint();
    hardwareBank->scrollToActiveRow();
    presetsDisplay->table->updateContent();
    presetsDisplay->repaint();

    if (presetsDisplay->activeRow != -1)
        presetsDisplay->table->scrollToEnsureRowIsOnscreen (juce::jmax (0, findLoadedPresetRow()));
}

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
    hardwareBank->showStatus (! sync->isConnected(), sync->isConnected() ? d.statusText : juce::String ("HARDWARE DISCONNECTED"));
    hardwareBank->scrollToActiveRow();
}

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
    hardwareBank->showStatus (d.statusVisible, d.statusText);

    if (progressWindow == nullptr)
        return;

    progressWindow->messageLabel->setText (d.progressMessage, juce::dontSendNotification);
    progressWindow->cancelButton->setVisible (d.cancelAllowed);
    progressWindow->progress = d.progress;
    progressWindow->progressText = d.progressText;

    if (d.progressAsPercentage)
        progressWindow->progressBar->setPercentageDisplay (true);
    else
        progressWindow->progressBar->setTextToDisplay (d.progressText);

    if (progressWindow->isVisible() != d.progressVisible)
    {
        progressWindow->setVisible (d.progressVisible);

        if (d.progressVisible)
            progressWindow->toFront (false);
    }

    progressWindow->repaint();
}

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
    if (auto& show = getDialogs().showMessage)
        show (title, text, {});
}

void PanelLibrarian::chooseBankFileToSave (const juce::File& proposed, std::function<void (const juce::File&)> chosen)
{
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

    if (selected.isDirectory() && (selected == root || selected.isAChildOf (root)))
        return selected;

    return root;
}

void PanelLibrarian::askForNewFolder() { askForNewFolderIn ({}); }

void PanelLibrarian::askForNewFolderIn (const juce::File& parent)
{
    if (auto& ask = getDialogs().askForText)
    {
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
    const auto parent = chosenParent.isDirectory() && (chosenParent == root || chosenParent.isAChildOf (root)) ? chosenParent : getNewFolderParent();

    if (const auto refused = dizoda::library::refusalMessage (dizoda::library::createFolder (root, parent, typedName)); refused.isNotEmpty())
    {
        alert ("Error", refused);
        return;
    }

    keepTableSelection();
    presetsBrowser->folderList.refresh();
    startTimer (folderReselectTimer, 200);
}

void PanelLibrarian::keepTableSelection()
{
    const auto rows = presetsDisplay->table->getSelectedRows();

    // A second call before the folder is selected again may find the rows already gone: the first call's stay.
    if (! reselectingFolder || ! rows.isEmpty())
        presetsDisplay->savedSelection = rows;

    reselectingFolder = true;
}
