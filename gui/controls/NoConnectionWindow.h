#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A dimming overlay over the whole editor with a message and a "Continue" button.
class NoConnectionWindow : public juce::Component,
                           public juce::Button::Listener
{
public:
    explicit NoConnectionWindow (juce::Component* coveredComponent);
    ~NoConnectionWindow() override;

    void setMessage (juce::String message);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    std::unique_ptr<juce::Label> messageLabel;
    std::unique_ptr<juce::TextButton> continueButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoConnectionWindow)
};
