#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginAudioProcessor;

// The setup page: global settings and MIDI ports.
class PanelSetup : public juce::Component
{
public:
    explicit PanelSetup (PluginAudioProcessor* processor);
    ~PanelSetup() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Sets the global-setting controls from the preferences (nothing while the user edits a setting).
    void recallSettingsFromPrefs();

    // Rebuilds the MIDI input, output and keyboard-controller port lists.
    void fillMidiPortCombos();

    // The MIDI-input port list; the main editor may set its text without notification.
    std::unique_ptr<juce::ComboBox> Midiinputs;

    // Set by the main editor once it has prepared the page at its first showing.
    bool firstShowingDone = false;

    PluginAudioProcessor* processor = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelSetup)
};
