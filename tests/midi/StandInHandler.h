#pragma once

// The port handler's end of the pipe, played by the test in its own process: it records what the processor sends
// (texts and MIDI, in order) and answers an open command only when the test tells it to, so a test decides when an
// answer comes, or that none ever does.
#include "PipeConnection.h"

#include <mutex>
#include <vector>

namespace dizoda::test
{
class StandInHandler final : public pipe::PipeConnection
{
public:
    // Makes the pipe under the given name (a fresh one by default), as the handler does when it starts.
    explicit StandInHandler (const juce::String& pipeName = pipe::makeUniquePipeName())
        : pipe::PipeConnection (CallbackThread::readerThread), name (pipeName)
    {
        created = createPipe (name, 1000);
    }

    ~StandInHandler() override { disconnect(); }

    // Everything received so far in order: a text as it came, a MIDI message as "midi " and its bytes in hex.
    std::vector<juce::String> received() const
    {
        const std::lock_guard<std::mutex> g (lock);
        return log;
    }

    // The received entries that begin with the text, in order.
    std::vector<juce::String> receivedStartingWith (const juce::String& start) const
    {
        std::vector<juce::String> found;

        for (const auto& entry : received())
            if (entry.startsWith (start))
                found.push_back (entry);

        return found;
    }

    // Sends a text as the handler does (an answer such as "openMidiOut-OK").
    bool answer (const juce::String& text) { return sendMessage (pipe::makeTextPayload (text)); }

    const juce::String name;
    bool created = false;

private:
    void connectionMade() override {}
    void connectionLost() override {}

    void messageReceived (const juce::MemoryBlock& message) override
    {
        const auto payload = pipe::splitPayload (message);
        juce::String entry;

        if (payload.kind == pipe::textKind)
            entry = payload.getText();
        else if (payload.kind == pipe::midiKind)
            entry = "midi " + juce::String::toHexString (payload.body.getData(), (int) payload.body.getSize());
        else
            return; // the rescan notice carries no kind

        const std::lock_guard<std::mutex> g (lock);
        log.push_back (entry);
    }

    mutable std::mutex lock;
    std::vector<juce::String> log;
};
} // namespace dizoda::test
