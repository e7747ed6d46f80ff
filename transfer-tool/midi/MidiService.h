#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <juce_core/juce_core.h>

namespace dizoda::transfer
{
// One MIDI source or destination as the port lists show it.
struct MidiEndpoint
{
    juce::String name; // the port's own name
    juce::String deviceName; // the hardware device it belongs to; empty for a virtual endpoint

    // "Device - Port" for a port of a device, "- Port" for a virtual endpoint.
    juce::String getDisplayName() const;
};

// A SysEx send handed to the MIDI service. The service keeps its own copy of the bytes, so the caller may reuse
// or free its buffers at once. The completion runs exactly once on the service's own thread: when the bytes are
// out, or when the caller has set `complete` to abandon what is still unsent.
struct SysExSendRequest
{
    SysExSendRequest (const uint8_t* data, size_t size, std::function<void (SysExSendRequest&)> onCompletion)
        : bytes (data, data + size), completion (std::move (onCompletion))
    {
    }

    const std::vector<uint8_t> bytes;
    std::atomic<bool> complete { false };
    std::atomic<size_t> bytesSent { 0 };
    const std::function<void (SysExSendRequest&)> completion;
};

// The tool's window onto the operating system's MIDI: a client with an input and an output port, the lists of
// sources and destinations, a private destination, paced SysEx sending and timed calls on the service's thread.
class MidiService
{
public:
    using InputCallback = std::function<void (const uint8_t* bytes, int size)>;
    using Task = std::function<void()>;

    // Destination index that stands for the tool's own private destination.
    static constexpr int privateDestination = -2;
    static constexpr int maxEndpoints = 128;
    static constexpr int normalSysExSpeed = 3125; // bytes per second of a MIDI cable

    virtual ~MidiService() = default;

    // Disposes of the client (if any) and its ports, creates them again and rescans the port lists. The input
    // callback receives every packet that a connected source sends, on the service's input thread. Returns false
    // when the system has no MIDI; getProblem() then says why. A new client has no source connected.
    virtual bool setup (const juce::String& clientName, InputCallback onInput) = 0;

    virtual bool isAvailable() const = 0;
    virtual juce::String getProblem() const = 0;

    virtual std::vector<MidiEndpoint> getSources() const = 0;
    virtual std::vector<MidiEndpoint> getDestinations() const = 0;

    // Connects the source at this 0-based index of the last scan to the input port, after disconnecting the one
    // connected before; -1 only disconnects. False when there is no such source or it cannot be connected.
    virtual bool connectSource (int sourceIndex) = 0;

    // Creates a destination of the tool's own that other programs do not list; what it receives is ignored.
    virtual bool createPrivateDestination (const juce::String& name) = 0;

    // The pace of SysEx sent to this destination (0-based index of the last scan), in bytes per second.
    virtual bool setMaxSysExSpeed (int destination, int bytesPerSecond) = 0;
    virtual int getMaxSysExSpeed (int destination) const = 0;

    // Queues the request's bytes for the destination (an index of the last scan or privateDestination). The
    // bytes go out in order, one request after the other, no faster than the destination's speed; raw pieces of
    // a long message (not beginning with F0) reach the wire unchanged. False when nothing was queued: the
    // completion will then not run.
    virtual bool sendSysEx (int destination, std::shared_ptr<SysExSendRequest> request) = 0;

    // Runs the task on the service's own thread after the delay.
    virtual void callAfter (int milliseconds, Task task) = 0;

    // The service's clock, in milliseconds.
    virtual int64_t getMillisecondCounter() const = 0;
};
} // namespace dizoda::transfer
