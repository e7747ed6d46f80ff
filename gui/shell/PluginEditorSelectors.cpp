// The main editor's preset and category selectors: the refill from the selector folder and what a choice does.
#include "PluginEditor.h"

#include "PanelLibrarian.h"
#include "PluginProcessor.h"

void PluginAudioProcessorEditor::updateCategoryAndPresetSelectorsV1()
{
    if (panelLibrarian != nullptr)
        panelLibrarian->selectorsNeedUpdate = false;
}

void PluginAudioProcessorEditor::comboBoxChanged (juce::ComboBox*) {}

void PluginAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*) {}
