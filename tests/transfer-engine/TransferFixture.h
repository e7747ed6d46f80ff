#pragma once

#include <deque>
#include <gtest/gtest.h>

#include "engine/TransferEngine.h"
#include "midi/VirtualMidiService.h"

namespace dizoda::transfer::test
{
using Bytes = std::vector<uint8_t>;

// Records what the engine shows.
struct RecordingView : TransferView
{
    struct Entry
    {
        juce::String name;
        EntryBytes data;
        Bytes bytes() const { return *data; }
    };

    juce::StringArray sendTitles, receiveTitles, statuses, receiveTexts;
    std::vector<int> sampleNumbers;
    juce::String speedLabel;
    bool turbo = false;
    int64_t progressRange = 0, progressValue = 0;
    std::vector<Entry> entries;

    void setSendButtonTitle (const juce::String& t) override { sendTitles.add (t); }
    void setReceiveButtonTitle (const juce::String& t) override { receiveTitles.add (t); }
    void setProgressRange (int64_t m) override { progressRange = m; }
    void setProgressValue (int64_t v) override { progressValue = v; }
    void setStatusText (const juce::String& t) override { statuses.add (t); }
    void setReceiveText (const juce::String& t) override { receiveTexts.add (t); }
    void setSampleNumber (int n) override { sampleNumbers.push_back (n); }
    void setSpeed (const juce::String& label, bool on) override
    {
        speedLabel = label;
        turbo = on;
    }
    void addReceivedEntry (const juce::String& name, EntryBytes data) override { entries.push_back ({ name, data }); }
};

// Sample Dump Standard messages built here, independently of the tool's own code.
struct SdsDump
{
    int bits = 16, device = 0, sampleNumber = 0;
    uint32_t period = 22676, loopStart = 0, loopEnd = 0;
    int loopType = 0x7f;
    std::vector<int32_t> samples; // signed values of `bits` bits

    int wordBytes() const { return bits <= 14 ? 2 : bits <= 21 ? 3
                                                               : 4; }
    int wordsPerPacket() const { return 120 / wordBytes(); }
    Bytes header() const;
    Bytes packet (int index) const; // index from 0; the packet number is index mod 128
    int numPackets() const;
};

Bytes makeNameMessage (int sampleNumber, const char name[4]);
uint8_t sdsChecksum (const Bytes& packet);
// Decodes the signed samples of a data packet of a dump with these bits.
std::vector<int32_t> decodePacket (const Bytes& packet, int bits);

// A 16-bit (or 8/24-bit) PCM WAV file image with these frames, mono or stereo interleaved.
Bytes makeWav (const std::vector<int32_t>& samples, int bits = 16, int channels = 1, int rate = 44100);
inline EntryBytes share (Bytes bytes) { return std::make_shared<const Bytes> (std::move (bytes)); }
inline EntryBytes share (const char* bytes, size_t size) { return share (Bytes (bytes, bytes + size)); }
std::vector<int32_t> ramp (int frames, int bits = 16);

// The instrument on the other end of the cable, for sample dumps and speeds. It listens on a virtual destination
// and answers through a virtual source of the service, at the service's clock.
class SimulatedSdsPeer
{
public:
    enum class Answer
    {
        ack,
        nak,
        wait, // WAIT, then ACK 1000 ms later
        waitThenSilence,
        cancel,
        silent
    };

    explicit SimulatedSdsPeer (VirtualMidiService& service, int device = 0);

    int destinationIndex() const { return destination; }
    int sourceIndex() const { return source; }

    // What the peer answers to each sample-dump message it gets while receiving a dump (called with the number of
    // the message, 0 = header, and the message). The default answers ACK to everything.
    std::function<Answer (int, const Bytes&)> answerFor;
    int replyLatencyMs = 2;
    int nakPacketOverride = -1; // a NAK names this packet number instead of the one received
    // Index the peer answers to a speed request with (-1: the one asked for; -2: no answer).
    int speedAnswer = -1;

    // Sends a dump to the tool: each message waits for the tool's ACK (or `openLoopMs` without one) before the next;
    // a NAK repeats the packet it names; a CANCEL ends the dump. badPackets lists packet indexes whose first send
    // has a wrong checksum (a repeat is sent right); alwaysBad lists those that are always wrong.
    void sendDump (const SdsDump& dump, std::vector<Bytes> extraAfterHeader = {});
    std::vector<int> badPackets, alwaysBad;
    int openLoopMs = 30;
    bool dumpDone() const { return outgoing.empty(); }
    bool cancelled = false;

    // Sends bytes split into packets of these sizes (cycling); empty: one packet per message.
    std::vector<size_t> splitSizes;
    void send (const Bytes& message);

    // Everything the peer received, one message per element (SysEx messages joined from their pieces).
    std::vector<Bytes> received;
    std::vector<size_t> chunkSizes; // sizes of the pieces as they came off the wire
    std::vector<int64_t> receivedAt;
    std::vector<Bytes> repliesFromTool; // ACK, NAK and CANCEL that the tool sent while the peer was dumping
    int dumpMessagesSeen = 0;

private:
    void onBytes (const uint8_t* bytes, size_t size);
    void onMessage (const Bytes& message);
    void answer (const Bytes& reply);
    void sendNextOfDump();
    void armOpenLoop();

    VirtualMidiService& service;
    int device, destination, source;
    Bytes partial;

    // Dumping
    SdsDump dump;
    std::deque<std::pair<int, Bytes>> outgoing; // packet index (-1: the header) and message
    std::vector<int> sentCount;
    uint64_t openLoopToken = 0;
    bool awaitingReply = false;
};
} // namespace dizoda::transfer::test
