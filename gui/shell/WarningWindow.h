#pragma once

#include "EditorVocabulary.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A translucent overlay over the main editor with a message and an OK button. Kind 1 tells that the editor and
// the instrument are out of step; its OK button posts EditorCommand::getAllPresets to the parent and hides the overlay.
class WarningWindow : public juce::Component,
                      public juce::Button::Listener
{
public:
    WarningWindow (juce::Component* parent, int kind);
    ~WarningWindow() override;

    void setMessage (juce::String message);
    void warnNeedGetSync();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    static constexpr int syncWarning = 1;
    static constexpr int getAllPresetsCommand = EditorCommand::getAllPresets;

    juce::Component* parent = nullptr;
    std::unique_ptr<juce::TextButton> okButton;
    int kind = 0;
    std::unique_ptr<juce::Label> messageLabel;

private:
    // The message and the OK button of the sync warning, in proportion to the overlay's size.
    void placeSyncWarning();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WarningWindow)
};
