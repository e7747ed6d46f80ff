#pragma once

#include "EditorVocabulary.h"
#include "ProcessorLink.h"

class PluginAudioProcessor;

// A dimming overlay over the whole editor with a message, a progress bar and "Cancel", shown while the
// librarian page waits for the instrument's bank dump or works on a bank.
class ProgressWindow : public juce::Component,
                       public juce::Button::Listener
{
public:
    explicit ProgressWindow (PluginAudioProcessor* processor);
    explicit ProgressWindow (ProcessorLink* processor);
    ~ProgressWindow() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    // The librarian page's command that hides its status and this overlay and reloads the bank view.
    static constexpr int cancelCommand = LibrarianCommand::reloadHardwareBank;

    // Height of the Cancel button for an overlay of this width.
    static int cancelButtonHeight (int overlayWidth);

    double progress = 1.0;
    juce::String progressText;
    std::unique_ptr<juce::ProgressBar> progressBar;
    std::unique_ptr<juce::TextButton> cancelButton;
    std::unique_ptr<juce::Label> messageLabel;

private:
    std::unique_ptr<ProcessorLink> ownLink;
    ProcessorLink* processor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressWindow)
};
