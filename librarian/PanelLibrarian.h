#pragma once

#include "EditorServices.h"
#include "ProgressWindow.h"

#include <atomic>

class PluginAudioProcessor;
class HardwareBank;
class PresetsDisplay;
class Presetsbrowser;
class SysexReader;

// The librarian page: the mirror of the instrument's 256 hardware slots, the preset library with its folder
// browser, and the sync with the instrument. While the processor holds a pointer to it, it sees every incoming
// MIDI message first.
class PanelLibrarian : public juce::Component,
                       public juce::MultiTimer,
                       public LibrarianServices
{
public:
    explicit PanelLibrarian (PluginAudioProcessor* processor);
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

    // What the main editor calls.
    void autoSync();
    void sendToPanelSound (const juce::File& file);
    void sendToPanelSound (SysexReader preset);
    void repaintRowActive();
    void display();

    // The page's timer that repaints the active rows (started by the editor after a preset announcement).
    static constexpr int rowRepaintTimer = 10;

    PluginAudioProcessor* processor = nullptr;
    std::unique_ptr<HardwareBank> hardwareBank;
    std::unique_ptr<PresetsDisplay> presetsDisplay;
    std::unique_ptr<Presetsbrowser> presetsBrowser;
    std::unique_ptr<juce::ImageButton> getAllPresetsButton;
    std::unique_ptr<juce::ImageButton> autoSendButton;

    // Created by the main editor, owned here.
    std::unique_ptr<ProgressWindow> progressWindow;

    // The preset file last loaded from disk.
    juce::File currentPresetFile;

    // Set when the preset lists changed; the main editor refills its selectors and clears it.
    std::atomic<bool> selectorsNeedUpdate { false };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelLibrarian)
};
