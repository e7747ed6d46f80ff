#pragma once

#include <juce_events/juce_events.h>

// The processor's link to its port handler over a named pipe. Callbacks arrive on the connection's own thread,
// and frames carry the handler's magic number. The processor overrides messageReceived; the rest does nothing.
class ZelkInterprocessConnection : public juce::InterprocessConnection
{
public:
    static constexpr juce::uint32 magicNumber = 0xf2b49e2c;

    ZelkInterprocessConnection()
        : juce::InterprocessConnection (false, magicNumber) {}

    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived (const juce::MemoryBlock&) override {}
};
