#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class PluginAudioProcessor;
class PanelLibrarian;
class SysexReader;

// The table of the instrument's 256 hardware slots, mirrored in the "Hardware bank" folder.
class HardwareBank : public juce::Component
{
public:
    HardwareBank (PluginAudioProcessor* processor, PanelLibrarian* owner);
    ~HardwareBank() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Loads a slot's mirror file into the engine without sending it and marks the slot active.
    void loadHardwarePreset (int slot);

    // Selects a slot on the instrument: bank select and program change.
    void sendProgramChange (int slot);

    // Renames a slot's preset and writes it back.
    void setPresetName (int slot, juce::String name);

    // Stores whether a slot changed since the last sync.
    void setRowModified (int slot, bool modified);

    void panelLibrarianAutoSync();

    // Rescans the mirror folder and rebuilds the table.
    void reloadFolder();

    static constexpr int numSlots = 256;

    PluginAudioProcessor* processor = nullptr;
    PanelLibrarian* panelLibrarian = nullptr;
    juce::File bankFolder;
    int activeRow = -1;
    juce::OwnedArray<SysexReader> presets;
    std::array<bool, numSlots> rowModified {};

    // Drawn over the list while the instrument is not reachable: "HARDWARE DISCONNECTED".
    std::unique_ptr<juce::Label> statusLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HardwareBank)
};
