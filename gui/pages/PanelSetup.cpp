#include "PanelSetup.h"

#include "PluginProcessor.h"

PanelSetup::PanelSetup (PluginAudioProcessor* p)
    : processor (p)
{
    Midiinputs = std::make_unique<juce::ComboBox> ("Midiinputs");
    addAndMakeVisible (Midiinputs.get());

    setSize (1440, 328);
}

PanelSetup::~PanelSetup() = default;

void PanelSetup::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1b1b));
}

void PanelSetup::resized() {}

void PanelSetup::recallSettingsFromPrefs() {}

void PanelSetup::fillMidiPortCombos() {}
