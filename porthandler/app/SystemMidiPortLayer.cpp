/*
 * Implements MIDI ports directly on JUCE's MidiInput and MidiOutput. Each name query replaces the
 * stored device list for its direction, and the open calls turn an index into that list into a
 * device identifier, so indices belong to the latest query. A failed open yields null; a
 * successful one gives the caller sole ownership of a wrapper, and destroying it closes the
 * device.
 */
#include "MidiPortLayer.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace dizoda::porthandler
{
namespace
{
    class SystemInput final : public MidiInputPort, private juce::MidiInputCallback
    {
    public:
        // Registers this object with JUCE before the constructor has finished; that holds because
        // messages flow only after start(), and callback is declared first and so already set.
        SystemInput (const juce::MidiDeviceInfo& info, MidiInputPortCallback& callbackToUse)
            : callback (callbackToUse), device (juce::MidiInput::openDevice (info.identifier, this))
        {
        }

        ~SystemInput() override { device.reset(); }

        bool isOpen() const noexcept { return device != nullptr; }
        void start() override { device->start(); }
        juce::String getName() const override { return device->getName(); }

    private:
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
        {
            callback.handleIncomingMidiMessage (this, message);
        }

        void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8* data, int numBytesSoFar, double timestamp) override
        {
            callback.handlePartialSysexMessage (this, data, numBytesSoFar, timestamp);
        }

        MidiInputPortCallback& callback;
        std::unique_ptr<juce::MidiInput> device;
    };

    // Needs a non-null device, which openOutput checks before building one; each send goes
    // straight to JUCE on the calling thread.
    class SystemOutput final : public MidiOutputPort
    {
    public:
        explicit SystemOutput (std::unique_ptr<juce::MidiOutput> d)
            : device (std::move (d)) {}

        void sendMessageNow (const juce::MidiMessage& message) override { device->sendMessageNow (message); }
        juce::String getName() const override { return device->getName(); }

    private:
        std::unique_ptr<juce::MidiOutput> device;
    };

    class SystemMidiPortLayer final : public MidiPortLayer
    {
    public:
        juce::StringArray getInputNames() override
        {
            // Stores the full device records, since opening needs the identifier and the returned
            // names leave it out.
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
            if (! juce::isPositiveAndBelow (index, inputs.size()))
                return {};

            auto input = std::make_unique<SystemInput> (inputs.getReference (index), callback);
            // A null device inside the wrapper becomes a null result, and the wrapper goes with
            // it.
            return input->isOpen() ? std::move (input) : nullptr;
        }

        std::unique_ptr<MidiOutputPort> openOutput (int index) override
        {
            // Before the first getOutputNames() the list is empty, so every index, even 0, gives
            // null.
            if (! juce::isPositiveAndBelow (index, outputs.size()))
                return {};

            if (auto device = juce::MidiOutput::openDevice (outputs.getReference (index).identifier))
                return std::make_unique<SystemOutput> (std::move (device));

            return {};
        }

    private:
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

std::unique_ptr<MidiPortLayer> createSystemMidiPortLayer()
{
    return std::make_unique<SystemMidiPortLayer>();
}
} // namespace dizoda::porthandler
