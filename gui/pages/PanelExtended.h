#pragma once

#include "DizodaPopValue.h"

class PluginAudioProcessor;

// The extended page: the lower sound page with the remaining sound parameters.
class PanelExtended : public juce::Component
{
public:
    explicit PanelExtended (PluginAudioProcessor* processor);
    ~PanelExtended() override;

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
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelExtended)
};
