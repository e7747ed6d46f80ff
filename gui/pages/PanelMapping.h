#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginAudioProcessor;

// The CC-mapping and CV-routing page.
class PanelMapping : public juce::Component
{
public:
    explicit PanelMapping (PluginAudioProcessor* processor);
    ~PanelMapping() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Sets the CV-input lists, the toggles and the CC grid from the preferences and the CC mapping.
    void recallSettingsFromPrefs();

    // Sets the CV and gate routing controls from the parameter values, without notification.
    void updateParametersFromFilter();

    // One-time styling and listener hook-up of the selection lists.
    void setComboboxesLook();

    // Set by the main editor once it has prepared the page at its first showing.
    bool firstShowingDone = false;

    PluginAudioProcessor* processor = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelMapping)
};
