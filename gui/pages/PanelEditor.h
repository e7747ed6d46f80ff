#pragma once

#include "DizodaPopValue.h"

class PluginAudioProcessor;

// The main panel: the upper part of the editor, always shown, with one control per sound parameter.
class PanelEditor : public juce::Component
{
public:
    explicit PanelEditor (PluginAudioProcessor* processor);
    ~PanelEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Sets the named controls from the parameter values, without notification (nothing is sent).
    void updateParametersFromFilter();

    // The hover value pop-up the main editor drives, and the page's hover state.
    int currentParamId = -1;
    int hoverTime = 0;
    juce::String hoverName;
    bool isDragging = false;
    std::unique_ptr<DizodaPopValue> valuePopup;

    PluginAudioProcessor* processor = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelEditor)
};
