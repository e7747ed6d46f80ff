/*
 * Checks the pipe's wire format at byte level, without a running pipe. A payload is wrapped by
 * encodeFrame in a magic number and a length, cut into pieces, fed to a FrameReader and taken
 * apart again with splitPayload. Texts from the payload then go on to parseCommand or
 * parseNumBytesSoFar. The reader keeps its place in the stream between calls to feed, so the tests
 * vary the piece size and follow damaged frames with a good one to see that it finds its way back.
 */
#include "PipeProtocol.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

using namespace dizoda::pipe;

namespace
{
std::vector<std::uint8_t> bytesOf (const juce::MemoryBlock& block)
{
    auto* p = static_cast<const std::uint8_t*> (block.getData());
    return { p, p + block.getSize() };
}

// Plays the part of the pipe: cuts the stream into pieces and collects what the reader delivers,
// moving each block out of the callback. The last piece may be shorter, so 13 bytes at 5 go in as
// 5, 5 and 3. pieceSize must not be 0, or the loop never advances.
std::vector<juce::MemoryBlock> readAll (FrameReader& reader, const std::vector<std::uint8_t>& stream, size_t pieceSize)
{
    std::vector<juce::MemoryBlock> out;

    for (size_t i = 0; i < stream.size(); i += pieceSize)
        reader.feed (stream.data() + i, std::min (pieceSize, stream.size() - i), [&] (juce::MemoryBlock&& m)
                     { out.push_back (std::move (m)); });

    return out;
}

// Builds the eight header bytes by hand, since the tests need magic numbers and lengths that
// encodeFrame would not write. The lowest byte goes first: 0x12345678 becomes 78 56 34 12.
std::vector<std::uint8_t> header (std::uint32_t magic, std::uint32_t length)
{
    std::vector<std::uint8_t> h;

    for (auto v : { magic, length })
        for (int i = 0; i < 4; ++i)
            h.push_back ((std::uint8_t) (v >> (8 * i)));

    return h;
}

void append (std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& what)
{
    to.insert (to.end(), what.begin(), what.end());
}
} // namespace

TEST (PipeProtocol, GoldenFrameBytes)
{
    // Literal bytes pin the format: a change made to writer and reader alike would still pass a
    // round trip, but not this. The length counts the kind byte too, so "quit" gives 5.
    EXPECT_EQ (bytesOf (encodeFrame (makeTextPayload ("quit"))),
               (std::vector<std::uint8_t> { 0x2c, 0x9e, 0xb4, 0xf2, 5, 0, 0, 0, 0, 'q', 'u', 'i', 't' }));

    const std::uint8_t noteOn[] = { 0x90, 0x3c, 0x64 };
    EXPECT_EQ (bytesOf (encodeFrame (makeMidiPayload (noteOn, 3))),
               (std::vector<std::uint8_t> { 0x2c, 0x9e, 0xb4, 0xf2, 4, 0, 0, 0, 1, 0x90, 0x3c, 0x64 }));

    // The keep-alive carries no kind byte: its text as given, first byte 'D'.
    const auto keepAlive = bytesOf (makeKeepAlivePayload());
    EXPECT_EQ (std::string (keepAlive.begin(), keepAlive.end()), "DizodaMidiPortHandlerApplication : activeSense");

    // The rescan notice is the binary value tree: its type, a terminator, no properties, no children.
    const auto rescan = bytesOf (makeRescanNoticePayload());
    const std::vector<std::uint8_t> expected { 'r', 'e', 's', 'c', 'a', 'n', 'M', 'i', 'd', 'i', 'P', 'o', 'r', 't', 's', 0,
                                               0, 0 }; // compressed ints: 0 properties, 0 children
    EXPECT_EQ (rescan, expected);
    EXPECT_TRUE (juce::ValueTree::readFromData (rescan.data(), rescan.size()).hasType ("rescanMidiPorts"));

    // A length field above 255 is little-endian.
    std::vector<std::uint8_t> big (300, 0xf0);
    const auto frame = bytesOf (encodeFrame (makeMidiPayload (big.data(), big.size())));
    // 300 bytes and the kind byte make 301, which is 0x12d: 0x2d first, then 1.
    EXPECT_EQ (std::vector<std::uint8_t> (frame.begin() + 4, frame.begin() + 8), (std::vector<std::uint8_t> { 0x2d, 1, 0, 0 }));
}

TEST (PipeProtocol, TextPayloadsAreUtf8WithoutTerminator)
{
    const auto payload = makeTextPayload (juce::CharPointer_UTF8 ("openMidiOut::Caf\xc3\xa9"));
    const auto split = splitPayload (payload);
    EXPECT_EQ (split.kind, textKind);
    // Counts bytes, not characters: 13 for "openMidiOut::", 3 for "Caf" and 2 for the accented
    // letter.
    EXPECT_EQ (split.body.getSize(), 18u);
    EXPECT_EQ (split.getText(), juce::String (juce::CharPointer_UTF8 ("openMidiOut::Caf\xc3\xa9")));
    // An empty payload has no kind byte to read, so its kind is -1, which no real kind byte can
    // give.
    EXPECT_EQ (splitPayload ({}).kind, -1);
}

TEST (PipeProtocol, TextThatIsNotValidUtf8IsNoCommandAndNoProgress)
{
    // Each of these once reached juce::String and corrupted memory in the command or progress parser.
    const std::string hostile[] = {
        std::string ("openMidiIn::\xc0\xaf\xc0\xaf::1"),          // overlong, in the port name
        std::string ("openMidiOut::\xe0\x80\xaf" "Port"),        // overlong three-byte form
        std::string ("numBytesSoFar::\xf0\x80\x80\x80" "12"),   // overlong four-byte form
        std::string ("openMidiIn::Port::1\xf0"),                 // lead byte at the end of the payload
        std::string ("\xff" "quit"),                             // invalid at the start
        std::string ("openMidiOut::") + std::string (70000, 'p'), // longer than any pipe text
    };
    for (const auto& text : hostile)
    {
        juce::MemoryBlock block;
        // The text kind byte, written directly so that the raw bytes reach splitPayload unchanged.
        // The explicit size is needed because "\0" read as a C string would be empty.
        block.append ("\0", 1);
        block.append (text.data(), text.size());
        const auto split = splitPayload (block);
        EXPECT_EQ (split.getText(), "") << text.substr (0, 40);
        EXPECT_EQ (parseCommand (split.getText()).type, Command::Type::none);
        juce::int64 count = -1;
        EXPECT_FALSE (parseNumBytesSoFar (split.getText(), count));
    }
}

TEST (PipeProtocol, CommandParseTable)
{
    using T = Command::Type;
    struct Case
    {
        const char* text;
        T type;
        const char* name;
        int slot;
    };

    // For an input the slot is what follows the last "::", so a port name may itself contain "::".
    // A missing or empty slot gives 0, and 3 is passed on as it is, so range checking is left to
    // the caller. An output has no slot and keeps the whole rest as its name. Command words must
    // match exactly, including case and trailing spaces.
    const Case cases[] = {
        { "openMidiIn::A::B::2", T::openMidiIn, "A::B", 2 },
        { "openMidiIn::X", T::openMidiIn, "X", 0 },
        { "openMidiIn::None::2", T::openMidiIn, "None", 2 },
        { "openMidiIn::Dizoda::1", T::openMidiIn, "Dizoda", 1 },
        { "openMidiIn::Dizoda::3", T::openMidiIn, "Dizoda", 3 },
        { "openMidiIn::Dizoda::", T::openMidiIn, "Dizoda", 0 },
        { "openMidiOut::Dizoda", T::openMidiOut, "Dizoda", 0 },
        { "openMidiOut::A::B", T::openMidiOut, "A::B", 0 },
        { "openMidiOut::", T::openMidiOut, "", 0 },
        { "quit", T::quit, "", 0 },
        { "quit ", T::none, "", 0 },
        { "Quit", T::none, "", 0 },
        { "init", T::none, "", 0 },
        { "Init", T::none, "", 0 },
        { "openmidiout::Dizoda", T::none, "", 0 },
        { "", T::none, "", 0 },
    };

    for (const auto& c : cases)
    {
        const auto command = parseCommand (c.text);
        EXPECT_EQ (command.type, c.type) << c.text;
        EXPECT_EQ (command.portName, juce::String (c.name)) << c.text;
        EXPECT_EQ (command.slot, c.slot) << c.text;
    }

    EXPECT_EQ (makeOpenMidiInCommand ("A::B", 2), "openMidiIn::A::B::2");
    EXPECT_EQ (makeOpenMidiOutCommand ("Dizoda"), "openMidiOut::Dizoda");

    juce::int64 count = -1;
    EXPECT_TRUE (parseNumBytesSoFar ("numBytesSoFar::1234", count));
    EXPECT_EQ (count, 1234);
    EXPECT_FALSE (parseNumBytesSoFar ("openMidiIn-FAIL", count));
}

TEST (PipeProtocol, ReaderDeliversFramesWhateverThePieceSize)
{
    std::vector<std::uint8_t> stream;
    append (stream, bytesOf (encodeFrame (makeTextPayload ("openMidiIn-OK"))));
    // With its kind byte this message fills maxPayloadSize exactly, so it tests the upper limit
    // from the accepted side.
    std::vector<std::uint8_t> dump (largestMidiMessageSize, 0x11);
    dump.front() = 0xf0;
    dump.back() = 0xf7;
    append (stream, bytesOf (encodeFrame (makeMidiPayload (dump.data(), dump.size()))));
    append (stream, bytesOf (encodeFrame (makeKeepAlivePayload())));

    // Pieces of 1 and 7 split the eight-byte header itself; the last size hands over three frames
    // in a single feed.
    for (size_t piece : { (size_t) 1, (size_t) 7, (size_t) 4096, stream.size() })
    {
        FrameReader reader;
        const auto messages = readAll (reader, stream, piece);
        ASSERT_EQ (messages.size(), 3u) << piece;
        EXPECT_EQ (splitPayload (messages[0]).getText(), "openMidiIn-OK");
        EXPECT_EQ (messages[1].getSize(), maxPayloadSize);
        EXPECT_EQ (bytesOf (splitPayload (messages[1]).body), dump);
        EXPECT_EQ (bytesOf (messages[2]), bytesOf (makeKeepAlivePayload()));
        EXPECT_EQ (reader.getNumDropped(), 0);
    }
}

TEST (PipeProtocol, ReaderRobustnessTable)
{
    const auto good = bytesOf (encodeFrame (makeTextPayload ("quit")));

    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> before;
        size_t expectedMessages; // including the good frame that follows
        int expectedDropped;
    };

    std::vector<Case> cases;
    cases.push_back ({ "zero length", header (frameMagic, 0), 1, 0 });

    // No body follows, although the length says 4. A reader that believed it would swallow the
    // first four bytes of the good frame and lose "quit".
    auto badMagic = header (0x12345678, 4);
    cases.push_back ({ "bad magic", badMagic, 1, 1 });

    // One byte over the limit, with the body really present: the reader has to count it away to
    // find the next header, and the whole frame counts as one drop.
    auto oversized = header (frameMagic, (std::uint32_t) maxPayloadSize + 1);
    oversized.resize (oversized.size() + maxPayloadSize + 1, 0x55);
    cases.push_back ({ "oversized, skipped whole", oversized, 1, 1 });

    // A lone kind byte is a complete payload to the reader, so it is delivered; only a length of 0
    // yields no message.
    auto emptyMidi = header (frameMagic, 1);
    emptyMidi.push_back (midiKind);
    cases.push_back ({ "empty kind 1", emptyMidi, 2, 0 });

    for (const auto& c : cases)
    {
        auto stream = c.before;
        append (stream, good);
        FrameReader reader;
        const auto messages = readAll (reader, stream, 3);
        // Must be an ASSERT, as back() on an empty vector is undefined.
        ASSERT_EQ (messages.size(), c.expectedMessages) << c.what;
        EXPECT_EQ (splitPayload (messages.back()).getText(), "quit") << c.what;
        EXPECT_EQ (reader.getNumDropped(), c.expectedDropped) << c.what;
    }

    // A 2 GiB length never allocates: the reader only counts the bytes away.
    {
        FrameReader reader;
        auto huge = header (frameMagic, 0x80000000u);
        huge.resize (huge.size() + 1000, 0);
        EXPECT_TRUE (readAll (reader, huge, 100).empty());
        // Only 1000 bytes of the body ever arrive, so the drop is counted without waiting for its
        // end.
        EXPECT_EQ (reader.getNumDropped(), 1);
    }

    // A truncated frame delivers nothing; the next peer starts afresh after reset().
    {
        FrameReader reader;
        std::vector<std::uint8_t> truncated (good.begin(), good.end() - 2);
        EXPECT_TRUE (readAll (reader, truncated, 5).empty());
        // The cut frame holds 3 of its 5 payload bytes. Without reset() the next frame's first two
        // bytes would complete it, and the rest would no longer start with the magic number.
        reader.reset();
        EXPECT_EQ (readAll (reader, good, 5).size(), 1u);
    }
}
