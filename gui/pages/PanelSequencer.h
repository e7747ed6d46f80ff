#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginAudioProcessor;

// The step-sequencer page.
class PanelSequencer : public juce::Component
{
public:
    explicit PanelSequencer (PluginAudioProcessor* processor);
    ~PanelSequencer() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Refreshes the step-range controls and the visible step editors from the current sequence.
    void updateSequencer();

    // Sets the named controls from the parameter values, without notification.
    void updateParametersFromFilter();

    // Set by the main editor once it has prepared the page at its first showing.
    bool firstShowingDone = false;

    PluginAudioProcessor* processor = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelSequencer)
};
