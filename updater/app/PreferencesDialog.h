#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The preferences dialog: one toggle that switches advanced mode (the port and firmware choices).
class PreferencesDialog : public juce::Component, public juce::Button::Listener
{
public:
    explicit PreferencesDialog (bool toggleEnabled);
    ~PreferencesDialog() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    void setAdvancedMode (bool advanced);
    bool getAdvancedMode() const { return advancedMode; }

    // Called with the edited value when the dialog ends with "OK".
    std::function<void (bool)> onOk;

    juce::ToggleButton& getToggle() { return *toggle; }
    juce::TextButton& getCancelButton() { return *cancelButton; }
    juce::TextButton& getOkButton() { return *okButton; }

private:
    void finish (int result);

    bool advancedMode = false;
    std::unique_ptr<juce::ToggleButton> toggle;
    std::unique_ptr<juce::TextButton> cancelButton, okButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencesDialog)
};
