#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginAudioProcessor;
class PanelLibrarian;

// The library's folder browser.
class Presetsbrowser : public juce::Component
{
public:
    Presetsbrowser (PluginAudioProcessor* processor, PanelLibrarian* owner);
    ~Presetsbrowser() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    PluginAudioProcessor* processor = nullptr;
    PanelLibrarian* panelLibrarian = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Presetsbrowser)
};
