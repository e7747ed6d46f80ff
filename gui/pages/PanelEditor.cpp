#include "PanelEditor.h"

#include "PluginProcessor.h"

PanelEditor::PanelEditor (PluginAudioProcessor* p)
    : processor (p)
{
    valuePopup = std::make_unique<DizodaPopValue>();
    addChildComponent (valuePopup.get());
    valuePopup->setVisible (false);

    setSize (1440, 526);
}

PanelEditor::~PanelEditor() = default;

void PanelEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1b1b));
}

void PanelEditor::resized() {}

void PanelEditor::updateParametersFromFilter() {}
