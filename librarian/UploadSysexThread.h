#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Uploads the temporary copies of the shared presets one by one under a progress window, then asks the service to
// e-mail them. The copies are deleted whatever happens (sent, failed or cancelled). The outcome goes to `finished`
// on the message thread: cancelled, and the first failure's sentence (empty when everything was sent).
class UploadSysexThread : public juce::ThreadWithProgressWindow
{
public:
    using Finished = std::function<void (bool cancelled, const juce::String& error)>;

    struct Outcome
    {
        bool cancelled = false;
        juce::String error;
    };

    UploadSysexThread (juce::StringArray paths, juce::String serviceAddress, juce::String emailRequestAddress, Finished finished);
    ~UploadSysexThread() override;

    void run() override;
    void threadComplete (bool userPressedCancel) override;

    // The work itself, on whatever thread calls it.
    static Outcome uploadAll (const juce::StringArray& paths, const juce::String& serviceAddress, const juce::String& emailRequestAddress,
                              const std::function<bool()>& shouldExit, const std::function<void (double)>& progress);

    juce::StringArray paths;

private:
    juce::String serviceAddress, emailAddress;
    Finished finished;
    Outcome outcome;
};
