/*
 * Checks that SysexReader turns presets, sequences and globals into sysex messages and back, by
 * comparing its results with words and bytes worked out here by hand or by the small coder below.
 * Most tests follow one path: set fields, pack them into 16-bit words, encode the words as a
 * message, decode that in a second reader and compare fields, steps and words. Older formats are
 * imitated by rewriting the version in packed words before decoding. Malformed input, failed file
 * writes and concurrent copies are tested for what must stay unchanged. Each test builds its own
 * readers and files, so none relies on another having run.
 */
#include "SysexReader.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <set>
#include <sys/resource.h>
#include <thread>

namespace
{
using Words = std::vector<juce::uint16>;

// Both headers are 23 bytes long and differ at index 3 and index 5. Index 4 is the byte the
// sequence decoder takes as the format version: a test below puts 5 there to get the old step
// layout.
const juce::uint8 presetHeader[] = { 0xF0, 0x04, 0x0C, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01 };
const juce::uint8 sequenceHeader[] = { 0xF0, 0x04, 0x0C, 0x08, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01 };

/** A message as the instrument codes it: header, each word as 0x40|hi4, mid6, lo6, then F7. */
juce::MemoryBlock codeMessage (const juce::uint8* header, const Words& words)
{
    // The pointer carries no length, so the header passed in must have at least 23 bytes. The full
    // size is 23 + 3 per word + 1: 756 bytes for the 244 words of a preset, 414 for the 130 of a
    // sequence, 828 for the 268 of the globals.
    juce::MemoryBlock m (header, 23);

    for (auto w : words)
    {
        // 0xABCD becomes 0x4A, 0x2F, 0x0D: the top four bits with the marker 0x40, then two groups
        // of six bits. All three stay below 0x80, as data bytes inside a sysex message must.
        const juce::uint8 b[] = { (juce::uint8) (0x40 | (w >> 12)), (juce::uint8) ((w >> 6) & 0x3F), (juce::uint8) (w & 0x3F) };
        m.append (b, 3);
    }

    const juce::uint8 end = 0xF7;
    m.append (&end, 1);
    return m;
}

// The inverse of codeMessage, kept apart from the reader's own decoder so that a mistake there
// cannot hide itself. It checks nothing: the header is skipped and the marker bit is masked off.
Words wordsOfMessage (const juce::MemoryBlock& m)
{
    Words words;
    const auto* d = static_cast<const juce::uint8*> (m.getData());

    // The strict comparison with i + 3 leaves out the closing F7. In a message of 756 bytes the
    // last group starts at 752 and ends at 754, and byte 755 is not read. A block with no complete
    // group after the header gives no words.
    for (size_t i = 23; i + 3 < m.getSize(); i += 3)
        words.push_back ((juce::uint16) (((d[i] & 0x0F) << 12) | (d[i + 1] << 6) | d[i + 2]));

    return words;
}

// The sum wraps at 65536, which is what the preset checksum relies on: the last of the 244 words
// is chosen so that the sum of all of them is 0.
juce::uint16 sumOf (const juce::uint16* words, int n)
{
    juce::uint16 s = 0;

    for (int i = 0; i < n; ++i)
        s = (juce::uint16) (s + words[i]);

    return s;
}

juce::uint8 byteAt (const juce::MemoryBlock& m, size_t i) { return static_cast<const juce::uint8*> (m.getData())[i]; }

// These three copy the reader's fixed arrays into vectors, so that gtest can compare them as a
// whole and print them when they differ.
Words fieldsOf (const SysexReader& r) { return Words (std::begin (r.preset.fields), std::end (r.preset.fields)); }
Words packedOf (const SysexReader& r) { return Words (std::begin (r.packed.words), std::end (r.packed.words)); }
Words globalsOf (const SysexReader& r) { return Words (std::begin (r.globals), std::end (r.globals)); }

/** Everything a decoder may change, to show that a refused message changed nothing. */
struct Snapshot
{
    // The last error is left out on purpose of the comparison: a refused message has to set it
    // while everything held here stays the same.
    explicit Snapshot (const SysexReader& r)
        : fields (fieldsOf (r)), packed (packedOf (r)), globals (globalsOf (r)), arpeg (r.arpeg), data (r.sysexData) {}

    bool operator== (const Snapshot& o) const
    {
        return fields == o.fields && packed == o.packed && globals == o.globals && arpeg == o.arpeg && data == o.data;
    }

    Words fields, packed, globals;
    SysexReader::CArpeg arpeg;
    juce::MemoryBlock data;
};

/** A reader holding a preset with every field, the name and the sequence filled with random values that their
        places in the message can hold.
    */
SysexReader makeRandomPreset (juce::Random& random, const Words& fieldMasks)
{
    SysexReader r;

    // Masking keeps each value within what its place can store. Without it, packing would cut or
    // clamp values and the round trip could not return the fields it started with.
    for (int f = 0; f < SysexReader::numPresetFields; ++f)
        r.preset[f] = (juce::uint16) (random.nextInt (65536) & fieldMasks[(size_t) f]);

    // Field 12 has mask 0, so the loop leaves it at 0. Packing writes the version 8 there, and the
    // fields noted before packing must already agree with that.
    r.preset[12] = 8;

    if (r.preset[75] == 5) // pattern 5 is stored as 4
        r.preset[75] = 6;

    for (auto& s : r.arpeg.steps)
    {
        // Notes run from 0 to 126 because a stored 127 is read back as 0, as the step layout cases
        // below show.
        s.note = (juce::uint16) random.nextInt (127);
        s.note2 = (juce::uint16) random.nextInt (127);
        // Velocity travels in six bits as half its value, so only even numbers from 0 to 126
        // survive: 100 is stored as 50 and read as 100, while an odd value could not come back.
        s.vel = (juce::uint16) (2 * random.nextInt (64));
        s.mod = (juce::uint16) random.nextInt (256);
        s.rest = (juce::uint8) random.nextInt (2);
        s.tie = (juce::uint8) random.nextInt (2);
        s.ratchet = (juce::uint8) random.nextInt (2);
        s.skip = (juce::uint8) random.nextInt (2);
    }

    r.arpeg.firstStep = (juce::uint16) random.nextInt (64);
    r.arpeg.lastStep = (juce::uint16) random.nextInt (64);
    // Unpacking moves a current step that lies outside the range to the last step, so the source
    // is put there too.
    r.arpeg.currentStep = r.arpeg.lastStep;
    return r;
}

/** What each field can hold, found by packing and unpacking all ones on its own. */
Words findFieldMasks()
{
    Words masks ((size_t) SysexReader::numPresetFields, 0);
    SysexReader r;

    for (int f = 0; f < SysexReader::numPresetFields; ++f)
    {
        // Packing overwrites field 12 with the version whatever it held, so a probe would measure
        // nothing. Its mask stays 0.
        if (f == 12)
            continue;

        // Clearing first makes the probed field the only one set, so bits of the previous round
        // cannot show up in this mask. A one-bit field returns 1, a byte-wide field that clamps
        // returns 255 and a full word returns 0xFFFF, so the result serves as a mask in each case.
        r.clearAllPresetParameters();
        r.preset[f] = 0xFFFF;
        r.PackPreset (&r.preset, &r.packed);
        r.UnpackPreset (&r.packed, &r.preset);
        masks[(size_t) f] = r.preset[f];
    }

    // Field 75 is set by hand because packing changes one of its values, 5 into 4, so it is not a
    // plain bit field. The mask lets through 0 to 7, and makeRandomPreset then replaces the 5.
    masks[75] = 7;
    return masks;
}

/** StructureID column of the embedded parameter table. */
std::vector<int> structureIdsOfParameterTable()
{
    // Rows whose cell in that column is empty are left out. If the heading were not found, the
    // index would be -1, each cell would read as empty and the result would be an empty list,
    // which the test using it refuses first.
    juce::StringArray lines;
    lines.addTokens (juce::String::fromUTF8 (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize), "\n", {});
    lines.removeEmptyStrings();

    juce::StringArray header;
    header.addTokens (lines[0], ";", {});
    // No quote characters are given to addTokens, so the quotes stay part of each heading and have
    // to be part of the text searched for.
    const int column = header.indexOf ("\"StructureID\"");
    std::vector<int> ids;

    for (int i = 1; i < lines.size(); ++i)
    {
        juce::StringArray cells;
        cells.addTokens (lines[i], ";", {});

        if (cells[column].isNotEmpty())
            ids.push_back (cells[column].getIntValue());
    }

    return ids;
}

/** A preset message whose packed words come from `setUp` applied to a packed reader, stored as `version`. */
SysexReader decodeAsVersion (int version, const std::function<void (SysexReader&)>& setUp)
{
    // The fields are packed in the current layout first, and only the version is changed
    // afterwards. What setUp stores is therefore taken by the decoder as an old preset's raw
    // value, and the fields returned are those after conversion.
    SysexReader source;
    setUp (source);
    source.fillMemoryFromPreset();
    // Only the low byte of word 25 is the version; the high byte is kept. This must come after
    // fillMemoryFromPreset, which always packs version 8.
    source.packed[25] = (juce::uint16) ((source.packed[25] & 0xFF00) | version);
    // Changing word 25 breaks the zero sum, so the checksum has to be computed again before
    // encoding. The message is then built from the packed words as they are, since packing the
    // fields again would put version 8 back.
    SysexReader::ComputePresetChecksum (&source.packed, 244);
    source.fillMemoryFromPackedPreset();

    SysexReader decoded;
    // EXPECT is used because gtest's ASSERT macros need a function returning void. On a refusal
    // the test goes on with a reader that decoded nothing, and its own comparisons then fail as
    // well.
    EXPECT_TRUE (decoded.fillPresetFromMemory (source.sysexData)) << decoded.getLastError();
    return decoded;
}

/** A folder of its own for one test, removed with everything in it. */
struct TempFolder
{
    // The path is set by the member's initialiser before this body runs. The destructor also runs
    // when an ASSERT leaves a test early, so a failing test leaves no folder behind.
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    const juce::File& getFile() const { return folder; }

    // Test processes run side by side: the name must be unique to this process, not only unused right now.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("sysexreader_test_" + juce::String (juce::Time::getHighResolutionTicks()) + "_"
                                           + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
};
} // namespace

//==============================================================================
TEST (SysexReaderWordCoding, EncodesAndDecodesEachWord)
{
    struct Case
    {
        int word;
        juce::uint8 bytes[3];
    };

    const Case cases[] = {
        { 0xABCD, { 0x4A, 0x2F, 0x0D } },
        { 0x0000, { 0x40, 0x00, 0x00 } },
        { 0xFFFF, { 0x4F, 0x3F, 0x3F } },
        { 0x1234, { 0x41, 0x08, 0x34 } },
    };

    SysexReader reader;

    for (const auto& c : cases)
    {
        char out[3];
        SysexReader::sx_encode (c.word, out);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ ((juce::uint8) out[i], c.bytes[i]) << std::hex << c.word << " byte " << i;

        // A second argument other than 0 starts a new group of three; 0 feeds one byte. The value
        // is both input and output: it brings in a byte and, when the third one makes the call
        // return true, holds the whole word.
        unsigned short value = 0;
        reader.sx_decode (&value, 1);

        for (int i = 0; i < 3; ++i)
        {
            value = c.bytes[i];
            EXPECT_EQ (reader.sx_decode (&value, 0), i == 2);
        }

        EXPECT_EQ (value, c.word);
    }

    // The marker bit of the first byte is not part of the word.
    unsigned short value = 0x0A;
    // Restarting does not need a value, so null is passed. Here the first byte is 0x0A in place of
    // 0x4A, and the word still comes out as 0xABCD.
    reader.sx_decode (nullptr, 1);
    reader.sx_decode (&value, 0);
    value = 0x2F;
    reader.sx_decode (&value, 0);
    value = 0x0D;
    ASSERT_TRUE (reader.sx_decode (&value, 0));
    EXPECT_EQ (value, 0xABCD);
}

// The decoder keeps its place in a group inside the reader, so bytes may arrive in separate calls.
// That same state would shift each word of a following message by one byte if decoding a message
// did not restart it.
TEST (SysexReaderWordCoding, DecoderKeepsItsGroupAcrossCallsAndEveryMessageRestartsIt)
{
    SysexReader reader;
    unsigned short value = 0x4A;
    EXPECT_FALSE (reader.sx_decode (&value, 0));
    value = 0x2F;
    EXPECT_FALSE (reader.sx_decode (&value, 0));
    value = 0x0D;
    EXPECT_TRUE (reader.sx_decode (&value, 0));
    EXPECT_EQ (value, 0xABCD);

    // Leave the decoder in the middle of a group: the next message still decodes from its own first byte.
    value = 0x41;
    reader.sx_decode (&value, 0);

    Words words (244, 0);
    words[0] = 0x4142;
    // The message is built by hand, so it needs its own checksum: with 0x4142 as the only other
    // word that is not 0, the last word becomes 0xBEBE and the sum wraps to 0.
    words[243] = (juce::uint16) (0 - sumOf (words.data(), 243));
    ASSERT_TRUE (reader.fillPresetFromMemory (codeMessage (presetHeader, words))) << reader.getLastError();
    EXPECT_EQ (reader.packed[0], 0x4142);
    EXPECT_EQ (reader.getPresetName().substring (0, 2), "AB");
}

TEST (SysexReaderWordCoding, PackHelpers)
{
    // Each argument is cut to its share of the word, low 8 bits for two and low 4 bits for four,
    // so that 0x1AB counts as 0xAB and surplus bits cannot spill into a neighbour.
    EXPECT_EQ (SysexReader::PackTwo (0x1AB, 0x2CD), 0xABCD);
    EXPECT_EQ (SysexReader::PackFour (0xA, 0x1B, 0x2C, 0x3D), 0xABCD);
    EXPECT_EQ (SysexReader::PackFour (0x1A, 0, 0, 0), 0xA000);
}

//==============================================================================
TEST (SysexReaderPreset, NewReaderBuildsTheCurrentFormatAndReadsItBack)
{
    SysexReader reader;
    EXPECT_EQ (reader.getPresetName(), "");
    EXPECT_EQ (reader.getPresetCategory(), 0);
    // A new reader already holds a message of full size before anything is packed, unlike one
    // whose file could not be loaded, which holds none.
    EXPECT_EQ (reader.sysexData.getSize(), 756u);
    EXPECT_FALSE (reader.getFile().exists());

    reader.fillMemoryFromPreset();
    const auto& m = reader.sysexData;
    ASSERT_EQ (m.getSize(), 756u);
    EXPECT_EQ (memcmp (m.getData(), presetHeader, 23), 0);
    EXPECT_EQ (byteAt (m, 755), 0xF7);

    const auto words = wordsOfMessage (m);
    ASSERT_EQ (words.size(), 244u);
    EXPECT_EQ (words[25], 8);
    EXPECT_EQ (sumOf (words.data(), 244), 0);
    EXPECT_EQ (words[156], 0x0FC0); // first step 0, last step 63

    SysexReader other;
    // A value that differs from the default shows that decoding replaces the field, and that the
    // readers do not match merely because both are new.
    other.preset[100] = 1234;
    ASSERT_TRUE (other.fillPresetFromMemory (m));
    EXPECT_EQ (fieldsOf (other), fieldsOf (reader));
    EXPECT_EQ (other.arpeg, reader.arpeg);
}

TEST (SysexReaderPreset, RandomPresetsSurvivePackEncodeDecodeUnpack)
{
    const auto masks = findFieldMasks();
    // The fixed seed gives the same 50 presets in each run, so a failing round can be repeated.
    juce::Random random (20260117);

    for (int round = 0; round < 50; ++round)
    {
        auto source = makeRandomPreset (random, masks);
        const auto expectedFields = fieldsOf (source);
        const auto expectedSequence = source.arpeg;

        source.fillMemoryFromPreset();
        // Packing may write to the fields, as it does for the version and for pattern 5. Values
        // that fit must come through untouched, with no field reported as clamped.
        EXPECT_EQ (fieldsOf (source), expectedFields);
        EXPECT_EQ (sumOf (source.packed.words, 244), 0);
        EXPECT_TRUE (source.getFieldsClampedByLastPack().isEmpty());

        SysexReader decoded;
        ASSERT_TRUE (decoded.fillPresetFromMemory (source.sysexData)) << decoded.getLastError();
        EXPECT_EQ (fieldsOf (decoded), expectedFields) << "round " << round;
        EXPECT_EQ (decoded.arpeg, expectedSequence) << "round " << round;
        EXPECT_EQ (packedOf (decoded), packedOf (source));

        // Encoding the decoded preset again must give the same bytes. This also catches bits that
        // are lost in the words without showing in any field.
        decoded.fillMemoryFromPreset();
        EXPECT_EQ (decoded.sysexData, source.sysexData);
    }
}

TEST (SysexReaderPreset, FieldWidthsFollowTheWordMap)
{
    // The masks are measured by packing, so this table pins the width of sample fields. A field
    // that became narrower would otherwise go unnoticed in the random round trip, which uses only
    // values that fit the measured masks.
    const auto masks = findFieldMasks();

    struct Case
    {
        int field;
        juce::uint16 mask;
    };

    const Case cases[] = {
        { 0, 0xFFFF }, // name bytes travel whole
        { 13, 0xFF }, // category
        { 14, 1 }, // p_A_EG_Attk_Exp
        { 55, 3 }, // p_Glide_Osc
        { 74, 7 }, // p_KB_Octave
        { 84, 31 }, // p_Arp_Clk_Div
        { 96, 0xFF }, // p_Mod1_Pgm_Dest
        { 100, 0xFFFF }, // first continuous field
        { 172, 0xFFFF }, // last continuous field
        { 173, 0xFF }, // p_Seq_Mod_Dest
        { 178, 7 }, // p_Ratchet_Count
        { 182, 1 }, // Ext_Gate_Invert
        { 185, 15 }, // p_CVOut_1_Src
        { 187, 0xFF }, // p_CVOut_1_Scale
        { 204, 15 }, // p_GateOut_2_Level
    };

    for (const auto& c : cases)
        EXPECT_EQ (masks[(size_t) c.field], c.mask) << "field " << c.field;
}

TEST (SysexReaderPreset, EveryParameterFieldHasExactlyOnePlaceInTheWordMap)
{
    const auto ids = structureIdsOfParameterTable();
    ASSERT_FALSE (ids.empty());

    std::set<int> unique (ids.begin(), ids.end());
    EXPECT_EQ (unique.size(), ids.size()) << "a StructureID is used by two rows";

    // The table must name exactly the fields 14 to 204 without 66 and 67, which makes 189 numbers.
    // The loops below still probe those two, since they have places in the words as well.
    std::set<int> expected;
    for (int f = 14; f <= 204; ++f)
        if (f != 66 && f != 67)
            expected.insert (f);
    EXPECT_EQ (unique, expected);

    SysexReader baseline;
    baseline.clearAllPresetParameters();
    baseline.PackPreset (&baseline.preset, &baseline.packed);
    const auto basePacked = packedOf (baseline);

    for (int f = 14; f <= 204; ++f)
    {
        SysexReader probe;
        probe.clearAllPresetParameters();
        // The value 1 fits even the one-bit fields, so the same probe works for each field.
        probe.preset[f] = 1;
        probe.PackPreset (&probe.preset, &probe.packed);

        int changedWords = 0;
        // The loop stops before word 243, the checksum, which changes along with any other word
        // and would make the count 2.
        for (int w = 0; w < 243; ++w)
            changedWords += probe.packed[w] != basePacked[(size_t) w] ? 1 : 0;
        EXPECT_EQ (changedWords, 1) << "field " << f;

        probe.UnpackPreset (&probe.packed, &probe.preset);
        for (int g = 14; g <= 204; ++g)
            EXPECT_EQ (probe.preset[g], g == f ? 1 : 0) << "field " << f << " leaks into " << g;
    }
}

TEST (SysexReaderPreset, PackingRules)
{
    SysexReader reader;

    // The source is packed and then decoded elsewhere, so the expected value is what another
    // reader gets. For 33 in five bits that is 33 - 32 = 1.
    struct Case
    {
        int field;
        juce::uint16 value, storedAndKept;
    };

    const Case cases[] = {
        { 75, 5, 4 }, // p_Arp_Pattern 5 is stored and kept as 4
        { 75, 6, 6 },
        { 75, 7, 7 },
        { 84, 33, 1 }, // p_Arp_Clk_Div keeps its low 5 bits
        { 182, 5, 1 }, // Ext_Gate_Invert is one bit: set when not 0
    };

    for (const auto& c : cases)
    {
        reader.clearAllPresetParameters();
        reader.preset[c.field] = c.value;
        reader.fillMemoryFromPreset();

        SysexReader decoded;
        ASSERT_TRUE (decoded.fillPresetFromMemory (reader.sysexData));
        EXPECT_EQ (decoded.preset[c.field], c.storedAndKept) << "field " << c.field << " value " << c.value;

        if (c.field == 75)
        {
            // For the pattern, the change also reaches the reader that packed it: its own field
            // goes from 5 to 4, so the screen and the stored preset agree.
            EXPECT_EQ (reader.preset[75], c.storedAndKept);
        }
    }

    reader.clearAllPresetParameters();
    reader.preset[182] = 5;
    reader.fillMemoryFromPreset();
    EXPECT_EQ (reader.packed[242], 0x0100);

    // Packing always stores the current version, in the word and in the fields.
    reader.preset[12] = 3;
    reader.fillMemoryFromPreset();
    EXPECT_EQ (reader.preset[12], 8);
    EXPECT_EQ (reader.packed[25] & 0xFF, 8);
}

TEST (SysexReaderPreset, ByteWideFieldsClampInsteadOfWrapping)
{
    // The CV scale/offset and external-map parameters are declared 0..16383, but the preset keeps 8 bits for each.
    const int byteFields[] = { 187, 188, 191, 192, 195, 196, 199, 200, 179, 180, 181 };

    for (const int field : byteFields)
    {
        // 255 is the largest value that fits. Wrapping would turn 256 into 0 and 300 into 44, but
        // 16383 into 255, the same as clamping, so for that value only the list of clamped fields
        // tells the two apart.
        for (const juce::uint16 value : { (juce::uint16) 255, (juce::uint16) 256, (juce::uint16) 300, (juce::uint16) 16383 })
        {
            SysexReader reader;
            reader.preset[field] = value;
            reader.fillMemoryFromPreset();

            SysexReader decoded;
            ASSERT_TRUE (decoded.fillPresetFromMemory (reader.sysexData));
            EXPECT_EQ (decoded.preset[field], juce::jmin ((int) value, 255)) << "field " << field << " value " << value;

            // The list describes the last pack only. The other fields of this new reader fit their
            // places, so the list holds this field alone or nothing.
            const auto clamped = reader.getFieldsClampedByLastPack();
            if (value > 255)
            {
                EXPECT_TRUE (clamped.size() == 1 && clamped[0] == field) << "field " << field << " value " << value;
            }
            else
            {
                EXPECT_TRUE (clamped.isEmpty());
            }
        }
    }
}

TEST (SysexReaderPreset, CategoryAndNameRules)
{
    SysexReader reader;

    struct CategoryCase
    {
        int set, read;
    };

    // Categories 0 to 21 are kept and the higher ones tried here read as 0, so 21 and 22 mark the
    // edge.
    for (const auto& c : { CategoryCase { 0, 0 }, { 21, 21 }, { 22, 0 }, { 128, 0 }, { 300, 0 } })
    {
        reader.setPresetCategory (c.set);
        EXPECT_EQ (reader.getPresetCategory(), c.read) << c.set;
    }

    struct NameCase
    {
        juce::String set, read;
    };

    // Forbidden characters are replaced, trailing spaces go while leading ones stay, and a
    // character outside ASCII is dropped without a substitute. The literal of the last name is
    // split because a hex escape takes in all hex digits that follow: the c of the second part
    // would otherwise be read as part of the escape.
    const NameCase names[] = {
        { "a/b.c", "a#b_c" },
        { "abcdefghijklmnopqrstuvwxyz1234", "abcdefghijklmnopqrstuvwx" }, // 30 characters keep their first 24
        { "  Pad  ", "  Pad" },
        { "", "" },
        { juce::String (juce::CharPointer_UTF8 ("Br\xc3\xbc"
                                                "cke")),
          "Brcke" },
    };

    for (const auto& n : names)
    {
        reader.setPresetName (n.set);
        EXPECT_EQ (reader.getPresetName(), n.read) << n.set;

        // The name has to be the same after a trip through a message, so the rules are applied to
        // what is stored and not just to what is shown. The unused places are filled with spaces,
        // which is why word 1 is 0x2020 for a name of two letters below.
        reader.fillMemoryFromPreset();
        SysexReader decoded;
        ASSERT_TRUE (decoded.fillPresetFromMemory (reader.sysexData));
        EXPECT_EQ (decoded.getPresetName(), n.read) << n.set;
    }

    // The first character of each pair is the high byte of its word.
    reader.setPresetName ("AB");
    reader.fillMemoryFromPreset();
    EXPECT_EQ (reader.packed[0], 0x4142);
    EXPECT_EQ (reader.packed[1], 0x2020);

    // Bytes above 127 or '/' arriving from the instrument are shown legal.
    reader.packed[0] = 0x2FE9;
    reader.UnpackPreset (&reader.packed, &reader.preset);
    EXPECT_EQ (reader.getPresetName(), "#");
}

//==============================================================================
TEST (SysexReaderFormats, ConvertPGMDest)
{
    // The shift grows with the value: 53 and below stay, 54 and 57 move down by one, 58 and 94 by
    // two.
    const std::pair<unsigned short, unsigned short> cases[] = { { 53, 53 }, { 54, 53 }, { 57, 56 }, { 58, 56 }, { 94, 92 }, { 0, 0 } };

    for (auto [in, out] : cases)
    {
        auto v = in;
        SysexReader::ConvertPGMDest (&v);
        EXPECT_EQ (v, out) << in;
    }
}

TEST (SysexReaderFormats, SingleFieldConversionsByVersion)
{
    // Each row stores one value under a version and names what the current format must show. Pairs
    // of rows around a limit pin where a conversion ends: field 169 becomes 16383 under version 2
    // but keeps its 5 under version 3. Version 9 is newer than the current 8 and is read without
    // conversion.
    struct Case
    {
        int version, field;
        juce::uint16 stored, expected;
    };

    const Case cases[] = {
        { 1, 96, 58, 56 },
        { 1, 97, 55, 54 },
        { 1, 96, 53, 53 },
        { 2, 96, 58, 58 },
        { 2, 169, 5, 16383 },
        { 3, 169, 5, 5 },
        { 3, 170, 5, 8192 },
        { 4, 170, 5, 5 },
        { 5, 76, 6, 0 },
        { 5, 77, 7, 0 },
        { 5, 76, 5, 5 },
        { 6, 76, 6, 6 },
        { 5, 172, 999, 0 },
        { 5, 173, 9, 0 },
        { 5, 174, 1, 0 },
        { 5, 175, 1, 0 },
        { 6, 172, 999, 999 },
        { 5, 178, 4, 1 },
        { 6, 178, 4, 4 },
        { 5, 183, 0, 1 },
        { 5, 184, 0, 1 },
        { 6, 183, 0, 0 },
        { 5, 179, 9, 0 },
        { 5, 180, 9, 0 },
        { 5, 181, 9, 0 },
        { 5, 182, 1, 0 },
        { 6, 179, 9, 9 },
        { 6, 69, 0, 2 },
        { 6, 69, 1, 0 },
        { 6, 69, 2, 1 },
        { 6, 68, 0, 2 },
        { 6, 68, 3, 2 },
        { 7, 69, 0, 0 },
        { 6, 53, 0, 1 },
        { 7, 53, 0, 0 },
        { 7, 185, 4, 0 },
        { 7, 189, 1, 7 },
        { 7, 193, 1, 3 },
        { 7, 197, 1, 5 },
        { 7, 186, 2, 0 },
        { 7, 198, 2, 0 },
        { 7, 188, 50, 100 },
        { 7, 200, 50, 100 },
        { 7, 187, 50, 200 },
        { 7, 199, 50, 200 },
        { 7, 201, 3, 0 },
        { 7, 202, 1, 0 },
        { 7, 203, 5, 2 },
        { 7, 204, 1, 0 },
        { 8, 189, 1, 1 },
        { 8, 169, 5, 5 },
        { 9, 189, 1, 1 },
        { 9, 53, 0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto decoded = decodeAsVersion (c.version, [&] (SysexReader& r)
                                              { r.preset[c.field] = c.stored; });
        EXPECT_EQ (decoded.preset[c.field], c.expected) << "version " << c.version << " field " << c.field << " stored " << c.stored;
        // Whatever version was stored, the decoded fields are in the current format, so the
        // version field must say 8. Otherwise a later reader of these fields could convert them
        // twice.
        EXPECT_EQ (decoded.preset[12], 8) << "version " << c.version;
    }
}

TEST (SysexReaderFormats, ConversionsThatReadSeveralFields)
{
    // Below 5: the keyboard octave came from bits 10..12 of word 16.
    {
        SysexReader source;
        source.fillMemoryFromPreset();
        // This sets bits in the packed word itself, since the current layout has no field that
        // packs to this place. 3 << 10 is 0x0C00, and unpacking must return it as octave 3. The
        // words go straight to UnpackPreset, so no checksum is computed again.
        source.packed[16] = (juce::uint16) (source.packed[16] | (3 << 10));
        source.packed[25] = (juce::uint16) ((source.packed[25] & 0xFF00) | 4);
        SysexReader decoded;
        decoded.UnpackPreset (&source.packed, &decoded.preset);
        EXPECT_EQ (decoded.preset[74], 3);
    }

    // Expected lists may name fields that were not stored, such as 53 and 189 in the last case,
    // because a conversion can set a field whatever it held, and may name unchanged ones to show
    // that a condition was not met.
    struct Case
    {
        const char* what;
        int version;
        std::vector<std::pair<int, int>> stored, expected;
    };

    const Case cases[] = {
        { "synced LFO1 in the high range", 4, { { 43, 1 }, { 57, 2 } }, { { 57, 1 } } },
        { "free LFO1 keeps its range", 4, { { 43, 0 }, { 57, 2 } }, { { 57, 2 } } },
        { "synced LFO2 in the high range", 4, { { 45, 1 }, { 58, 2 } }, { { 58, 1 } } },
        { "mod 1 destination 6 with program destination 86", 4, { { 96, 86 }, { 79, 6 } }, { { 79, 1 }, { 96, 0 } } },
        { "mod 2 destination 6 with program destination 86", 4, { { 97, 86 }, { 80, 6 } }, { { 80, 1 }, { 97, 0 } } },
        { "program destination 86 with another destination", 4, { { 96, 86 }, { 79, 5 } }, { { 79, 5 }, { 96, 86 } } },
        { "version 5 keeps the destinations", 5, { { 96, 86 }, { 79, 6 } }, { { 79, 6 }, { 96, 86 } } },
        { "old pattern 4", 5, { { 75, 4 }, { 24, 1 }, { 78, 5 }, { 23, 1 }, { 81, 0 } }, { { 24, 0 }, { 78, 3 }, { 23, 0 }, { 81, 1 } } },
        { "old other pattern", 5, { { 75, 3 }, { 24, 1 }, { 78, 5 }, { 23, 1 }, { 81, 0 } }, { { 24, 1 }, { 78, 5 }, { 23, 1 }, { 81, 0 } } },
        { "version 6 pattern 4", 6, { { 75, 4 }, { 24, 1 }, { 78, 5 } }, { { 24, 1 }, { 78, 5 } } },
        // Version 0 goes through every step in order: 88 first becomes 86, which the next step then moves.
        { "version 0 runs every step", 0, { { 96, 88 }, { 79, 6 }, { 69, 0 }, { 169, 3 }, { 170, 3 } }, { { 96, 0 }, { 79, 1 }, { 69, 2 }, { 169, 16383 }, { 170, 8192 }, { 53, 1 }, { 189, 7 } } },
    };

    for (const auto& c : cases)
    {
        const auto decoded = decodeAsVersion (c.version, [&] (SysexReader& r)
                                              {
            for (auto [field, value] : c.stored)
                r.preset[field] = (juce::uint16) value; });

        for (auto [field, value] : c.expected)
            EXPECT_EQ (decoded.preset[field], value) << c.what << ": field " << field;
    }
}

//==============================================================================
TEST (SysexReaderSequence, OldAndNewStepLayouts)
{
    // A step is spread over two words 64 apart: first words start at 28, second words at 92, and
    // word 156 holds the range. The step's members are listed as note, vel, note2, mod, rest, tie,
    // ratchet, skip.
    struct Case
    {
        int version;
        juce::uint16 w1, w2, range;
        SysexReader::CArpeg::Step step;
        int firstStep, lastStep;
        juce::uint16 w1After, w2After;
    };

    // In the new layout 0x3FBC gives note 60 from the low seven bits, ratchet from bit 7 and
    // velocity 2 * 63 = 126; rest and tie are bits 14 and 15. The old layout reads mod from 0xABCD
    // as (0xABCD >> 9) | 0x80 = 213, the new one as 0xAB = 171. The range 0x0285 means 0 to 2 in
    // the old layout, which has no first step, and 5 to 10 in the new one.
    const Case cases[] = {
        // Old layout: bit 7 of both words is cleared, mod comes from the top 7 bits, no ratchet or skip.
        { 5, 0xFFFF, 0xABCD, 0x0285, { 0, 126, 77, 213, 1, 1, 0, 0 }, 0, 2, 0xFF7F, 0xAB4D },
        { 0, 0x0081, 0x0100, 0x3F00, { 1, 0, 0, 0x80, 0, 0, 0, 0 }, 0, 63, 0x0001, 0x0100 },
        // New layout: bit 7 is the ratchet / skip flag, mod is the high byte.
        { 8, 0x3FBC, 0xABCD, 0x0285, { 60, 126, 77, 171, 0, 0, 1, 1 }, 5, 10, 0x3FBC, 0xABCD },
        { 6, 0x807F, 0x007F, 0xC000, { 0, 0, 0, 0, 0, 1, 0, 0 }, 0, 0, 0x807F, 0x007F },
    };

    for (const auto& c : cases)
    {
        SysexReader reader;
        reader.packed[25] = (juce::uint16) c.version;
        reader.packed[28 + 7] = c.w1;
        reader.packed[92 + 7] = c.w2;
        reader.packed[156] = c.range;
        reader.UnpackSequence (&reader.packed);

        const auto& s = reader.arpeg.steps[7];
        EXPECT_EQ (s, c.step) << "version " << c.version << ": note " << s.note << " vel " << s.vel << " note2 " << s.note2
                              << " mod " << s.mod << " rest " << (int) s.rest << " tie " << (int) s.tie << " ratchet "
                              << (int) s.ratchet << " skip " << (int) s.skip;
        EXPECT_EQ (reader.arpeg.firstStep, c.firstStep) << "version " << c.version;
        EXPECT_EQ (reader.arpeg.lastStep, c.lastStep) << "version " << c.version;
        EXPECT_EQ (reader.arpeg.rangeFlag14, (c.range >> 14) & 1);
        EXPECT_EQ (reader.arpeg.rangeFlag15, (c.range >> 15) & 1);
        // Unpacking also writes to the packed words: old ones lose bit 7, so that bit cannot be
        // taken for a ratchet or skip flag when the words are read again as the current layout.
        EXPECT_EQ (reader.packed[28 + 7], c.w1After) << "version " << c.version;
        EXPECT_EQ (reader.packed[92 + 7], c.w2After) << "version " << c.version;
    }
}

TEST (SysexReaderSequence, CurrentStepStaysInsideTheRange)
{
    // Both ends belong to the range, so 5 and 10 stay. A step below the range goes to the last
    // step, not to the nearer first one: 3 becomes 10.
    for (auto [current, expected] : { std::pair<int, int> { 40, 10 }, { 7, 7 }, { 3, 10 }, { 5, 5 }, { 10, 10 } })
    {
        SysexReader reader;
        reader.arpeg.currentStep = (juce::uint16) current;
        reader.packed[25] = 8;
        reader.packed[156] = 0x0285; // first 5, last 10
        reader.UnpackSequence (&reader.packed);
        EXPECT_EQ (reader.arpeg.currentStep, expected) << current;
    }
}

TEST (SysexReaderSequence, StepBitsAndPacking)
{
    SysexReader reader;
    reader.arpeg.SetRatchetBit (3, true);
    reader.arpeg.SetSkipBit (4, true);
    EXPECT_TRUE (reader.arpeg.GetRatchetBit (3));
    EXPECT_FALSE (reader.arpeg.GetRatchetBit (4));
    EXPECT_TRUE (reader.arpeg.GetSkipBit (4));
    EXPECT_EQ (reader.arpeg.steps[3].ratchet, 1);

    reader.arpeg.steps[3].note = 60;
    reader.arpeg.steps[3].vel = 100;
    reader.arpeg.steps[3].rest = 1;
    reader.arpeg.steps[4].note2 = 62;
    reader.arpeg.steps[4].mod = 0x1AB; // only the low 8 bits travel
    reader.arpeg.firstStep = 2;
    reader.arpeg.lastStep = 9;
    reader.packed[100] = 0x7777; // words 28..157 are cleared before packing
    reader.PackSequence (&reader.packed);

    // Rest is 0x4000, the ratchet flag 0x80, velocity 100 is stored as 50 and the note is 60,
    // which together make 0x72BC. The second word of step 4 is 0xABBE in the same way.
    EXPECT_EQ (reader.packed[28 + 3], 0x4000 | 0x80 | (50 << 8) | 60);
    EXPECT_EQ (reader.packed[92 + 4], (0xAB << 8) | 0x80 | 62);
    EXPECT_EQ (reader.packed[100], 0);
    EXPECT_EQ (reader.packed[156], (9 << 6) | 2);
    // The sum covers the whole preset of 244 words, so packing only the sequence has to renew the
    // checksum too.
    EXPECT_EQ (sumOf (reader.packed.words, 244), 0);
}

TEST (SysexReaderSequence, MessageFromANewReaderHoldsTheRangeOnlyOncePacked)
{
    SysexReader reader;
    // Creating the message does not pack. It copies the packed words as they stand, so changed
    // steps reach it only after PackSequence. Its 130 words are the packed words 28 to 157, which
    // puts the range, word 156, at index 128.
    auto message = reader.createMemoryFromPackedSequence();
    ASSERT_EQ (message.getSize(), 414u);
    EXPECT_EQ (memcmp (message.getData(), sequenceHeader, 23), 0);
    EXPECT_EQ (byteAt (message, 413), 0xF7);
    auto words = wordsOfMessage (message);
    ASSERT_EQ (words.size(), 130u);
    EXPECT_EQ (words[128], 0x0000); // packed words of a new reader are all 0: nothing is packed yet

    reader.PackSequence (&reader.packed);
    message = reader.createMemoryFromPackedSequence();
    words = wordsOfMessage (message);
    EXPECT_EQ (words[128], 0x0FC0); // last step 63, first step 0
    EXPECT_EQ (words[129], 0);
}

TEST (SysexReaderSequence, SequenceMessageRoundTripAndItsOwnVersion)
{
    const auto masks = findFieldMasks();
    juce::Random random (77);
    auto source = makeRandomPreset (random, masks);
    source.PackSequence (&source.packed);
    const auto message = source.createMemoryFromPackedSequence();

    SysexReader target;
    // A field with a value of its own shows that the sound is left alone, which comparing defaults
    // could not show.
    target.preset[100] = 4321;
    const auto fieldsBefore = fieldsOf (target);
    ASSERT_TRUE (target.fillPackedSequenceFromMemory (message)) << target.getLastError();
    EXPECT_EQ (target.arpeg, source.arpeg);
    EXPECT_EQ (fieldsOf (target), fieldsBefore); // a sequence dump does not touch the sound
    EXPECT_EQ (target.sysexData, message);

    for (int w = 28; w < 158; ++w)
        EXPECT_EQ (target.packed[w], source.packed[w]) << w;

    // The same words marked as version 5 are read with the old layout.
    auto oldMessage = message;
    // A sequence message has no word 25, so its version comes from the header. Changing this byte
    // alone makes the same words go through the old layout.
    static_cast<juce::uint8*> (oldMessage.getData())[4] = 5;
    SysexReader old;
    ASSERT_TRUE (old.fillPackedSequenceFromMemory (oldMessage));
    EXPECT_EQ (old.arpeg.firstStep, 0);
    // The old layout takes the last step from bits 8 to 13 of the range word, where the current
    // one uses bits 6 to 11, so the expected value is worked out from the source word and not from
    // its lastStep.
    EXPECT_EQ (old.arpeg.lastStep, (source.packed[156] >> 8) & 0x3F);
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ (old.arpeg.steps[i].mod, (source.packed[92 + i] >> 9) | 0x80);
        EXPECT_EQ (old.arpeg.steps[i].ratchet, 0);
    }
}

//==============================================================================
TEST (SysexReaderGlobals, DecodesEveryWord)
{
    Words words (268);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = (juce::uint16) (i * 251 + 7);
    words[47] = 1;
    words[48] = 4;
    words[49] = 2;

    const auto message = codeMessage (presetHeader, words);
    ASSERT_EQ (message.getSize(), 828u);

    SysexReader reader;
    ASSERT_TRUE (reader.fillGlobalsFromMemory (message)) << reader.getLastError();
    EXPECT_EQ (globalsOf (reader), words);
    EXPECT_EQ (reader.sysexData, message);

    SysexReader fromSysex;
    // The same bytes have to give the same words when they arrive as a MIDI message, as they do
    // from a device.
    ASSERT_TRUE (fromSysex.fillGlobalsFromSysex (juce::MidiMessage (message.getData(), (int) message.getSize())));
    EXPECT_EQ (globalsOf (fromSysex), words);
}

//==============================================================================
namespace
{
// Selects one of the three decoders, so that the same list of damaged messages can be run against
// each of them.
enum class Kind
{
    preset,
    globals,
    sequence
};

juce::MemoryBlock validMessage (Kind kind)
{
    SysexReader r;
    r.setPresetName ("Valid");
    // Filling the message packs the fields and steps first, so the sequence case below gets the
    // packed range and not the zeros of a new reader.
    r.fillMemoryFromPreset();

    switch (kind)
    {
        case Kind::preset:
            return r.sysexData;
        case Kind::globals:
            return codeMessage (presetHeader, Words (268, 0x1234));
        case Kind::sequence:
            return r.createMemoryFromPackedSequence();
    }

    return {};
}

bool decode (SysexReader& r, Kind kind, const juce::MemoryBlock& m)
{
    switch (kind)
    {
        case Kind::preset:
            return r.fillPresetFromMemory (m);
        case Kind::globals:
            return r.fillGlobalsFromMemory (m);
        case Kind::sequence:
            return r.fillPackedSequenceFromMemory (m);
    }

    return false;
}

// The block is taken by value, so the change is made to a copy and the good message stays whole
// for the next case. The index must lie inside the block.
juce::MemoryBlock withByte (juce::MemoryBlock m, size_t index, juce::uint8 value)
{
    static_cast<juce::uint8*> (m.getData())[index] = value;
    return m;
}

// The length is cut to the size of the block, so asking for more than it has returns a plain copy.
juce::MemoryBlock firstBytes (const juce::MemoryBlock& m, size_t n) { return juce::MemoryBlock (m.getData(), juce::jmin (n, m.getSize())); }
} // namespace

TEST (SysexReaderMalformed, RefusedWithAReasonAndNothingChanges)
{
    for (const auto kind : { Kind::preset, Kind::globals, Kind::sequence })
    {
        const auto good = validMessage (kind);
        const size_t n = good.getSize();
        juce::MemoryBlock longer (good);
        longer.append ("\x01", 1);
        juce::MemoryBlock garbage (n);
        // Seeding with the size gives each kind its own random bytes, the same ones in each run.
        juce::Random random ((juce::int64) n);
        for (size_t i = 0; i < n; ++i)
            static_cast<juce::uint8*> (garbage.getData())[i] = (juce::uint8) random.nextInt (256);
        // This puts the right start, device and end bytes around the random content, and the loop
        // below clears the top bit of the rest. Framing and length are then correct, so the
        // message has to be refused for what its words hold.
        juce::MemoryBlock framedGarbage (withByte (withByte (withByte (withByte (garbage, 0, 0xF0), 1, 0x04), 2, 0x0C), n - 1, 0xF7));
        for (size_t i = 3; i + 1 < n; ++i)
            static_cast<juce::uint8*> (framedGarbage.getData())[i] &= 0x7F;

        // Each case breaks one thing where possible, so that each check of the decoder is reached.
        // Byte 24 is the middle byte of the first word, which may hold at most 0x3F, so 0x40 is
        // wrong although it is a valid data byte.
        const std::pair<const char*, juce::MemoryBlock> cases[] = {
            { "empty", juce::MemoryBlock() },
            { "one byte", firstBytes (good, 1) },
            { "header only", firstBytes (good, 23) },
            { "100 bytes", firstBytes (good, 100) },
            { "one byte short", firstBytes (good, n - 1) },
            { "one byte long", longer },
            { "twice as long", [&]
              { auto m = good; m.append (good.getData(), good.getSize()); return m; }() },
            { "other manufacturer", withByte (good, 1, 0x41) },
            { "other model", withByte (good, 2, 0x0D) },
            { "no start byte", withByte (good, 0, 0x00) },
            { "no end byte", withByte (good, n - 1, 0x00) },
            { "end byte inside", withByte (good, 200, 0xF7) },
            { "status byte inside", withByte (good, 30, 0x90) },
            { "badly coded word", withByte (good, 24, 0x40) },
            { "random bytes", garbage },
            { "framed random 7-bit bytes", framedGarbage },
        };

        for (const auto& [what, message] : cases)
        {
            SysexReader reader;
            // The name, one field and one global get values of their own, so that a reset to the
            // defaults would be noticed as well as a partly decoded message. The global is set
            // last and is not part of the preset message.
            reader.setPresetName ("Keep me");
            reader.preset[125] = 999;
            reader.fillMemoryFromPreset();
            reader.globals[5] = 55;
            const Snapshot before (reader);

            EXPECT_FALSE (decode (reader, kind, message)) << what << " (kind " << (int) kind << ")";
            EXPECT_TRUE (reader.getLastError().isNotEmpty()) << what;
            EXPECT_TRUE (Snapshot (reader) == before) << what << " (kind " << (int) kind << ") changed the reader";
            EXPECT_EQ (reader.getPresetName(), "Keep me");

            // A good message afterwards decodes normally.
            EXPECT_TRUE (decode (reader, kind, good)) << what << ": " << reader.getLastError();
            // A successful decode has to clear the reason left by the refusal, otherwise a caller
            // reading it later would report an error that is over.
            EXPECT_TRUE (reader.getLastError().isEmpty());
        }
    }
}

TEST (SysexReaderMalformed, SysexMessagesFromOtherSourcesAreRefused)
{
    SysexReader reader;
    // This is the standard MIDI identity request: valid sysex, but not in the instrument's format.
    // The note-on below is not sysex at all, so there is no payload to look at.
    const juce::uint8 inquiry[] = { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 };
    EXPECT_FALSE (reader.fillPresetFromSysex (juce::MidiMessage (inquiry, (int) sizeof (inquiry))));
    EXPECT_FALSE (reader.fillGlobalsFromSysex (juce::MidiMessage (inquiry, (int) sizeof (inquiry))));
    EXPECT_FALSE (reader.fillPackedSequenceFromSysex (juce::MidiMessage (inquiry, (int) sizeof (inquiry))));
    EXPECT_FALSE (reader.fillPresetFromSysex (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
}

//==============================================================================
TEST (SysexReaderFiles, WriteAndReadBack)
{
    TempFolder folder;
    const auto target = folder.getFile().getChildFile ("Bass 1.syx");

    SysexReader reader;
    reader.setPresetName ("Bass 1");
    reader.setPresetCategory (4);
    reader.preset[125] = 12345;
    reader.arpeg.steps[0].note = 36;
    ASSERT_TRUE (reader.writePresetToFile (target)) << reader.getLastError();
    EXPECT_EQ (reader.getFile(), target);
    EXPECT_EQ (target.getSize(), 756);

    // Constructing a reader from a file loads it at once and remembers the file, which is what the
    // call without an argument writes to further down.
    SysexReader loaded (target);
    EXPECT_EQ (loaded.getPresetName(), "Bass 1");
    EXPECT_EQ (loaded.getPresetCategory(), 4);
    EXPECT_EQ (loaded.preset[125], 12345);
    EXPECT_EQ (loaded.arpeg.steps[0].note, 36);
    EXPECT_EQ (loaded.getFile(), target);

    // The second form writes to the remembered file; no temporary file is left behind.
    loaded.setPresetName ("Bass 2");
    ASSERT_TRUE (loaded.writePresetToFile());
    EXPECT_EQ (SysexReader (target).getPresetName(), "Bass 2");
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // The first count leaves out hidden entries and this one includes them, so a hidden temporary
    // file would raise only this count.
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (SysexReaderFiles, MissingAndForeignFiles)
{
    TempFolder folder;

    SysexReader missing (folder.getFile().getChildFile ("none.syx"));
    EXPECT_TRUE (missing.sysexData.isEmpty());
    EXPECT_EQ (missing.getPresetName(), "");
    EXPECT_FALSE (missing.fillPresetFromFile());

    const auto text = folder.getFile().getChildFile ("notes.syx");
    text.replaceWithText ("not a preset");
    SysexReader foreign (text);
    EXPECT_TRUE (foreign.sysexData.isEmpty());
    EXPECT_TRUE (foreign.getLastError().contains ("not a preset"));

    SysexReader noFile;
    EXPECT_FALSE (noFile.writePresetToFile());

    // A preset file of the right size but another device's content is refused too.
    const auto other = folder.getFile().getChildFile ("other.syx");
    // The block is filled with zeros and has the exact size of a preset, so the length check
    // passes and the content has to give it away, beginning with the missing F0.
    juce::MemoryBlock bytes (756, true);
    other.replaceWithData (bytes.getData(), bytes.getSize());
    SysexReader fromOther (other);
    EXPECT_TRUE (fromOther.sysexData.isEmpty());
    EXPECT_FALSE (fromOther.getLastError().isEmpty());
}

TEST (SysexReaderFiles, AFailedWriteKeepsTheOldPreset)
{
    TempFolder folder;
    const auto target = folder.getFile().getChildFile ("Keep.syx");

    SysexReader old;
    old.setPresetName ("Old sound");
    ASSERT_TRUE (old.writePresetToFile (target));
    juce::MemoryBlock oldBytes;
    ASSERT_TRUE (target.loadFileAsData (oldBytes));

    SysexReader replacement;
    replacement.setPresetName ("New sound");

    // The disk refuses anything longer than 500 bytes (this holds for root too).
    auto* previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again. The 500 bytes are fewer than the 756 of a preset, so the write starts and then fails
    // part of the way.
    small.rlim_cur = 500;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);

    // The result is kept and checked only after the limit and the handler are restored, because
    // both hold for the whole process, including the files later tests write.
    const bool written = replacement.writePresetToFile (target);

    setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (written);
    EXPECT_FALSE (replacement.getLastError().isEmpty());
    juce::MemoryBlock afterBytes;
    ASSERT_TRUE (target.loadFileAsData (afterBytes));
    // The old file must be the same byte for byte. A write that opened the target directly would
    // have emptied or shortened it before failing, so the new bytes must be complete elsewhere
    // before they replace it.
    EXPECT_EQ (afterBytes, oldBytes);
    EXPECT_EQ (SysexReader (target).getPresetName(), "Old sound");
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "temporary file left behind";
}

TEST (SysexReaderFiles, UnwritablePlacesReportFalse)
{
    TempFolder folder;
    SysexReader reader;

    EXPECT_FALSE (reader.writePresetToFile (folder.getFile().getChildFile ("no such folder/x.syx")));

    const auto aFolder = folder.getFile().getChildFile ("taken.syx");
    ASSERT_TRUE (aFolder.createDirectory());
    // The file inside makes the folder non-empty, so the last check can show that a refused write
    // did not delete the folder to make room for the preset.
    aFolder.getChildFile ("inside").replaceWithText ("x");
    EXPECT_FALSE (reader.writePresetToFile (aFolder));
    EXPECT_TRUE (aFolder.getChildFile ("inside").existsAsFile());
}

//==============================================================================
TEST (SysexReaderThreads, CopiesNeverSeeAHalfDecodedPreset)
{
    // The two presets differ in the name and in all 73 fields from 100 to 172, so a copy taken in
    // the middle of a change would pair the name of one with values of the other.
    SysexReader a, b;
    a.setPresetName ("AAAA");
    b.setPresetName ("BBBB");

    for (int f = 100; f <= 172; ++f)
    {
        a.preset[f] = 1111;
        b.preset[f] = 2222;
    }

    a.fillMemoryFromPreset();
    b.fillMemoryFromPreset();

    SysexReader shared (a);
    std::atomic<bool> stop { false };
    std::atomic<int> mixed { 0 };

    // This thread reads a and b, which nobody changes once the threads run, so only the shared
    // reader needs the lock.
    std::thread writer ([&]
                        {
        for (int i = 0; ! stop; ++i)
            shared.fillPresetFromMemory ((i % 2) == 0 ? b.sysexData : a.sysexData); });

    std::thread writer2 ([&]
                         {
        for (int i = 0; ! stop; ++i)
        {
            // The mutex is recursive, so a caller may hold it around several calls even if those
            // lock it again. Packing the shared fields again gives the bytes of whichever preset
            // they hold, so the message must still equal one of the two.
            const std::lock_guard<std::recursive_mutex> held (shared.getLock());
            shared.fillMemoryFromPreset();
        } });

    const auto deadline = juce::Time::getMillisecondCounter() + 300;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        // Copying is the step under test: it has to take the lock of the source. All checks then
        // use the copy, which no other thread can reach.
        const SysexReader copy (shared);
        const auto name = copy.getPresetName();
        const juce::uint16 expected = name == "AAAA" ? 1111 : 2222;

        for (int f = 100; f <= 172; ++f)
            if (copy.preset[f] != expected)
                ++mixed;

        if (copy.sysexData != a.sysexData && copy.sysexData != b.sysexData)
            ++mixed;
    }

    stop = true;
    writer.join();
    writer2.join();
    EXPECT_EQ (mixed.load(), 0);
}
