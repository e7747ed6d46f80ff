#pragma once

#include <juce_events/juce_events.h>

// The processor's side of the child-process transport. Messages from the child arrive through
// handleMessageFromSlave, which the processor overrides. Being DeletedAtShutdown, a processor still alive when the
// framework shuts down is deleted then.
class ZelkMasterProcess : public juce::ChildProcessCoordinator, public juce::DeletedAtShutdown
{
public:
    ZelkMasterProcess() = default;

    void handleMessageFromSlave (const juce::MemoryBlock&) override {}

    void handleMessageFromWorker (const juce::MemoryBlock& message) override { handleMessageFromSlave (message); }
    void handleConnectionLost() override {}
};
