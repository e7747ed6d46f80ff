#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace dizoda::porthandler
{
class MidiInputPort;

// Receives what an open input delivers, on that input's own thread.
class MidiInputPortCallback
{
public:
    virtual ~MidiInputPortCallback() = default;

    virtual void handleIncomingMidiMessage (MidiInputPort* source, const juce::MidiMessage& message) = 0;
    virtual void handlePartialSysexMessage (MidiInputPort* source, const juce::uint8* data, int numBytesSoFar, double timestamp) = 0;
};

// An open input. Deleting it stops it: no callback runs once the destructor has returned.
class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;
    virtual void start() = 0;
    virtual juce::String getName() const = 0;
};

// An open output.
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
    virtual juce::String getName() const = 0;
};

// The handler's MIDI ports: the lists are read once, and ports are opened by their position in them. A position
// that is not in the list (-1) opens nothing.
class HandlerPortLayer
{
public:
    virtual ~HandlerPortLayer() = default;

    virtual juce::StringArray getInputNames() = 0;
    virtual juce::StringArray getOutputNames() = 0;
    virtual std::unique_ptr<MidiInputPort> openInput (int index, MidiInputPortCallback& callback) = 0;
    virtual std::unique_ptr<MidiOutputPort> openOutput (int index) = 0;
};

// The system's MIDI ports, through JUCE's MidiInput and MidiOutput.
std::unique_ptr<HandlerPortLayer> createSystemHandlerPortLayer();
} // namespace dizoda::porthandler
