#include "PanelMapping.h"

#include "PluginProcessor.h"

PanelMapping::PanelMapping (PluginAudioProcessor* p)
    : processor (p)
{
    setSize (1440, 328);
}

PanelMapping::~PanelMapping() = default;

void PanelMapping::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1b1b));
}

void PanelMapping::resized() {}

void PanelMapping::recallSettingsFromPrefs() {}

void PanelMapping::updateParametersFromFilter() {}

void PanelMapping::setComboboxesLook() {}
