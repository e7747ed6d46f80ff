/*
 * Declares the component that joins the user's actions to the transfer commands. It owns the
 * preferences, the MIDI service, the commands and the configuration panel, and hands itself to the
 * commands as their view. Actions go in through run() and the drop handlers, and results return
 * through the MainView methods. After construction start() has to be called once, and quitting()
 * passes the window's frame on for saving at the end.
 */
#pragma once

#include "ConfigComponent.h"
#include "MainView.h"
#include "Preferences.h"
#include "TransferCommands.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <midi/MidiService.h>

namespace zq
{
// The main window's content: the file list and the controls numbered as the tool knows them (1 Send, 2 Receive,
// 6 Conf, 8 the list, 9 progress, 10 info, 11 status, 12 receive text, 13 Loop, 14 Stereo, 15 sample number,
// 17 turbo indicator, 18 speed, 19 waveform). It is the commands' MainView.
class MainComponent : public juce::Component,
                      public MainView,
                      public juce::MenuBarModel,
                      public juce::FileDragAndDropTarget,
                      public juce::DragAndDropContainer,
                      public juce::DragAndDropTarget,
                      private juce::TableListBoxModel,
                      private juce::Timer
{
public:
    // Takes ownership of midi, which must not be null because the constructor dereferences it.
    MainComponent (std::unique_ptr<dizoda::transfer::MidiService> midi, juce::File preferencesFile);
    ~MainComponent() override;

    // Start-up: MIDI, preferences, the list. Returns the problem text when there is no MIDI.
    juce::String start();
    TransferCommands& getCommands() { return *commands; }
    Preferences& getPreferences() { return preferences; }
    // Null until a configuration panel is opened and again after its closing has finished, so
    // callers must check it.
    ConfigComponent* getConfigComponent() const { return config.get(); }
    juce::String getStatusText() const { return status.getText(); }
    // Called with the window's outer frame when the program quits or the window closes.
    void quitting (const juce::Rectangle<int>& frame);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // MainView
    void showInfo (const juce::String& text) override;
    void setLoopTitle (const juce::String& title) override;
    void setStereoTitle (const juce::String& title) override;
    void setLoopButtonEnabled (bool on) override;
    void setStereoButtonEnabled (bool on) override;
    void setWaveformButtonEnabled (bool on) override;
    void listChanged() override;
    void revealItem (int item) override;
    int sampleNumber() const override;
    void setSampleNumber (int number) override;
    void setSendButtonTitle (const juce::String& title) override;
    void setReceiveButtonTitle (const juce::String& title) override;
    // Set this before the values that belong to it: setProgressValue() divides by the range in
    // force at that moment.
    void setProgressRange (int64_t maximum) override;
    void setProgressValue (int64_t value) override;
    void setStatusText (const juce::String& text) override;
    void setReceiveText (const juce::String& text) override;
    void setSpeed (const juce::String& label, bool turboOn) override;
    void addReceivedEntry (const juce::String& fileName, dizoda::transfer::EntryBytes data) override;
    void setConfButtonEnabled (bool on) override;
    void openConfigWindow (const ConfigState& state) override;
    // Returns before the panel is gone: getConfigComponent() still finds it until the message loop
    // has run the deferred part.
    void closeConfigWindow() override;
    void chooseFilesToOpen (std::function<void (juce::Array<juce::File>)> done) override;
    void chooseFileToSave (const juce::String& proposedName, std::function<void (juce::File)> done) override;

    // MenuBarModel
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int index, const juce::String& name) override;
    void menuItemSelected (int itemId, int topLevelMenuIndex) override;

    // Files dropped from outside, and rows dragged inside the list.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    // Runs a command by its code (menus, buttons, keys).
    void run (std::uint32_t code);

private:
    // TableListBoxModel
    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;
    void timerCallback() override;

    // Replaces the file list's selection with the table's, turning rows into 1-based items.
    void syncSelectionFromTable();

    // This order matters: commands is built from the two members before it, and members are
    // destroyed in reverse, so it never outlives them.
    Preferences preferences;
    std::unique_ptr<dizoda::transfer::MidiService> midiService;
    std::unique_ptr<TransferCommands> commands;

    juce::TextButton sendButton { "Send" }, receiveButton { "Receive" }, confButton { "Conf" };
    juce::TextButton openButton { "Open" }, saveButton { "Save" }, eraseButton { "Erase" }, turboButton { "Turbo" };
    juce::TextButton loopButton { "Loop:File" }, stereoButton { "L + R" }, waveformButton { "Waveform" };
    juce::TableListBox table;
    // A fraction from 0 to 1. It is declared before progressBar, which keeps a reference to it and
    // reads it while it is shown.
    double progress = 0.0;
    // Zero or less means there is no range yet and shows an empty bar.
    int64_t progressMaximum = 0;
    juce::ProgressBar progressBar { progress };
    juce::Label info, status, receiveText, speedLabel, sampleTitle { {}, "Sample" };
    juce::TextEditor sampleNumberField;
    juce::ToggleButton turboIndicator { "Turbo" };

    // Holds the open or save dialog while it waits for the user. Both share it, so a new dialog
    // replaces the previous one.
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<ConfigComponent> config;
    // Shows config without owning it, and stays null when the panel is opened while this component
    // is not on screen.
    std::unique_ptr<juce::DocumentWindow> configWindow;
    // True while listChanged() alters the table, so that selectedRowsChanged() does not take those
    // changes for the user's.
    bool updatingTable = false;
    // Where the last row drag began, in this component's coordinates; itemDropped() derives the
    // direction from its y.
    juce::Point<int> dragStart;

    // Destroyed before the controls above it, so the destructor first detaches it.
    juce::LookAndFeel_V4 lookAndFeel { juce::LookAndFeel_V4::getLightColourScheme() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
} // namespace zq
