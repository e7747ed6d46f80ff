/*
 * Lets a test stand at both outer ends of the handler process: as the MIDI devices behind it and
 * as the client that commands it. LoopbackWorld serves one pipe, feeding bytes to the handler's
 * inputs and recording what its outputs send; RecordingClient sends commands and MIDI over another
 * and keeps the replies. Both record on their pipe's reader thread under a lock and hand out
 * copies, so a test polls those copies with eventually() until the expected traffic has come.
 */
#pragma once

#include "LoopbackHandlerPortLayer.h"
#include "PipeConnection.h"

#include <gtest/gtest.h>

#include "support/HandlerProcess.h"

#include <condition_variable>
#include <mutex>

namespace dizoda::test
{
// Waits on a condition by polling (the handler runs in another process).
inline bool eventually (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // The condition is tested before the clock, so one that already holds succeeds even with a
    // time-out of 0.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::sleep (2);
    }

    return true;
}

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf (const void* data, size_t size)
{
    auto* p = static_cast<const std::uint8_t*> (data);
    return { p, p + size };
}

// The test's side of the handler's loopback backend: every port of the handler's MIDI world.
class LoopbackWorld : public pipe::PipeConnection
{
public:
    LoopbackWorld()
        : pipe::PipeConnection (CallbackThread::readerThread)
    {
        // The pipe is created here, so the world must exist before a handler is started with this
        // name.
        name = pipe::makeUniquePipeName() + " world";
        EXPECT_TRUE (createPipe (name, 1000));
    }

    // Disconnects here rather than leaving it to the base class, because the reader thread uses
    // the members below, which are gone by the time the base destructor runs.
    ~LoopbackWorld() override { disconnect(); }

    // Input 1 with bytes 90 3c 40 travels as 'I' 01 90 3c 40. The index has one byte, so it must
    // lie in 0 to 255.
    void inject (int inputIndex, const Bytes& bytes)
    {
        juce::MemoryBlock payload;
        const std::uint8_t head[] = { porthandler::loopback::inputTag, (std::uint8_t) inputIndex };
        payload.append (head, 2);
        payload.append (bytes.data(), bytes.size());
        EXPECT_TRUE (sendMessage (payload));
    }

    std::vector<std::pair<int, Bytes>> sent()
    {
        const std::lock_guard<std::mutex> l (lock);
        return outputs;
    }

    juce::StringArray getEvents()
    {
        const std::lock_guard<std::mutex> l (lock);
        return events;
    }

    bool hasEvent (const juce::String& event) { return getEvents().contains (event); }

    // When set, everything sent to output 0 comes back on input 0.
    std::atomic<bool> echo { false };
    // When set (before the handler starts), gets every message sent to an output, on the world's thread.
    std::function<void (int outputIndex, const Bytes& message)> forward;
    juce::String name;

private:
    void connectionMade() override {}
    void connectionLost() override {}

    void messageReceived (const juce::MemoryBlock& message) override
    {
        auto* bytes = static_cast<const std::uint8_t*> (message.getData());

        // A frame with tag and index alone is recorded as an empty message; a shorter one or an
        // unknown tag is ignored.
        if (message.getSize() >= 2 && bytes[0] == porthandler::loopback::outputTag)
        {
            Bytes midi (bytes + 2, bytes + message.getSize());

            {
                // The lock covers only the recording. It is not recursive, so a forward function
                // that calls sent() would deadlock if it were still held below.
                const std::lock_guard<std::mutex> l (lock);
                outputs.emplace_back (bytes[1], midi);
            }

            // Echoed after it is recorded, so a test that sees the echo's effect also finds the
            // message in sent().
            if (echo && bytes[1] == 0)
                inject (0, midi);

            if (forward)
                forward (bytes[1], midi);
        }
        else if (message.getSize() >= 1 && bytes[0] == porthandler::loopback::eventTag)
        {
            const std::lock_guard<std::mutex> l (lock);
            events.add (juce::String::fromUTF8 ((const char*) bytes + 1, (int) message.getSize() - 1));
        }
    }

    std::mutex lock;
    std::vector<std::pair<int, Bytes>> outputs;
    juce::StringArray events;
};

// A processor's end of the handler pipe, recording what the handler sends.
class RecordingClient : public pipe::PipeConnection
{
public:
    RecordingClient()
        : pipe::PipeConnection (CallbackThread::readerThread) {}
    ~RecordingClient() override { disconnect(); }

    bool sendText (const juce::String& text) { return sendMessage (pipe::makeTextPayload (text)); }
    bool sendMidi (const Bytes& bytes) { return sendMessage (pipe::makeMidiPayload (bytes.data(), bytes.size())); }

    std::vector<pipe::Payload> received()
    {
        const std::lock_guard<std::mutex> l (lock);
        return payloads;
    }

    // Texts of kind-0 payloads, in order.
    juce::StringArray texts()
    {
        juce::StringArray result;

        for (auto& p : received())
            if (p.kind == pipe::textKind)
                result.add (p.getText());

        return result;
    }

    std::vector<Bytes> midi()
    {
        std::vector<Bytes> result;

        for (auto& p : received())
            if (p.kind == pipe::midiKind)
                result.push_back (bytesOf (p.body.getData(), p.body.getSize()));

        return result;
    }

    // Waits for the next reply text after the ones already seen.
    juce::String nextText (int timeoutMs = 3000)
    {
        juce::String result;
        eventually ([&]
                    {
            const auto all = texts();

            // Progress texts are stepped over but keep their place in the count. With textsSeen at
            // 1 and texts "a", a progress text and "b", index 2 is returned and textsSeen becomes
            // 3. On a time-out the result is empty and textsSeen stays.
            for (int i = 0; i < all.size(); ++i)
                if (! all[i].startsWith (pipe::text::numBytesSoFar) && i >= textsSeen)
                {
                    result = all[i];
                    textsSeen = i + 1;
                    return true;
                }

            return false; },
                    timeoutMs);
        return result;
    }

    std::atomic<int> keepAlives { 0 };

private:
    void connectionMade() override {}
    void connectionLost() override {}

    void messageReceived (const juce::MemoryBlock& message) override
    {
        const juce::String keepAlive (pipe::text::keepAlive);

        // A keep-alive is the bare text as a whole message, so it is matched before splitting and
        // never shows up in received(). Comparing sizes first keeps memcmp inside the message.
        if (message.getSize() == (size_t) keepAlive.getNumBytesAsUTF8()
            && std::memcmp (message.getData(), keepAlive.toRawUTF8(), message.getSize()) == 0)
        {
            ++keepAlives;
            return;
        }

        const std::lock_guard<std::mutex> l (lock);
        payloads.push_back (pipe::splitPayload (message));
    }

    // Guards payloads only. textsSeen is used outside it, so nextText() belongs to one thread at a
    // time.
    std::mutex lock;
    std::vector<pipe::Payload> payloads;
    int textsSeen = 0;
};
} // namespace dizoda::test
