#include "HardwareBank.h"

#include "PanelLibrarian.h"
#include "PluginProcessor.h"
#include "SysexReader.h"

HardwareBank::HardwareBank (PluginAudioProcessor* p, PanelLibrarian* owner)
    : processor (p), panelLibrarian (owner)
{
    statusLabel = std::make_unique<juce::Label> ("statusLabel", TRANS ("HARDWARE DISCONNECTED"));
    statusLabel->setFont (juce::Font (15.0f));
    statusLabel->setJustificationType (juce::Justification::centred);
    statusLabel->setEditable (false, false, false);
    statusLabel->setColour (juce::Label::textColourId, juce::Colours::gainsboro);
    statusLabel->setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha (0.75f));
    statusLabel->setAlwaysOnTop (true);
    addAndMakeVisible (statusLabel.get());
}

HardwareBank::~HardwareBank() = default;

void HardwareBank::paint (juce::Graphics&) {}

void HardwareBank::resized()
{
    statusLabel->setBounds (getLocalBounds());
}

void HardwareBank::loadHardwarePreset (int slot)
{
    activeRow = slot;
}

void HardwareBank::sendProgramChange (int slot)
{
    activeRow = slot;
}

void HardwareBank::setPresetName (int, juce::String) {}

void HardwareBank::setRowModified (int slot, bool modified)
{
    if (juce::isPositiveAndBelow (slot, numSlots))
        rowModified[(size_t) slot] = modified;
}

void HardwareBank::panelLibrarianAutoSync()
{
    if (panelLibrarian != nullptr)
        panelLibrarian->autoSync();
}

void HardwareBank::reloadFolder() {}
