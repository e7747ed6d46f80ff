/*
 * Puts JUCE's MIDI devices behind the updater's port interfaces. JuceMidiPorts lists device names
 * and opens a device by index, returning a JuceInput or JuceOutput that owns it. Incoming messages
 * pass from JUCE through JuceInput to the callback given at opening, which is held by reference
 * and must outlive the input.
 */
#include "UpdaterMidiPorts.h"

namespace
{
juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::StringArray names;
    for (auto& device : devices)
        names.add (device.name);
    return names;
}

class JuceInput : public UpdaterMidiInput, private juce::MidiInputCallback
{
public:
    JuceInput (const juce::MidiDeviceInfo& info, UpdaterMidiInputCallback& cb)
        : callback (cb)
    {
        // Opening can fail and leave input null, which isOpen reports. No messages arrive until
        // start is called.
        input = juce::MidiInput::openDevice (info.identifier, this);
    }

    ~JuceInput() override
    {
        if (input != nullptr)
            input->stop();
    }

    bool isOpen() const { return input != nullptr; }
    juce::String getName() const override { return input != nullptr ? input->getName() : juce::String(); }
    // start and stop do not check for null; openInput keeps this valid by handing out only inputs
    // that did open.
    void start() override { input->start(); }
    void stop() override { input->stop(); }

private:
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override
    {
        callback.handleIncomingMidiMessage (source != nullptr ? source->getName() : juce::String(), message);
    }

    UpdaterMidiInputCallback& callback;
    std::unique_ptr<juce::MidiInput> input;
};

class JuceOutput : public UpdaterMidiOutput
{
public:
    explicit JuceOutput (std::unique_ptr<juce::MidiOutput> out)
        : output (std::move (out)) {}

    juce::String getName() const override { return output->getName(); }
    void sendMessageNow (const juce::MidiMessage& message) override { output->sendMessageNow (message); }

private:
    std::unique_ptr<juce::MidiOutput> output;
};
} // namespace

juce::StringArray JuceMidiPorts::getInputNames() { return namesOf (juce::MidiInput::getAvailableDevices()); }
juce::StringArray JuceMidiPorts::getOutputNames() { return namesOf (juce::MidiOutput::getAvailableDevices()); }

std::unique_ptr<UpdaterMidiInput> JuceMidiPorts::openInput (int index, UpdaterMidiInputCallback& callback)
{
    auto devices = juce::MidiInput::getAvailableDevices();
    // The index counts in the list just fetched, so it must come from an equally fresh list of
    // names. Negative or too large gives nullptr.
    if (! juce::isPositiveAndBelow (index, devices.size()))
        return {};

    auto input = std::make_unique<JuceInput> (devices.getReference (index), callback);
    if (! input->isOpen())
        return {};
    return input;
}

std::unique_ptr<UpdaterMidiOutput> JuceMidiPorts::openOutput (int index)
{
    auto devices = juce::MidiOutput::getAvailableDevices();
    if (! juce::isPositiveAndBelow (index, devices.size()))
        return {};

    auto output = juce::MidiOutput::openDevice (devices.getReference (index).identifier);
    // JuceOutput uses its device unchecked, so a failed opening has to end here, before the
    // wrapper is made.
    if (output == nullptr)
        return {};
    return std::make_unique<JuceOutput> (std::move (output));
}
