#include "PanelExtended.h"

#include "PluginProcessor.h"

PanelExtended::PanelExtended (PluginAudioProcessor* p)
    : processor (p)
{
    valuePopup = std::make_unique<DizodaPopValue>();
    addChildComponent (valuePopup.get());
    valuePopup->setVisible (false);

    setSize (1440, 328);
}

PanelExtended::~PanelExtended() = default;

void PanelExtended::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1b1b));
}

void PanelExtended::resized() {}

void PanelExtended::updateParametersFromFilter() {}
