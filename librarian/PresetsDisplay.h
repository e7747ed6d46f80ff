#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginAudioProcessor;
class PanelLibrarian;

// The library's preset table: the presets of the shown folder.
class PresetsDisplay : public juce::Component
{
public:
    PresetsDisplay (PluginAudioProcessor* processor, PanelLibrarian* owner);
    ~PresetsDisplay() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Rescans the shown folder and rebuilds the table.
    void reload();

    juce::File shownFolder;
    int activeRow = -1;

    PluginAudioProcessor* processor = nullptr;
    PanelLibrarian* panelLibrarian = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsDisplay)
};
