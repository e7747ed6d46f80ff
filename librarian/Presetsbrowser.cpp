#include "Presetsbrowser.h"

#include "PanelLibrarian.h"
#include "PluginProcessor.h"

Presetsbrowser::Presetsbrowser (PluginAudioProcessor* p, PanelLibrarian* owner)
    : processor (p), panelLibrarian (owner)
{
}

Presetsbrowser::~Presetsbrowser() = default;

void Presetsbrowser::paint (juce::Graphics&) {}

void Presetsbrowser::resized() {}

