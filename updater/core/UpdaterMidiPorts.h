#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// The updater's own MIDI port layer: list the ports, open one by its index in the current list, send and
// receive. The program uses JuceMidiPorts; the tests put a simulated instrument behind the same interface.

class UpdaterMidiInputCallback
{
public:
    virtual ~UpdaterMidiInputCallback() = default;

    // Called on the port's own thread with the name of the input that received the message.
    virtual void handleIncomingMidiMessage (const juce::String& sourceName, const juce::MidiMessage& message) = 0;
};

class UpdaterMidiInput
{
public:
    virtual ~UpdaterMidiInput() = default;
    virtual juce::String getName() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
};

class UpdaterMidiOutput
{
public:
    virtual ~UpdaterMidiOutput() = default;
    virtual juce::String getName() const = 0;
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
};

class UpdaterMidiPorts
{
public:
    virtual ~UpdaterMidiPorts() = default;

    virtual juce::StringArray getInputNames() = 0;
    virtual juce::StringArray getOutputNames() = 0;

    // nullptr when the index is outside the current list or the port cannot be opened.
    virtual std::unique_ptr<UpdaterMidiInput> openInput (int index, UpdaterMidiInputCallback& callback) = 0;
    virtual std::unique_ptr<UpdaterMidiOutput> openOutput (int index) = 0;
};

// The system's MIDI ports through JUCE (ALSA sequencer on Linux).
class JuceMidiPorts : public UpdaterMidiPorts
{
public:
    juce::StringArray getInputNames() override;
    juce::StringArray getOutputNames() override;
    std::unique_ptr<UpdaterMidiInput> openInput (int index, UpdaterMidiInputCallback& callback) override;
    std::unique_ptr<UpdaterMidiOutput> openOutput (int index) override;
};
