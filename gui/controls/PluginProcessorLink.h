/*
 * Declares the link that passes the controls' requests on to the processor.
 */
#pragma once

#include "ProcessorLink.h"

class PluginAudioProcessor;

// The controls' view of the editor engine's processor.
class PluginProcessorLink : public ProcessorLink
{
public:
    explicit PluginProcessorLink (PluginAudioProcessor& processor);

    bool editCurrentPreset (const std::function<void (SysexReader&)>& edit) override;
    void sendActiveSequenceToHardware() override;
    void cancellGet() override;
    juce::Component* getLibrarianPage() override;

private:
    // Held by reference and not owned, so the processor must outlive this link.
    PluginAudioProcessor& processor;
};
