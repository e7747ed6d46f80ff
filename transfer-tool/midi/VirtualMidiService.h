#pragma once

#include "ScheduledMidiService.h"

namespace dizoda::transfer
{
// A MIDI service with virtual endpoints and a clock of its own, for tests and for running without a system MIDI
// service. Nothing happens by itself: advance() moves the clock and runs, on the calling thread (which is then
// the service's thread and its input thread), every completion, timed task and delivery that falls due.
class VirtualMidiService : public ScheduledMidiService
{
public:
    using DestinationReceiver = std::function<void (const uint8_t* bytes, size_t size)>;

    VirtualMidiService();
    ~VirtualMidiService() override;

    // Test set-up.
    int addSource (const juce::String& name, const juce::String& deviceName = {});
    // The receiver gets each piece written to the destination when its last byte has arrived at the pace set.
    int addDestination (const juce::String& name, DestinationReceiver receiver, const juce::String& deviceName = {});
    void setSystemMidiAvailable (bool available); // false: setup() fails as on a machine without MIDI
    void setPrivateDestinationPossible (bool possible);

    // A source sends bytes: they reach the client's input callback as one packet, now, if that source is
    // connected. Bytes sent by an unconnected source are lost, as on a real cable.
    void sendFromSource (int sourceIndex, std::vector<uint8_t> bytes);

    // Moves the clock forward by this many milliseconds, running everything that falls due on the way.
    void advance (int64_t milliseconds);
    // Advances step by step until the condition holds or the time is used up; returns the condition.
    bool advanceUntil (const std::function<bool()>& condition, int64_t maxMilliseconds);

    int getConnectedSource() const { return connectedSource; }
    int getSetupCount() const { return setupCount; }
    std::vector<std::vector<uint8_t>> takePrivateDestinationWrites();

    // MidiService
    bool setup (const juce::String& clientName, InputCallback onInput) override;
    bool isAvailable() const override { return clientExists; }
    juce::String getProblem() const override;
    std::vector<MidiEndpoint> getSources() const override;
    std::vector<MidiEndpoint> getDestinations() const override;
    bool connectSource (int sourceIndex) override;
    bool createPrivateDestination (const juce::String& name) override;
    int64_t getMillisecondCounter() const override { return now.load(); }

protected:
    bool writeToWire (int destination, const uint8_t* bytes, size_t size) override;
    bool isValidDestination (int destination) const override;

private:
    struct Destination
    {
        MidiEndpoint endpoint;
        DestinationReceiver receiver;
    };

    std::atomic<int64_t> now { 0 };
    std::vector<MidiEndpoint> sources;
    std::vector<Destination> destinations;
    bool systemAvailable = true, privatePossible = true, clientExists = false, privateExists = false;
    int connectedSource = -1, setupCount = 0;
    std::shared_ptr<InputCallback> input;
    std::mutex privateLock;
    std::vector<std::vector<uint8_t>> privateWrites;
};
} // namespace dizoda::transfer
