/*
 * Opens the system's MIDI devices for the port handler, taking inputs from JUCE and sending output
 * through a sequencer client. A name query scans the devices and keeps the scan, and a later open
 * call takes an index into it, so an open before its query finds an empty list and returns null.
 * Each opened port is a wrapper owned by the caller; input travels from JUCE through the wrapper
 * to the callback given at opening.
 */
#include "HandlerPortLayer.h"

#include "AlsaSequencerPort.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace dizoda::porthandler
{
namespace
{
    class SystemInput final : public MidiInputPort, private juce::MidiInputCallback
    {
    public:
        SystemInput (const juce::MidiDeviceInfo& info, MidiInputPortCallback& callbackToUse)
            : callback (callbackToUse), device (juce::MidiInput::openDevice (info.identifier, this))
        {
        }

        // Closes the device while this object is still whole, because JUCE may call back into it
        // until the MidiInput is gone.
        ~SystemInput() override { device.reset(); }

        bool isOpen() const noexcept { return device != nullptr; }
        void start() override { device->start(); }
        juce::String getName() const override { return device->getName(); }

    private:
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
        {
            // Passes this wrapper as the source, not JUCE's device, so the receiver can compare it
            // with the port pointer it owns.
            callback.handleIncomingMidiMessage (this, message);
        }

        void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8* data, int numBytesSoFar, double timestamp) override
        {
            callback.handlePartialSysexMessage (this, data, numBytesSoFar, timestamp);
        }

        MidiInputPortCallback& callback;
        std::unique_ptr<juce::MidiInput> device;
    };

    // Sends through the engine's sender: in order on a thread of its own, a long SysEx as consecutive sequencer
    // events at the cable's pace, waiting while the output is full (JUCE's output writes it as one event, which
    // the sequencer refuses, and drops the error).
    class SystemOutput final : public MidiOutputPort
    {
    public:
        SystemOutput (juce::String n, std::unique_ptr<seq::EventPort> port)
            : name (std::move (n)), output (std::move (port)) {}

        void sendMessageNow (const juce::MidiMessage& message) override
        {
            output.send (message.getRawData(), (size_t) message.getRawDataSize());
        }

        juce::String getName() const override { return name; }

    private:
        juce::String name;
        seq::QueuedMidiOutput output;
    };

    class SystemHandlerPortLayer final : public HandlerPortLayer
    {
    public:
        juce::StringArray getInputNames() override
        {
            inputs = juce::MidiInput::getAvailableDevices();
            return namesOf (inputs);
        }

        juce::StringArray getOutputNames() override
        {
            outputs = juce::MidiOutput::getAvailableDevices();
            return namesOf (outputs);
        }

        std::unique_ptr<MidiInputPort> openInput (int index, MidiInputPortCallback& callback) override
        {
            // Rejects -1, which indexOf gives for an unknown name: with three devices only 0 to 2
            // pass.
            if (! juce::isPositiveAndBelow (index, inputs.size()))
                return {};

            auto input = std::make_unique<SystemInput> (inputs.getReference (index), callback);
            // start() and getName() use device unchecked, so a wrapper whose device failed to open
            // is destroyed here instead of returned.
            return input->isOpen() ? std::move (input) : nullptr;
        }

        std::unique_ptr<MidiOutputPort> openOutput (int index) override
        {
            if (! juce::isPositiveAndBelow (index, outputs.size()))
                return {};

            const auto& device = outputs.getReference (index);
            juce::String problem;

            // Null on failure lets the caller try again with the same index, since opening does
            // not rescan.
            if (auto client = seq::AlsaOutputClient::open (device.identifier, "Dizoda MidiPortHandler", problem))
                return std::make_unique<SystemOutput> (device.name, std::move (client));

            return {};
        }

    private:
        // Keeps order and duplicates, so position i in the names is position i in the device
        // array.
        static juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& devices)
        {
            juce::StringArray names;

            for (const auto& d : devices)
                names.add (d.name);

            return names;
        }

        juce::Array<juce::MidiDeviceInfo> inputs, outputs;
    };
} // namespace

std::unique_ptr<HandlerPortLayer> createSystemHandlerPortLayer()
{
    return std::make_unique<SystemHandlerPortLayer>();
}
} // namespace dizoda::porthandler
