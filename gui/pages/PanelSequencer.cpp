#include "PanelSequencer.h"

#include "PluginProcessor.h"

PanelSequencer::PanelSequencer (PluginAudioProcessor* p)
    : processor (p)
{
    setSize (1440, 328);
}

PanelSequencer::~PanelSequencer() = default;

void PanelSequencer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1b1b));
}

void PanelSequencer::resized() {}

void PanelSequencer::updateSequencer() {}

void PanelSequencer::updateParametersFromFilter() {}
