#include "PresetsDisplay.h"

#include "PanelLibrarian.h"
#include "PluginProcessor.h"

PresetsDisplay::PresetsDisplay (PluginAudioProcessor* p, PanelLibrarian* owner)
    : processor (p), panelLibrarian (owner)
{
}

PresetsDisplay::~PresetsDisplay() = default;

void PresetsDisplay::paint (juce::Graphics&) {}

void PresetsDisplay::resized() {}

void PresetsDisplay::reload() {}
