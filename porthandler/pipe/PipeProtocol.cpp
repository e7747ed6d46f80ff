/*
 * Turns payloads into frames and recovers them from a byte stream whose reads may split or join
 * frames anywhere. A frame is the magic, then the payload length, both little-endian 32-bit, then
 * the payload. PipeConnection sends what encodeFrame builds and passes each read to
 * FrameReader::feed, which keeps its position between calls and hands out complete payloads. Above
 * that layer, text and MIDI payloads get a leading kind byte that splitPayload takes off again,
 * and text commands are composed and parsed.
 */
#include "PipeProtocol.h"

#include "OutsideInput.h"

#include <juce_data_structures/juce_data_structures.h>

namespace dizoda::pipe
{
namespace
{
    // Shifting byte by byte gives the same wire order on any host and needs no alignment:
    // 0x01020304 is stored as 04 03 02 01.
    void writeLittleEndian32 (std::uint8_t* dest, std::uint32_t value) noexcept
    {
        for (int i = 0; i < 4; ++i)
            dest[i] = (std::uint8_t) (value >> (8 * i));
    }

    std::uint32_t readLittleEndian32 (const std::uint8_t* src) noexcept
    {
        return (std::uint32_t) src[0] | ((std::uint32_t) src[1] << 8) | ((std::uint32_t) src[2] << 16)
               | ((std::uint32_t) src[3] << 24);
    }
} // namespace

juce::MemoryBlock encodeFrame (const void* payloadData, size_t payloadSize, std::uint32_t magic)
{
    // The length field has 32 bits, so a larger size would be cut by the cast below;
    // PipeConnection::send refuses such payloads beforehand.
    jassert (payloadSize <= 0xffffffffu);
    juce::MemoryBlock frame (frameHeaderSize + payloadSize);
    auto* bytes = static_cast<std::uint8_t*> (frame.getData());
    writeLittleEndian32 (bytes, magic);
    writeLittleEndian32 (bytes + 4, (std::uint32_t) payloadSize);

    if (payloadSize > 0)
        std::memcpy (bytes + frameHeaderSize, payloadData, payloadSize);

    return frame;
}

juce::MemoryBlock encodeFrame (const juce::MemoryBlock& payloadBlock, std::uint32_t magic)
{
    return encodeFrame (payloadBlock.getData(), payloadBlock.getSize(), magic);
}

//==============================================================================
FrameReader::FrameReader (std::uint32_t magicToUse, size_t maxPayloadToUse)
    : magic (magicToUse), maxPayload (maxPayloadToUse)
{
}

// The server calls this before attaching each client, so a frame cut short by one client cannot
// swallow the start of the next one's stream. The drop count is kept.
void FrameReader::reset()
{
    headerBytes = 0;
    payload.reset();
    payloadBytes = payloadExpected = 0;
    bytesToSkip = 0;
    readingPayload = false;
}

// Each pass consumes bytes for one of three states: skipping, payload or header. A 5-byte payload
// arriving as 2 and 3 bytes leaves payloadBytes at 2 after the first call; the second brings it to
// 5 and delivers.
void FrameReader::feed (const void* data, size_t size, const Delivery& deliver)
{
    auto* src = static_cast<const std::uint8_t*> (data);

    while (size > 0)
    {
        if (bytesToSkip > 0)
        {
            const auto n = (size_t) std::min<std::uint64_t> (bytesToSkip, size);
            bytesToSkip -= n;
            src += n;
            size -= n;
            continue;
        }

        if (readingPayload)
        {
            const auto n = std::min (size, payloadExpected - payloadBytes);
            std::memcpy (static_cast<std::uint8_t*> (payload.getData()) + payloadBytes, src, n);
            payloadBytes += n;
            src += n;
            size -= n;

            if (payloadBytes == payloadExpected)
            {
                readingPayload = false;
                juce::MemoryBlock message;
                // The swap hands over the buffer without copying and leaves payload empty; the
                // state is cleared before the callback runs.
                message.swapWith (payload);
                payloadBytes = payloadExpected = 0;
                deliver (std::move (message));
            }

            continue;
        }

        const auto n = std::min (size, frameHeaderSize - headerBytes);
        std::memcpy (header + headerBytes, src, n);
        headerBytes += n;
        src += n;
        size -= n;

        if (headerBytes < frameHeaderSize)
            continue;

        headerBytes = 0;

        if (readLittleEndian32 (header) != magic)
        {
            ++numDropped;
            continue;
        }

        const auto length = (size_t) readLittleEndian32 (header + 4);

        // An empty frame is complete with its header: it is neither delivered nor counted as
        // dropped.
        if (length == 0)
            continue;

        // Checked before allocating, so a peer's length field cannot demand more memory than
        // maxPayload. The skip can span several calls and counts as one drop.
        if (length > maxPayload)
        {
            ++numDropped;
            bytesToSkip = length;
            continue;
        }

        payload.setSize (length);
        payloadBytes = 0;
        payloadExpected = length;
        readingPayload = true;
    }
}

//==============================================================================
juce::MemoryBlock makeTextPayload (const juce::String& textToSend)
{
    juce::MemoryBlock block;
    const auto utf8 = textToSend.toUTF8();
    // sizeInBytes() includes the terminating zero, which is not sent: "Hi" gives a 3-byte block,
    // the kind and two characters.
    const auto numBytes = utf8.sizeInBytes() - 1;
    block.setSize (1 + numBytes);
    static_cast<std::uint8_t*> (block.getData())[0] = textKind;
    block.copyFrom (utf8.getAddress(), 1, numBytes);
    return block;
}

juce::MemoryBlock makeMidiPayload (const void* midiBytes, size_t size)
{
    juce::MemoryBlock block (1 + size);
    static_cast<std::uint8_t*> (block.getData())[0] = midiKind;

    if (size > 0)
        block.copyFrom (midiBytes, 1, size);

    return block;
}

juce::MemoryBlock makeKeepAlivePayload()
{
    // Unlike text and MIDI payloads, this one carries no kind byte; the text starts at byte 0.
    const juce::String keepAliveText (text::keepAlive);
    return { keepAliveText.toRawUTF8(), keepAliveText.getNumBytesAsUTF8() };
}

juce::MemoryBlock makeRescanNoticePayload()
{
    juce::MemoryOutputStream out;
    juce::ValueTree ("rescanMidiPorts").writeToStream (out);
    return out.getMemoryBlock();
}

juce::String Payload::getText() const
{
    return outside::text (body, outside::Kind::pipeText).text;
}

Payload splitPayload (const juce::MemoryBlock& payloadBlock)
{
    Payload result;

    // An empty block has no kind byte to read, so the default Payload is returned. A single byte
    // gives a kind with an empty body.
    if (payloadBlock.getSize() == 0)
        return result;

    result.kind = static_cast<const std::uint8_t*> (payloadBlock.getData())[0];
    result.body.append (static_cast<const std::uint8_t*> (payloadBlock.getData()) + 1, payloadBlock.getSize() - 1);
    return result;
}

//==============================================================================
Command parseCommand (const juce::String& commandText)
{
    Command command;

    if (commandText == text::quit)
    {
        command.type = Command::Type::quit;
    }
    else if (commandText.startsWith (text::openMidiOut))
    {
        command.type = Command::Type::openMidiOut;
        command.portName = commandText.fromFirstOccurrenceOf (text::openMidiOut, false, false);
    }
    else if (commandText.startsWith (text::openMidiIn))
    {
        command.type = Command::Type::openMidiIn;
        const auto rest = commandText.fromFirstOccurrenceOf (text::openMidiIn, false, false);
        // Splitting at the last "::" lets a port name contain that separator: after the prefix,
        // "A::B::2" gives port "A::B" and slot 2.
        command.portName = rest.contains ("::") ? rest.upToLastOccurrenceOf ("::", false, false) : rest;
        command.slot = commandText.fromLastOccurrenceOf ("::", false, false).getIntValue();
    }

    return command;
}

juce::String makeOpenMidiInCommand (const juce::String& portName, int slot)
{
    return juce::String (text::openMidiIn) + portName + "::" + juce::String (slot);
}

juce::String makeOpenMidiOutCommand (const juce::String& portName)
{
    return juce::String (text::openMidiOut) + portName;
}

bool parseNumBytesSoFar (const juce::String& message, juce::int64& count)
{
    // On a mismatch count is left untouched, so callers must check the result before using it.
    if (! message.startsWith (text::numBytesSoFar))
        return false;

    count = message.substring ((int) std::strlen (text::numBytesSoFar)).getLargeIntValue();
    return true;
}
} // namespace dizoda::pipe
