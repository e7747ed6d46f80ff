#include "PanelLibrarian.h"

#include "HardwareBank.h"
#include "PluginProcessor.h"
#include "PresetsDisplay.h"
#include "Presetsbrowser.h"

PanelLibrarian::PanelLibrarian (PluginAudioProcessor* p)
    : processor (p)
{
    hardwareBank = std::make_unique<HardwareBank> (processor, this);
    addAndMakeVisible (hardwareBank.get());
    presetsDisplay = std::make_unique<PresetsDisplay> (processor, this);
    addAndMakeVisible (presetsDisplay.get());
    presetsBrowser = std::make_unique<Presetsbrowser> (processor, this);
    addAndMakeVisible (presetsBrowser.get());

    getAllPresetsButton = std::make_unique<juce::ImageButton> ("getAllPresetsButton");
    addAndMakeVisible (getAllPresetsButton.get());
    autoSendButton = std::make_unique<juce::ImageButton> ("autoSendButton");
    addAndMakeVisible (autoSendButton.get());
    autoSendButton->setClickingTogglesState (true);

    setSize (1440, 750);
}

PanelLibrarian::~PanelLibrarian()
{
    stopTimer (rowRepaintTimer);
}

void PanelLibrarian::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1b1b));
}

void PanelLibrarian::resized() {}

void PanelLibrarian::handleCommandMessage (int) {}

void PanelLibrarian::timerCallback (int timerID)
{
    if (timerID == rowRepaintTimer)
        stopTimer (rowRepaintTimer);
}

void PanelLibrarian::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) {}

void PanelLibrarian::postLibrarianCommand (int commandId)
{
    postCommandMessage (commandId);
}

void PanelLibrarian::setRowActive (int, int) {}

void PanelLibrarian::connectToHardware() {}

void PanelLibrarian::cancelPendingGet() {}

bool PanelLibrarian::isHardwareBankSynced() const
{
    return false;
}

juce::String PanelLibrarian::getMirrorPresetName (int) const
{
    return {};
}

bool PanelLibrarian::hasWrittenBankDump() const
{
    return false;
}

void PanelLibrarian::setSelectorsRefresh()
{
    selectorsNeedUpdate = true;
}

void PanelLibrarian::setCurrentPresetFile (const juce::File& file)
{
    juce::ignoreUnused (file);
}

void PanelLibrarian::loadHardwarePreset (int slot)
{
    hardwareBank->loadHardwarePreset (slot);
}

void PanelLibrarian::autoSync() {}

void PanelLibrarian::sendToPanelSound (const juce::File&) {}

void PanelLibrarian::sendToPanelSound (SysexReader) {}

void PanelLibrarian::repaintRowActive() {}

void PanelLibrarian::display() {}
