#include "HardwareBank.h"

#include "PanelLibrarian.h"
#include "PluginProcessor.h"
#include "SysexReader.h"

HardwareBank::HardwareBank (PluginAudioProcessor* p, PanelLibrarian* owner)
    : processor (p), panelLibrarian (owner)
{
}

HardwareBank::~HardwareBank() = default;

void HardwareBank::paint (juce::Graphics&) {}

void HardwareBank::resized() {}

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
