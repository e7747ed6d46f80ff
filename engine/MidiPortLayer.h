#pragma once

#include <functional>
#include <juce_audio_devices/juce_audio_devices.h>
#include <memory>

namespace dizoda
{
/** The engine's view of the machine's MIDI ports: list them, open one by the identifier taken from the same
    scan, send, receive. The system implementation sits on JUCE's MidiInput/MidiOutput; tests and the port
    handler's test build use VirtualMidiPortLayer, whose ports are made by the program itself.
*/
class MidiPortLayer
{
public:
    class InputPort;

    /** Receives what an open input delivers, on the input's own thread. */
    struct InputListener
    {
        virtual ~InputListener() = default;
        virtual void handleIncomingMidi (InputPort* source, const juce::MidiMessage& message) = 0;
        virtual void handlePartialSysex (InputPort* source, const juce::uint8* data, int numBytesSoFar, double timestamp)
        {
            juce::ignoreUnused (source, data, numBytesSoFar, timestamp);
        }
    };

    class InputPort
    {
    public:
        virtual ~InputPort() = default;
        virtual juce::MidiDeviceInfo getDeviceInfo() const = 0;
        virtual void start() = 0;
        virtual void stop() = 0;
    };

    /** Told once whether a message has left (sent), or why it could not (problem); on the port's own thread,
        or at once on the sending thread. */
    using SendDone = std::function<void (bool sent, const juce::String& problem)>;

    class OutputPort
    {
    public:
        virtual ~OutputPort() = default;
        virtual juce::MidiDeviceInfo getDeviceInfo() const = 0;
        virtual void sendMessageNow (const juce::MidiMessage& message) = 0;

        /** Sends and tells `done` when the message has left. The system's ports return at once and send on a
            thread of their own, in order: a long SysEx goes as consecutive sequencer events at the cable's pace. */
        virtual void send (const juce::MidiMessage& message, SendDone done)
        {
            sendMessageNow (message);

            if (done)
                done (true, {});
        }
    };

    virtual ~MidiPortLayer() = default;

    virtual juce::Array<juce::MidiDeviceInfo> getInputs() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> getOutputs() = 0;

    /** Opens the input with this identifier (from getInputs); nullptr when it is gone or cannot be opened.
        The port is not started. */
    virtual std::unique_ptr<InputPort> openInput (const juce::String& identifier, InputListener& listener) = 0;
    virtual std::unique_ptr<OutputPort> openOutput (const juce::String& identifier) = 0;

    /** The device names of a scan with duplicates numbered: the first occurrence keeps its name, the k-th later
        one gets " " + (k + 2), working through the list as it changes, so (A, B, A, A) becomes (A, B, A 2, A 3)
        and (A, A 2, A) becomes (A, A 2, A 2 2). */
    static juce::StringArray numberDuplicateNames (juce::StringArray names);

    /** The layer over the operating system's MIDI devices. */
    static std::unique_ptr<MidiPortLayer> createSystemLayer();

    /** The layer a new processor uses: the system layer, unless a test has put its own in place. */
    static std::shared_ptr<MidiPortLayer> getLayerForNewProcessor();
    static void setLayerForNewProcessorsForTesting (std::shared_ptr<MidiPortLayer> layer);
};

/** An in-process MIDI layer whose devices the program adds and removes. What is sent to an output goes to the
    output's sink; what the program injects into an input reaches that input's listener while it is started.
    Thread-safe: devices, sinks and injections may be used from any thread.
*/
class VirtualMidiPortLayer : public MidiPortLayer
{
public:
    using Sink = std::function<void (const juce::MidiMessage&)>;

    VirtualMidiPortLayer();
    ~VirtualMidiPortLayer() override;

    /** Adds a device; returns its identifier (unique for the life of the layer). */
    juce::String addInput (const juce::String& name);
    juce::String addOutput (const juce::String& name, Sink sink = {});
    void removeInput (const juce::String& identifier);
    void removeOutput (const juce::String& identifier);
    void setOutputSink (const juce::String& identifier, Sink sink);

    /** Delivers a message to the listener of the started input with this identifier, on the calling thread.
        Returns false when no started port is listening. */
    bool inject (const juce::String& inputIdentifier, const juce::MidiMessage& message);
    bool injectPartialSysex (const juce::String& inputIdentifier, const juce::uint8* data, int numBytesSoFar);

    int getNumOpenInputs() const;
    int getNumOpenOutputs() const;

    juce::Array<juce::MidiDeviceInfo> getInputs() override;
    juce::Array<juce::MidiDeviceInfo> getOutputs() override;
    std::unique_ptr<InputPort> openInput (const juce::String& identifier, InputListener& listener) override;
    std::unique_ptr<OutputPort> openOutput (const juce::String& identifier) override;

    struct State;

private:
    class VirtualInput;
    class VirtualOutput;
    std::shared_ptr<State> state;
};
} // namespace dizoda
