/*
 * Covers the steps between raw bytes and files: cutting a SysEx file into pieces to send, naming
 * received data, and repairing an audio image whose dump broke off. The splitter and naming tests
 * are tables of inputs with expected results, while the repair test feeds a real receiver part of
 * a dump first. Splitter and file counter both carry state from call to call, which is why the
 * results depend on the order of calls.
 */
#include "TransferFixture.h"
#include "core/AudioFile.h"
#include "core/SampleDump.h"
#include "engine/ReceivedData.h"
#include "engine/SysExSplitter.h"

using namespace dizoda::transfer;
using namespace dizoda::transfer::test;

namespace
{
// Needs a length of at least 2: with 1 the F7 would overwrite the F0, and an empty vector has no
// front.
Bytes message (size_t length, uint8_t fill = 0x01)
{
    Bytes m (length, fill);
    m.front() = 0xf0;
    m.back() = 0xf7;
    return m;
}

Bytes join (std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (auto& p : parts)
        all.insert (all.end(), p.begin(), p.end());
    return all;
}

struct Piece
{
    size_t length;
    bool startsWithF0, endsWithF7;
};

// Drives the splitter as a sender would. Each call moves position on and sets start to where the
// piece begins; a length of 0 ends the loop. consumed is the final position, which shows how much
// of the file was passed over.
std::vector<Piece> split (const Bytes& file, size_t& consumed)
{
    SysExSplitter splitter;
    std::vector<Piece> pieces;
    size_t position = 0, start = 0;
    while (const auto n = splitter.next (file.data(), file.size(), position, start))
        pieces.push_back ({ n, file[start] == 0xf0, file[start + n - 1] == 0xf7 });
    consumed = position;
    return pieces;
}
} // namespace

TEST (SysExSplitter, CutsFilesIntoTheirPieces)
{
    struct Case
    {
        const char* name;
        Bytes file;
        std::vector<size_t> lengths;
        size_t consumed;
    };

    // A piece holds at most 4096 bytes, so 4097 leaves a last piece with nothing but the F7. Stray
    // bytes count as consumed but yield no piece. An unterminated tail is left at its F0, so
    // consumed stays at 10; a long one still gives its first full piece, 10 + 4096 = 4106, and the
    // rest stays behind.
    const Case cases[] = {
        { "two messages", join ({ message (10), message (12) }), { 10, 12 }, 22 },
        { "stray byte between", join ({ message (10), { 0x00 }, message (12) }), { 10, 12 }, 23 },
        { "5000-byte message", message (5000), { 4096, 904 }, 5000 },
        { "4097-byte message", message (4097), { 4096, 1 }, 4097 },
        { "exactly 4096", message (4096), { 4096 }, 4096 },
        { "unterminated tail", join ({ message (10), { 0xf0, 0x01, 0x02 } }), { 10 }, 10 },
        { "long unterminated tail", join ({ message (10), { 0xf0 }, Bytes (5000, 0x05) }), { 10, 4096 }, 4106 },
        { "noise after the last message", join ({ message (10), Bytes (5000, 0x05) }), { 10 }, 5010 },
        { "nothing but noise", Bytes (50, 0x33), {}, 50 },
    };

    for (const auto& c : cases)
    {
        size_t consumed = 0;
        const auto pieces = split (c.file, consumed);
        std::vector<size_t> lengths;
        for (auto& p : pieces)
            lengths.push_back (p.length);
        EXPECT_EQ (lengths, c.lengths) << c.name;
        EXPECT_EQ (consumed, c.consumed) << c.name;
    }

    // The piece after a 4096-byte one goes on right behind it, without looking for an F0.
    size_t consumed = 0;
    auto file = message (5000);
    // Marks the first byte of the second piece with a value that is neither F0 nor F7.
    file[4096] = 0x44;
    const auto pieces = split (file, consumed);
    ASSERT_EQ (pieces.size(), 2u);
    EXPECT_TRUE (pieces[0].startsWithF0);
    EXPECT_FALSE (pieces[0].endsWithF7);
    EXPECT_FALSE (pieces[1].startsWithF0);
    EXPECT_TRUE (pieces[1].endsWithF7);
}

TEST (ReceivedNames, FollowTheFormatAndTheCounter)
{
    // Packs four characters with the first in the highest byte: "ABCD" becomes 0x41424344.
    const auto name = [] (const char c[4])
    { return (uint32_t) c[0] << 24 | (uint32_t) c[1] << 16 | (uint32_t) c[2] << 8 | (uint32_t) (uint8_t) c[3]; };

    struct Case
    {
        bool dump;
        uint32_t sampleName;
        int format;
        juce::String expected;
    };

    const Case cases[] = {
        { false, 0, 2, "Received data 1.syx" },
        { true, 0, 2, "Received data 1.wav" },
        { true, 0, 3, "Received data 1.aiff" },
        { true, 0, 4, "Received data 1.syx" },
        { true, name ("KI[K"), 3, juce::CharPointer_UTF8 ("KI\xc3\x85K.aiff") },
        { true, name ("\\]AB"), 1, juce::CharPointer_UTF8 ("\xc3\x84\xc3\x96"
                                                           "AB.syx") },
        { true, name ("MY G"), 2, "MY G.wav" },
        // Names are file names: no folders, no parent folder, no control characters.
        { true, name ("../x"), 2, "_._x.wav" },
        { true, name ("a/b\x01"), 2, "a_b_.wav" },
        { true, name (".. ."), 1, "_. ..syx" },
    };

    for (const auto& c : cases)
    {
        // A fresh counter for each case keeps the number at 1, whatever the cases before it used
        // up.
        int counter = 1;
        EXPECT_EQ (makeReceivedFileName (c.dump, c.sampleName, c.format, counter), c.expected) << c.expected;
    }

    // Only a name made from the counter uses a number up: 7 goes to the first file, "ABCD" takes
    // none, 8 goes to the third, and 9 is left.
    int counter = 7;
    EXPECT_EQ (makeReceivedFileName (false, 0, 1, counter), "Received data 7.syx");
    EXPECT_EQ (makeReceivedFileName (true, name ("ABCD"), 1, counter), "ABCD.syx");
    EXPECT_EQ (makeReceivedFileName (true, 0, 2, counter), "Received data 8.wav");
    EXPECT_EQ (counter, 9);
}

TEST (ReceivedNames, SanitisedNamesNeverLeaveTheFolder)
{
    // The empty string is included because a file still needs a name: the result must not be empty
    // even when nothing usable comes in.
    for (const auto* raw : { "..", ".", "/", "a/../b", "\x7f\x1f", "" })
    {
        const auto clean = sanitiseReceivedFileName (raw);
        EXPECT_FALSE (clean.containsChar ('/')) << raw;
        EXPECT_FALSE (clean.startsWithChar ('.')) << raw;
        EXPECT_TRUE (clean.isNotEmpty()) << raw;
        for (auto ch : clean)
            EXPECT_GE ((int) ch, 0x20) << raw;
    }
}

TEST (TruncatedAudio, HeadersAreShrunkToTheSamplesReallyThere)
{
    SdsDump dump;
    dump.samples = ramp (400);
    dump.loopStart = 100;
    // The loop ends at 390, well past the 120 frames that will arrive, so the repair has to pull
    // the loop in as well as the length.
    dump.loopEnd = 390;
    dump.loopType = 0;

    for (const auto output : { zq::SdsOutput::wav, zq::SdsOutput::aiff })
    {
        zq::SdsReceiver receiver;
        Bytes image;
        // The header message is 21 bytes: 7 up to the bit depth, four 3-byte numbers, the loop
        // type and the F7.
        ASSERT_EQ (receiver.receive (dump.header().data(), 21, output, image), zq::sdsHeaderTaken);
        // Each packet carries 120 data bytes, 40 words of 3 bytes, so three packets make 120
        // frames.
        for (int p = 0; p < 3; ++p) // 120 of 400 frames, then the cable is pulled
        {
            const auto packet = dump.packet (p);
            ASSERT_EQ (receiver.receive (packet.data(), packet.size(), output, image), zq::sdsPacketTaken);
        }
        image.push_back (0x00); // half a frame

        repairTruncatedAudioImage (image);

        zq::AudioDescription description;
        ASSERT_TRUE (zq::audio_parse (image.data(), image.size(), description));
        EXPECT_EQ (description.length, 120u);
        EXPECT_LE (description.loopEnd, 120u);

        // A complete image stays as it was.
        const auto before = image;
        // Running the repair on its own result must change nothing, so it can be applied without
        // knowing whether an image was cut short.
        repairTruncatedAudioImage (image);
        EXPECT_EQ (image, before);
    }
}
