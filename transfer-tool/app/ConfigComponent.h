/*
 * Declares the panel where the user edits the MIDI ports and transfer settings. It is filled from
 * a ConfigState, keeps that state beside its controls and builds a new one in currentState(). It
 * holds the commands by reference, so they must outlive it.
 */
#pragma once

#include "MainView.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zq
{
class TransferCommands;

// The configuration window's content: MIDI ports and the transfer settings, controls numbered 103 to 111.
class ConfigComponent : public juce::Component
{
public:
    ConfigComponent (TransferCommands& commands, const ConfigState& state);
    // lookAndFeel is destroyed before the Component base, which must no longer point to it by
    // then.
    ~ConfigComponent() override { setLookAndFeel (nullptr); }

    void resized() override;
    void paint (juce::Graphics& g) override;

    // What the controls show now, as OK hands it over.
    ConfigState currentState() const;

private:
    TransferCommands& commands;
    ConfigState initial;
    juce::Label inputTitle { {}, "MIDI In" }, outputTitle { {}, "MIDI Out" };
    juce::Label delayTitle { {}, "Delay" }, deviceTitle { {}, "Device Number" }, turboTitle { {}, "Turbo limit" }, sdsTitle { {}, "SDS format" };
    juce::ListBox inputList, outputList;
    struct PortModel;
    std::unique_ptr<juce::ListBoxModel> inputModel, outputModel;
    juce::ToggleButton reloadFiles { "Reload Files" }, handshake { "Handshake" }, sendFileName { "Send FileName" };
    juce::TextEditor delay, deviceNumber;
    juce::ComboBox turboLimit, sdsFormat;
    juce::TextButton okButton { "OK" }, closeButton { "Cancel" };

    // Declared last, so it goes before the controls; the destructor's body detaches it ahead of
    // that.
    juce::LookAndFeel_V4 lookAndFeel { juce::LookAndFeel_V4::getLightColourScheme() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfigComponent)
};
} // namespace zq
