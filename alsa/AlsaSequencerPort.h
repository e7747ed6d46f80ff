#pragma once

#include "SequencerOutput.h"

struct _snd_seq;
struct snd_midi_event;

namespace dizoda::seq
{
/** One destination of the ALSA sequencer, written from a port of a client that its owner opened non-blocking.
    The owner keeps the client open while this lives and does not write to it from another thread meanwhile. */
class AlsaEventPort : public EventPort
{
public:
    AlsaEventPort (_snd_seq* seq, int sourcePort, int destinationClient, int destinationPort);
    ~AlsaEventPort() override;

    Write writeSysexEvent (const std::uint8_t* bytes, size_t size, juce::String& problem) override;
    Write writeShortEvent (const std::uint8_t* bytes, size_t size, juce::String& problem) override;
    void waitForRoom (int milliseconds) override;

private:
    Write output (void* event, juce::String& problem);

    _snd_seq* seq;
    int sourcePort, destinationClient, destinationPort;
    snd_midi_event* encoder = nullptr;
};

/** A sequencer client of the program's own with one output port that writes to one destination: the output of the
    editor's direct ports and of the port handler. */
class AlsaOutputClient : public EventPort
{
public:
    /** Opens a client for the destination named by JUCE's identifier of a MIDI output ("client-port"). Null, and
        `problem` says why, when the sequencer or the destination cannot be reached. */
    static std::unique_ptr<AlsaOutputClient> open (const juce::String& deviceIdentifier, const juce::String& clientName, juce::String& problem);

    ~AlsaOutputClient() override;

    Write writeSysexEvent (const std::uint8_t* bytes, size_t size, juce::String& problem) override;
    Write writeShortEvent (const std::uint8_t* bytes, size_t size, juce::String& problem) override;
    void waitForRoom (int milliseconds) override;

private:
    AlsaOutputClient (_snd_seq* seq, int port, int destinationClient, int destinationPort);

    _snd_seq* seq;
    std::unique_ptr<AlsaEventPort> events;
};
} // namespace dizoda::seq
