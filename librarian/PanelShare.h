#pragma once

#include "UploadSysexThread.h"

class PluginAudioProcessor;

// The share form over the librarian page: the sender's and recipient's addresses, a subject and a message. SEND
// checks both addresses, remembers the four fields, uploads a temporary copy of each preset under a safe name and
// asks the service to e-mail them. A failure says which step failed and leaves the form open with its texts; a
// success hides it. Escape or a click beside the fields hides it too.
class PanelShare : public juce::Component, private juce::Button::Listener
{
public:
    explicit PanelShare (PluginAudioProcessor* processor);
    ~PanelShare() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    // Checks the form and sends the presets of `files`.
    void send();
    bool isSending() const noexcept { return sending; }

    // The base address of the sharing service: the preference "shareServiceAddress", else the maker's service.
    juce::String getServiceAddress() const;

    juce::Array<juce::File> files;
    PluginAudioProcessor* processor = nullptr;

    juce::Label senderLabel { "senderLabel", "Your email:" }, recipientLabel { "recipientLabel", "Recipient's email:" },
        subjectLabel { "subjectLabel", "Subject:" }, bodyLabel { "bodyLabel", "Message:" };
    juce::TextEditor senderEditor { "senderEditor" }, recipientEditor { "recipientEditor" }, subjectEditor { "subjectEditor" },
        bodyEditor { "bodyEditor" };
    juce::TextButton sendButton { "SEND" };

    // How the upload is run: an UploadSysexThread under its progress window (tests run the work without one).
    std::function<void (const juce::StringArray& paths, const juce::String& service, const juce::String& email, UploadSysexThread::Finished)> launch;

private:
    void buttonClicked (juce::Button*) override;
    void finish (bool cancelled, const juce::String& error);
    void alert (const juce::String& title, const juce::String& text);

    std::unique_ptr<UploadSysexThread> upload;
    bool sending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelShare)
};
