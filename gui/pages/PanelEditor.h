#pragma once

#include "DizodaPopValue.h"
#include "SoundPageBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class PluginAudioProcessor;

// The main panel page, always shown in the upper part of the editor: one control for each of the 79 parameters of
// the instrument's main panel (37 knobs, 11 choice widgets, 31 switches), the row of 16 bank buttons and the value
// pop-up, laid out in proportion from PanelEditorLayout.h. Controls bear their parameter's name and follow the
// shared binding road (SoundPageBinding); the page adds the bank buttons with "BankOn", the clock divisions that
// follow the rate knobs while Sync is on, and the LFO Sync buttons.
class PanelEditor : public juce::Component,
                    public juce::Label::Listener,
                    public juce::Slider::Listener,
                    public juce::Button::Listener
{
public:
    explicit PanelEditor (PluginAudioProcessor* processor);
    ~PanelEditor() override;

    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void labelTextChanged (juce::Label* label) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    // Sets every control from the stored parameter values, without notification: nothing is sent or told.
    void updateParametersFromFilter();

    // A bank button: chooses a bank while "BankOn" is on, else recalls a slot of the chosen bank.
    void handlePresetButton (juce::Button* button);

    PluginAudioProcessor* processor;
    int currentParamId = -1;
    int hoverTime = 0;
    juce::String hoverName;
    bool isDragging = false;

    // The 95 controls in their creation order (the order of PanelEditorLayout.h), then the pop-up.
    std::vector<std::unique_ptr<juce::Component>> controls;
    std::unique_ptr<DizodaPopValue> valuePopup;
    juce::Image backgroundImage;
    juce::Image topBarImage;

private:
    struct LinkedRate
    {
        int rate, sync, clockDivision;
    };

    void recallSlot (int slot);
    void lightBankButtons();
    const LinkedRate* linkedRateFor (int rateIndex) const;

    std::array<juce::Button*, 16> bankButtons {};
    juce::Button* bankOnButton = nullptr;
    std::array<LinkedRate, 3> linkedRates {};
    int bankOnIndex = -1, bankNumIndex = -1, panelOnIndex = -1, lfo1SyncIndex = -1, lfo2SyncIndex = -1;
    SoundPageBinding binding;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelEditor)
};
