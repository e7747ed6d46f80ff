#pragma once

#include "EditorServices.h"
#include "HardwareSync.h"
#include "PageContext.h"
#include "ProgressWindow.h"

#include <atomic>
#include <vector>

class PluginAudioProcessor;
class HardwareBank;
class PresetsDisplay;
class CategoriesEditor;
class PanelShare;
class Presetsbrowser;
class SysexReader;

// The librarian page: the mirror of the instrument's 256 hardware slots, the preset library with its folder
// browser, and the sync with the instrument. While the processor holds a pointer to it, it sees every incoming
// MIDI message first. The sync itself (its state, its timers, the mirror) is the page's HardwareSync; the page
// shows it, hands it the buttons and answers its questions with the dialogs of its context.
class PanelLibrarian : public juce::Component,
                       public juce::MultiTimer,
                       public juce::DragAndDropContainer,
                       public LibrarianServices,
                       private juce::Button::Listener,
                       private juce::TextEditor::Listener,
                       private HardwareSync::View
{
public:
    // The editor hands the page its context; without one the page has JUCE's own dialogs and tells nobody.
    explicit PanelLibrarian (PluginAudioProcessor* processor, PageContext context = {});
    ~PanelLibrarian() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;
    void timerCallback (int timerID) override;

    // What the engine asks of the page (LibrarianServices).
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void postLibrarianCommand (int commandId) override;
    void setRowActive (int bankRow, int tableRow) override;
    void connectToHardware() override;
    void cancelPendingGet() override;
    bool isHardwareBankSynced() const override;
    juce::String getMirrorPresetName (int slot) const override;
    bool hasWrittenBankDump() const override;
    void setSelectorsRefresh() override;
    void setCurrentPresetFile (const juce::File& file) override;
    void loadHardwarePreset (int slot) override;
    void whenMirrorIsFree (std::function<void()> work) override;

    // What the main editor calls.
    void autoSync();
    void sendToPanelSound (const juce::File& file);
    void sendToPanelSound (SysexReader preset);
    void repaintRowActive();
    void display();
    // Hides the page and rescans the mirror.
    void fadeOutAndHide();

    // The bank operations of the page.
    void sendPresetToHardware (int row);
    void importBankPresetsSysex();
    void exportBankPresetsSysex();

    // The preset file last loaded into the editor.
    juce::File getLoadedPresetFile() const;

    HardwareSync& getSync() { return *sync; }
    const HardwareSync& getSync() const { return *sync; }

    // The editor's dialogs (JUCE's own when the page was built without an editor).
    EditorDialogs& getDialogs();

    // The setup page lost the instrument's input port: the bank table says "HARDWARE DISCONNECTED".
    void showInputDisconnected();

    // The new-folder dialog for a folder of the tree (its menu): the new folder goes into `parent`.
    void askForNewFolderIn (const juce::File& parent);
    // The new-folder dialog of the new-folder button: the folder selected in the tree takes the new folder.
    void askForNewFolder();

    // Empties the search field (the clear button); the preset table then shows every preset again.
    void clearSearch();

    // The page's timers: re-select the remembered folder, end a bank drag over the preset table, repaint the
    // active rows (started by the editor after a preset announcement).
    static constexpr int folderReselectTimer = 7;
    static constexpr int bankDragTimer = 8;
    static constexpr int rowRepaintTimer = 10;

    PluginAudioProcessor* processor = nullptr;

    // The sync comes first: the bank table shows its mirror from its construction on, and the sync goes last (members
    // go in the reverse order), after every child that shows it; a change it still finishes as it goes reaches its
    // file, not a table.
    std::unique_ptr<HardwareSync> sync;

    // Before the browser, which lists the library into it as it is built: the browser, with its listing thread,
    // goes first.
    std::unique_ptr<PresetsDisplay> presetsDisplay;
    std::unique_ptr<CategoriesEditor> categoriesEditor;
    // The share form, over the whole page while shown.
    std::unique_ptr<PanelShare> panelShare;
    std::unique_ptr<juce::ImageButton> autoSendButton;
    std::unique_ptr<Presetsbrowser> presetsBrowser;
    std::unique_ptr<HardwareBank> hardwareBank;
    std::unique_ptr<juce::TextEditor> searchField;
    std::unique_ptr<juce::ImageButton> searchSubfoldersButton;
    std::unique_ptr<juce::ImageButton> clearSearchButton;
    std::unique_ptr<juce::ImageButton> arrowUpButton, arrowDownButton;
    std::unique_ptr<juce::ImageButton> closeButton;
    std::unique_ptr<juce::ImageButton> sortButton1, sortButton2;
    std::unique_ptr<juce::ImageButton> restoreButton, backupButton, newFolderButton, shareButton;
    std::unique_ptr<juce::ImageButton> categoriesButton;
    std::unique_ptr<juce::ImageButton> getAllPresetsButton, sendButton;
    std::unique_ptr<juce::TextButton> folderDeselectButton;
    std::unique_ptr<juce::ImageButton> headerHitArea1, headerHitArea2;

    // Created by the main editor, owned here.
    std::unique_ptr<ProgressWindow> progressWindow;

    // Set when the preset lists changed; the main editor refills its selectors and clears it.
    std::atomic<bool> selectorsNeedUpdate { false };

private:
    void buttonClicked (juce::Button* button) override;
    void textEditorTextChanged (juce::TextEditor&) override;

    // HardwareSync::View
    void syncDisplayChanged() override;
    void bankRowsChanged() override;
    void activeRowsChanged (int bankSlot, int libraryRow) override;
    void warnAboutSync() override;
    void alert (const juce::String& title, const juce::String& text) override;
    void chooseBankFileToSave (const juce::File& proposed, std::function<void (const juce::File&)> chosen) override;
    void chooseBankFileToLoad (const juce::File& folder, std::function<void (const juce::File&)> chosen) override;

    void showShareForm();
    // A column's header clicked: once the click is handled, its sort arrow turns and the table sorts that way, as
    // a click on the arrow does.
    void flipSortOrderLater (int column, juce::Button& sortButton);
    // Without a parent (or one outside the library) the folder selected in the tree takes the new folder.
    void createFolder (const juce::String& typedName, const juce::File& parent);
    // The folder selected in the tree, else the library root.
    juce::File getNewFolderParent() const;
    // Keeps the preset table's selected rows until timer 7 has selected the remembered folder again.
    void keepTableSelection();
    // The preset table's row of the loaded preset file, -1 when it shows none.
    int findLoadedPresetRow() const;
    // The constructor's steps: the lists and the search field, then the keys (after the lists: the preset table
    // sorts by its keys once they exist), then the switches' states from the preferences and the sync.
    void createLists();
    void createButtons();
    void recallSwitches();

    // A child and the name of its rectangle in the layout table.
    struct Placed
    {
        juce::Component* child;
        const char* layoutName;
    };

    // The page's children in their stacking order, the lowest first (the share form, over the whole page, aside).
    std::vector<Placed> placedChildren() const;
    void placeChild (juce::Component* child, const char* layoutName);
    juce::Array<juce::ScrollBar*> scrollBars() const;

    juce::Image background;
    bool reselectingFolder = false;
    PageContext context;
    std::unique_ptr<juce::LookAndFeel> scrollBarLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelLibrarian)
};
