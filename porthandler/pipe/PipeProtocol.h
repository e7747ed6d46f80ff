#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

// The conversation between an editor processor and its MIDI port handler: the frame, the payload kinds and
// the texts both ends share. Nothing here touches a pipe, so both ends and the tests use the same code.
namespace dizoda::pipe
{
// Frame: magic (4 bytes, little-endian), payload length (4 bytes, little-endian), payload.
constexpr std::uint32_t frameMagic = 0xf2b49e2cu;
constexpr size_t frameHeaderSize = 8;

// The largest message the system sends is a whole bank dump; with its kind byte it is the largest payload a
// receiver accepts. Longer frames are skipped whole, without allocating them.
constexpr size_t largestMidiMessageSize = 203800;
constexpr size_t maxPayloadSize = 1 + largestMidiMessageSize;

// The base name of the handler's pipe. Every processor/handler pair adds a suffix of its own to it.
inline const char* const basePipeName = "Zelk Dizoda MidiPorthandler pipe";
constexpr int pipeTimeoutMs = 50;

// First byte of a payload.
enum PayloadKind : std::uint8_t
{
    textKind = 0,
    midiKind = 1,
    midiAlternativeKind = 2 // handled like midiKind by the handler; never sent by the processor
};

// Texts of the conversation.
namespace text
{
    inline const char* const init = "init";
    inline const char* const quit = "quit";
    inline const char* const openMidiOut = "openMidiOut::";
    inline const char* const openMidiIn = "openMidiIn::";
    inline const char* const openMidiOutOK = "openMidiOut-OK";
    inline const char* const openMidiOutFail = "openMidiOut-FAIL";
    inline const char* const openMidiInOK = "openMidiIn-OK";
    inline const char* const openMidiInFail = "openMidiIn-FAIL";
    inline const char* const numBytesSoFar = "numBytesSoFar::";
    inline const char* const keepAlive = "DizodaMidiPortHandlerApplication : activeSense";
    inline const char* const noKeyboardController = "None";
} // namespace text

//==============================================================================
// Frames.

// The whole frame (header and payload) as one block, ready for a single write.
juce::MemoryBlock encodeFrame (const void* payload, size_t payloadSize, std::uint32_t magic = frameMagic);
juce::MemoryBlock encodeFrame (const juce::MemoryBlock& payload, std::uint32_t magic = frameMagic);

// Reads frames out of a byte stream that arrives in pieces of any size. A header with the wrong magic is dropped
// (8 bytes) and the next 8 bytes are read as a new header; a length of 0 delivers nothing; a length above the
// limit is skipped byte by byte so the stream stays in step. Nothing here ever ends the stream.
class FrameReader
{
public:
    explicit FrameReader (std::uint32_t magic = frameMagic, size_t maxPayload = maxPayloadSize);

    using Delivery = std::function<void (juce::MemoryBlock&&)>;
    void feed (const void* data, size_t size, const Delivery& deliver);

    // Forgets a half-read frame (a new peer starts a new stream).
    void reset();

    // Frames dropped so far: bad magic headers and oversized frames.
    int getNumDropped() const noexcept { return numDropped; }

private:
    std::uint32_t magic;
    size_t maxPayload;
    std::uint8_t header[frameHeaderSize] {};
    size_t headerBytes = 0;
    juce::MemoryBlock payload;
    size_t payloadBytes = 0, payloadExpected = 0;
    std::uint64_t bytesToSkip = 0;
    bool readingPayload = false;
    int numDropped = 0;
};

//==============================================================================
// Payloads.

juce::MemoryBlock makeTextPayload (const juce::String& text);
juce::MemoryBlock makeMidiPayload (const void* midiBytes, size_t size);
juce::MemoryBlock makeKeepAlivePayload(); // the keep-alive text, no kind byte
juce::MemoryBlock makeRescanNoticePayload(); // value tree "rescanMidiPorts" in binary form, no kind byte

// A received payload split into kind and body. kind is -1 for an empty payload.
struct Payload
{
    int kind = -1;
    juce::MemoryBlock body;

    // The body as text; empty when it is not valid UTF-8 or longer than a pipe text may be (such a text is no
    // command and no progress report, so it is dropped like any text that is none).
    juce::String getText() const;
};

Payload splitPayload (const juce::MemoryBlock& payload);

//==============================================================================
// Commands, as the handler reads a kind-0 text.
struct Command
{
    enum class Type
    {
        none,
        quit,
        openMidiOut,
        openMidiIn
    };

    Type type = Type::none;
    juce::String portName;
    int slot = 0;
};

Command parseCommand (const juce::String& text);

juce::String makeOpenMidiInCommand (const juce::String& portName, int slot);
juce::String makeOpenMidiOutCommand (const juce::String& portName);

// "numBytesSoFar::" followed by a count: true and the count when the text is one.
bool parseNumBytesSoFar (const juce::String& text, juce::int64& count);
} // namespace dizoda::pipe
