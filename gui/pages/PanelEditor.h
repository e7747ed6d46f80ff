#pragma once

#include "SoundPage.h"

#include <array>
#include <memory>
#include <vector>

class PluginAudioProcessor;

namespace panel_editor_layout
{
struct Control;
}

// The main panel page, always shown in the upper part of the editor: one control for each of the 79 parameters of
// the instrument's main panel (37 knobs, 11 choice widgets, 31 switches), the row of 16 bank buttons and the value
// pop-up, built and laid out in proportion from PanelEditorLayout.h. Controls bear their parameter's name and go
// the sound pages' shared road (SoundPage, main-panel options); the page adds the bank buttons with "BankOn", the
// clock divisions that follow the rate knobs while Sync is on, and the LFO Sync buttons.
class PanelEditor : public SoundPage
{
public:
    explicit PanelEditor (PluginAudioProcessor* processor);
    ~PanelEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void sliderValueChanged (juce::Slider* slider) override; // the road, then a linked clock division
    void buttonClicked (juce::Button* button) override; // bank buttons and "BankOn" apart from the road

    // Sets every control from the stored parameter values, without notification: nothing is sent or told.
    void updateParametersFromFilter();

    // A bank button: chooses a bank while "BankOn" is on, else recalls a slot of the chosen bank.
    void handlePresetButton (juce::Button* button);

    // The 95 controls in their creation order (the order of PanelEditorLayout.h); the pop-up comes after them.
    std::vector<std::unique_ptr<juce::Component>> controls;
    juce::Image backgroundImage;
    juce::Image topBarImage;

private:
    struct LinkedRate
    {
        int rate, sync, clockDivision;
    };

    std::unique_ptr<juce::Component> makeKnob (const panel_editor_layout::Control& entry);
    std::unique_ptr<juce::Component> makeSwitch (const panel_editor_layout::Control& entry);
    void findLinkedParameters();
    void recallSlot (int slot);
    void lightBankButtons();
    const LinkedRate* linkedRateFor (int rateIndex) const;

    std::array<juce::Button*, 16> bankButtons {};
    juce::Button* bankOnButton = nullptr;
    std::array<LinkedRate, 3> linkedRates {};
    int bankOnIndex = -1, bankNumIndex = -1, panelOnIndex = -1, lfo1SyncIndex = -1, lfo2SyncIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelEditor)
};
