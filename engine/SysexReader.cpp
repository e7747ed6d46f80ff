/*
 * Translates between the instrument's SysEx messages and editable presets, sequences and globals.
 * Incoming bytes are checked as a whole and decoded three to a 16-bit word; preset and sequence
 * words are then unpacked into one field per parameter and one struct per step, with older formats
 * converted on the way. Outgoing presets take the reverse path: fields and steps are packed, a
 * checksum is set, and the words are coded into sysexData, which is what goes to a file. The lock
 * is recursive because public methods call one another while holding it. Failed reads and writes
 * return false and leave the reason for getLastError.
 */
#include "SysexReader.h"

#include "ZelkConverters.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;

const juce::uint8 presetHeader[SysexReader::headerSize] = { 0xF0, 0x04, 0x0C, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01 };
// Byte 4, 0x08 in both headers, is what UnpackSequenceForSequenceSysex takes as the format
// version, so a sequence coded with this header is read back in the step layout used after version
// 5.
const juce::uint8 sequenceHeader[SysexReader::headerSize] = { 0xF0, 0x04, 0x0C, 0x08, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01 };

constexpr juce::uint8 sysexStart = 0xF0;
constexpr juce::uint8 sysexEnd = 0xF7;
constexpr juce::uint8 manufacturerId = 0x04;
constexpr juce::uint8 modelId = 0x0C;

/** Where an unpacked field lives in the packed words. */
struct BitField
{
    // For example { 14, 4, 2, 55, false } puts field 55 into bits 4 and 5 of word 14: a value of 3
    // adds 0x30 to the word, and unpacking shifts right by 4 and masks with 3 to get it back.
    int word;
    int firstBit;
    int numBits;
    int field;
    bool clampToWidth; // the parameter's declared range is wider than the place: clamp instead of cutting
};

// clang-format off
const BitField bitFields[] = {
    { 12, 0, 1, 14, false }, { 12, 1, 1, 17, false }, { 12, 2, 1, 18, false }, { 12, 3, 1, 19, false },
    { 12, 4, 1, 20, false }, { 12, 5, 1, 21, false }, { 12, 6, 1, 22, false }, { 12, 7, 1, 23, false },
    { 12, 8, 1, 24, false }, { 12, 9, 1, 25, false }, { 12, 10, 1, 26, false }, { 12, 11, 1, 27, false },
    { 12, 12, 1, 29, false }, { 12, 13, 1, 32, false }, { 12, 14, 1, 33, false }, { 12, 15, 1, 34, false },

    { 13, 0, 1, 35, false }, { 13, 1, 1, 36, false }, { 13, 2, 1, 37, false }, { 13, 3, 1, 38, false },
    { 13, 4, 1, 39, false }, { 13, 5, 1, 40, false }, { 13, 6, 1, 41, false }, { 13, 7, 1, 42, false },
    { 13, 8, 1, 43, false }, { 13, 9, 1, 44, false }, { 13, 10, 1, 45, false }, { 13, 11, 1, 46, false },
    { 13, 12, 1, 47, false }, { 13, 13, 1, 48, false }, { 13, 14, 1, 49, false }, { 13, 15, 1, 50, false },

    { 14, 0, 1, 51, false }, { 14, 1, 1, 52, false }, { 14, 2, 1, 53, false }, { 14, 3, 1, 54, false },
    { 14, 4, 2, 55, false }, { 14, 6, 2, 56, false }, { 14, 8, 2, 57, false }, { 14, 10, 2, 58, false },
    { 14, 12, 2, 59, false }, { 14, 14, 2, 60, false },

    { 15, 0, 2, 61, false }, { 15, 2, 2, 62, false }, { 15, 4, 2, 63, false }, { 15, 6, 2, 64, false },
    { 15, 8, 2, 65, false }, { 15, 10, 2, 66, false }, { 15, 12, 2, 67, false }, { 15, 14, 2, 68, false },

    { 16, 0, 2, 69, false }, { 16, 2, 2, 70, false }, { 16, 4, 2, 71, false }, { 16, 6, 2, 72, false },
    { 16, 8, 2, 73, false }, { 16, 13, 3, 75, false },

    { 17, 0, 3, 76, false }, { 17, 3, 3, 77, false }, { 17, 6, 3, 78, false }, { 17, 9, 3, 79, false },
    { 17, 12, 3, 80, false }, { 17, 15, 1, 81, false },

    { 18, 0, 4, 82, false }, { 18, 4, 4, 83, false }, { 18, 8, 5, 84, false }, { 18, 13, 3, 178, false },
    { 19, 0, 5, 85, false }, { 19, 5, 5, 86, false }, { 19, 10, 5, 87, false },
    { 20, 0, 5, 88, false }, { 20, 5, 5, 89, false }, { 20, 10, 5, 90, false },
    { 21, 0, 5, 91, false }, { 21, 5, 5, 92, false }, { 21, 10, 5, 93, false },
    { 22, 0, 8, 94, false }, { 22, 8, 8, 95, false },
    { 23, 0, 8, 96, false }, { 23, 8, 8, 97, false },
    { 24, 0, 8, 98, false }, { 24, 8, 8, 99, false },
    { 25, 0, 8, 12, false }, { 25, 8, 8, 13, false },

    { 26, 0, 1, 30, false }, { 26, 1, 1, 15, false }, { 26, 2, 1, 31, false }, { 26, 3, 1, 16, false },
    { 26, 4, 1, 28, false }, { 26, 5, 1, 174, false }, { 26, 6, 3, 74, false }, { 26, 9, 1, 176, false },
    { 26, 10, 1, 177, false }, { 26, 11, 1, 175, false }, { 26, 12, 1, 183, false }, { 26, 13, 1, 184, false },
    { 27, 0, 8, 173, false },

    { 234, 0, 8, 187, true }, { 234, 8, 8, 191, true }, { 235, 0, 8, 195, true }, { 235, 8, 8, 199, true },
    { 236, 0, 8, 188, true }, { 236, 8, 8, 192, true }, { 237, 0, 8, 196, true }, { 237, 8, 8, 200, true },
    { 238, 0, 4, 185, false }, { 238, 4, 4, 189, false }, { 238, 8, 4, 193, false }, { 238, 12, 4, 197, false },
    { 239, 0, 4, 186, false }, { 239, 4, 4, 190, false }, { 239, 8, 4, 194, false }, { 239, 12, 4, 198, false },
    { 240, 0, 4, 201, false }, { 240, 4, 4, 203, false }, { 240, 8, 4, 202, false }, { 240, 12, 4, 204, false },
    { 241, 0, 8, 180, true }, { 241, 8, 8, 179, true },
    { 242, 0, 8, 181, true },
};
// clang-format on

constexpr int extGateInvertField = 182;
// Field 182 is handled outside the table because any non-zero value is packed as 1, while a
// one-bit mask would turn 2 into 0. Its bit sits just above field 181, which fills bits 0 to 7 of
// the same word.
constexpr int extGateInvertWord = 242;
constexpr int extGateInvertBit = 8;

// These 73 fields fill a whole word each and are copied without masking: field 100 goes to word
// 158 and field 172 to word 230.
constexpr int firstContinuousField = 100;
constexpr int lastContinuousField = 172;
constexpr int firstContinuousWord = 158;

constexpr int versionField = 12;
constexpr int categoryField = 13;
// The version is the low byte of this word and the category the high byte, as the table places
// fields 12 and 13; readers of the version therefore mask with 0xFF.
constexpr int versionWord = 25;
// A step takes two words at the same step index, the first counted from firstSequenceWord and the
// second from here.
constexpr int firstSecondStepWord = 92;

// Must cover each word used by the table or by extGateInvertWord: PackPreset clears these words
// and then ORs bits in, so a word left out would keep bits of what was packed before.
bool isBitFieldWord (int word) noexcept { return (word >= 12 && word <= 27) || (word >= 234 && word <= 242); }

// Even indexes are the low byte of a field and odd ones the high byte, so the name AB is held as
// 0x4241 in field 0. The index is not checked.
juce::uint8 getNameByteOf (const SysexReader::DIZODA_PRESET& p, int index) noexcept
{
    const auto field = p.fields[index / 2];
    return (juce::uint8) ((index % 2) == 0 ? (field & 0xFF) : (field >> 8));
}

void setNameByteOf (SysexReader::DIZODA_PRESET& p, int index, juce::uint8 value) noexcept
{
    auto& field = p.fields[index / 2];
    field = (index % 2) == 0 ? (juce::uint16) ((field & 0xFF00) | value)
                             : (juce::uint16) ((field & 0x00FF) | (value << 8));
}

// Padding and upper case apply to the digits alone, before the prefix is joined: 10 gives 0x0A.
juce::String describeByte (juce::uint8 b) { return "0x" + juce::String::toHexString ((int) b).paddedLeft ('0', 2).toUpperCase(); }
} // namespace

//==============================================================================
bool SysexReader::CArpeg::Step::operator== (const Step& o) const noexcept
{
    // Whole values are compared, not just the bits that packing keeps: velocities 100 and 101
    // differ here although both are packed as 50.
    return note == o.note && vel == o.vel && note2 == o.note2 && mod == o.mod && rest == o.rest && tie == o.tie
           && ratchet == o.ratchet && skip == o.skip;
}

bool SysexReader::CArpeg::GetRatchetBit (unsigned short step) const noexcept
{
    jassert (step < numSteps);
    // The assertion acts in debug builds only; the remainder keeps a too large index inside the
    // array, so numSteps itself addresses step 0.
    return (steps[step % numSteps].ratchet & 1) != 0;
}

void SysexReader::CArpeg::SetRatchetBit (unsigned short step, bool on) noexcept
{
    jassert (step < numSteps);
    steps[step % numSteps].ratchet = on ? 1 : 0;
}

bool SysexReader::CArpeg::GetSkipBit (unsigned short step) const noexcept
{
    jassert (step < numSteps);
    return (steps[step % numSteps].skip & 1) != 0;
}

void SysexReader::CArpeg::SetSkipBit (unsigned short step, bool on) noexcept
{
    jassert (step < numSteps);
    steps[step % numSteps].skip = on ? 1 : 0;
}

bool SysexReader::CArpeg::operator== (const CArpeg& o) const noexcept
{
    for (int i = 0; i < numSteps; ++i)
        if (steps[i] != o.steps[i])
            return false;

    // currentStep takes part too, so two sequences with equal steps and range still differ when it
    // does.
    return currentStep == o.currentStep && lastStep == o.lastStep && firstStep == o.firstStep
           && rangeFlag14 == o.rangeFlag14 && rangeFlag15 == o.rangeFlag15;
}

//==============================================================================
SysexReader::SysexReader (NoBlankName) {}

SysexReader::SysexReader()
    : SysexReader (NoBlankName::tag)
{
    // These zero bytes only give the block its length; checkMessage would refuse them.
    // fillMemoryFromPreset puts a real message in their place.
    sysexData.setSize ((size_t) presetMessageSize, true);
    setPresetName (juce::String());
    setPresetCategory (0);
}

SysexReader::SysexReader (juce::File fileToRead)
    : SysexReader (NoBlankName::tag)
{
    file = fileToRead;

    // A missing file is not reported here. When an existing file is refused the constructor still
    // completes, and getLastError tells why.
    if (file.existsAsFile())
        fillPresetFromFile();
}

// Every field a copy carries, in one place for the copy constructor and assignment; the caller holds the locks.
void SysexReader::copyFieldsFrom (const SysexReader& other)
{
    arpeg = other.arpeg;
    packed = other.packed;
    preset = other.preset;
    std::copy (std::begin (other.globals), std::end (other.globals), std::begin (globals));
    file = other.file;
    if (other.sysexData.isEmpty()) // JUCE's copy of an empty block hands memcpy a null pointer
        sysexData.reset();
    else
        sysexData = other.sysexData;
    decodeState = other.decodeState;
    decodeHeld = other.decodeHeld;
    decodePrevious = other.decodePrevious;
    lastError = other.lastError;
    clampedFields = other.clampedFields;
}

SysexReader::SysexReader (const SysexReader& other)
{
    // Only the source is locked, as no other thread can know the object still being built.
    const Lock otherLock (other.lock);
    copyFieldsFrom (other);
}

SysexReader& SysexReader::operator= (const SysexReader& other)
{
    if (this == &other)
        return *this;

    // Both mutexes are taken with deadlock avoidance, so a = b on one thread and b = a on another
    // cannot block each other for good.
    const std::scoped_lock bothLocks (lock, other.lock);
    copyFieldsFrom (other);
    return *this;
}

//==============================================================================
void SysexReader::setError (const juce::String& error) const { lastError = error; }

juce::String SysexReader::getLastError() const
{
    const Lock l (lock);
    return lastError;
}

// Holds field numbers, not values. PackPreset empties the list when it starts, so it describes a
// single pack.
juce::Array<int> SysexReader::getFieldsClampedByLastPack() const
{
    const Lock l (lock);
    return clampedFields;
}

// Stops at the first failed test and puts the reason in error. expectedSize must be the header,
// whole groups of three bytes and one closing F7, the shape codeMessage builds, or the last loop
// would not line up with the words.
bool SysexReader::checkMessage (const juce::uint8* data, size_t size, size_t expectedSize, const char* what, juce::String& error)
{
    const juce::String kind (what);

    if (data == nullptr || size == 0)
    {
        error = "The " + kind + " message is empty.";
        return false;
    }

    // The length is settled before any byte is looked at, so the fixed offsets read below exist.
    if (size != expectedSize)
    {
        error = "The " + kind + " message has " + juce::String ((juce::int64) size) + " bytes; "
                + juce::String ((juce::int64) expectedSize) + " were expected.";
        return false;
    }

    if (data[0] != sysexStart || data[1] != manufacturerId || data[2] != modelId)
    {
        error = "The " + kind + " message does not come from a Dizoda (it starts " + describeByte (data[0]) + " "
                + describeByte (data[1]) + " " + describeByte (data[2]) + ").";
        return false;
    }

    if (data[size - 1] != sysexEnd)
    {
        error = "The " + kind + " message does not end with F7.";
        return false;
    }

    // The first and last bytes are left out because F0 and F7 are the only ones allowed to have
    // the top bit set.
    for (size_t i = 1; i + 1 < size; ++i)
    {
        if ((data[i] & 0x80) != 0)
        {
            error = "The " + kind + " message holds the status byte " + describeByte (data[i]) + " at byte "
                    + juce::String ((juce::int64) i) + ".";
            return false;
        }
    }

    // Every coded word is 0x40..0x4F (or 0x00..0x0F) followed by two 6-bit bytes.
    for (size_t i = (size_t) headerSize; i + 1 < size; i += 3)
    {
        // The top bit needs no test here, since the loop above has already refused it.
        if ((data[i] & 0x30) != 0 || (data[i + 1] & 0x40) != 0 || (data[i + 2] & 0x40) != 0)
        {
            error = "The " + kind + " message holds a badly coded word at byte " + juce::String ((juce::int64) i) + ".";
            return false;
        }
    }

    error.clear();
    return true;
}

// header must hold headerSize bytes and words at least numWords entries. No checksum is computed
// here, so it has to be in the words already.
juce::MemoryBlock SysexReader::codeMessage (const juce::uint8* header, const juce::uint16* words, int numWords)
{
    juce::MemoryBlock message ((size_t) (headerSize + 3 * numWords + 1));
    auto* out = static_cast<char*> (message.getData());
    std::memcpy (out, header, (size_t) headerSize);
    out += headerSize;

    for (int i = 0; i < numWords; ++i, out += 3)
        sx_encode (words[i], out);

    *out = (char) sysexEnd;
    return message;
}

// Returns the number of words completed. Decoding ends at F7, at the end of the data or when
// maxWords are filled, and the rest of out is left untouched. The caller holds the lock, as the
// decoder state is shared with sx_decode.
int SysexReader::decodeWords (const juce::uint8* data, size_t size, juce::uint16* out, int maxWords)
{
    int numWords = 0;

    for (size_t i = 0; i < size && numWords < maxWords; ++i)
    {
        const auto byte = data[i];

        // F0 drops a half-read word left by an earlier sx_decode call, so the groups of three
        // start in step.
        if (byte == sysexStart)
            decodeStep (nullptr, 1);

        if (i >= (size_t) headerSize)
        {
            if (byte == sysexEnd)
                break;

            // decodeStep overwrites its argument with the finished word, so it gets a copy of the
            // byte.
            unsigned short value = byte;

            if (decodeStep (&value, 0))
                out[numWords++] = value;
        }
    }

    return numWords;
}

// Lets a caller feed one byte per call. The state lives in the object between calls, so decoding a
// whole message in between resets it.
bool SysexReader::sx_decode (unsigned short* value, unsigned char restart)
{
    const Lock l (lock);
    return decodeStep (value, restart);
}

// Takes a byte in the low half of value. The first two bytes of a group are only stored; the third
// replaces value with the finished word and returns true. A restart or a null pointer drops what
// was stored and returns false.
bool SysexReader::decodeStep (unsigned short* value, unsigned char restart) noexcept
{
    if (restart != 0 || value == nullptr)
    {
        decodeState = 0;
        return false;
    }

    const auto byte = (juce::uint8) (*value & 0xFF);

    switch (decodeState)
    {
        case 0:
            decodeHeld = byte;
            decodeState = 1;
            return false;

        case 1:
            decodePrevious = byte;
            decodeState = 2;
            return false;

        // Third byte: 4A 2F 0D gives A000 + 0BC0 + 000D = ABCD. The 0x0F mask removes the 0x40
        // that sx_encode sets, so a first byte of 0A gives the same word.
        default:
            *value = (unsigned short) (((decodeHeld & 0x0F) << 12) | ((decodePrevious & 0x3F) << 6) | (byte & 0x3F));
            decodeState = 0;
            return true;
    }
}

// Splits 16 bits into 4, 6 and 6 so that each byte stays below 0x80, as SysEx data must: 0xABCD
// becomes 4A 2F 0D. out needs room for three bytes, and bits above 15 are dropped.
void SysexReader::sx_encode (int word, char* out)
{
    out[0] = (char) (0x40 | ((word >> 12) & 0x0F));
    out[1] = (char) ((word >> 6) & 0x3F);
    out[2] = (char) (word & 0x3F);
}

//==============================================================================
bool SysexReader::fillPresetFromFile()
{
    const Lock l (lock);

    if (! file.existsAsFile())
    {
        setError ("The preset file " + file.getFullPathName() + " does not exist.");
        return false;
    }

    // The size is compared before loading, so a large file of another kind is turned down without
    // being read into memory.
    if (file.getSize() != presetMessageSize)
    {
        setError ("The file " + file.getFileName() + " is not a preset: it has " + juce::String (file.getSize())
                  + " bytes; a preset has " + juce::String (presetMessageSize) + ".");
        return false;
    }

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
    {
        setError ("The preset file " + file.getFullPathName() + " cannot be read.");
        return false;
    }

    return decodePresetMessage (data);
}

bool SysexReader::fillPresetFromMemory (const juce::MemoryBlock& data)
{
    const Lock l (lock);
    return decodePresetMessage (data);
}

bool SysexReader::fillPresetFromSysex (const juce::MidiMessage& message)
{
    // The raw data includes F0 and F7, which checkMessage expects.
    return fillPresetFromMemory (juce::MemoryBlock (message.getRawData(), (size_t) message.getRawDataSize()));
}

// Shared by presets, sequences and globals, which differ only in size, in the name used in errors
// and in the words they fill. The caller holds the lock.
bool SysexReader::decodeCheckedMessage (const juce::MemoryBlock& data, size_t expectedSize, const char* what, juce::uint16* words, int numWords)
{
    // A message is taken whole or not at all: the words change only once every check has passed.
    juce::String error;
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());

    if (! checkMessage (bytes, data.getSize(), expectedSize, what, error))
    {
        setError (error);
        return false;
    }

    // Decoding goes to a copy that starts from the present words, so a word the message did not
    // fill would keep its value.
    std::vector<juce::uint16> decoded (words, words + numWords);
    decodeWords (bytes, data.getSize(), decoded.data(), numWords);

    // sysexData keeps the last accepted message of whichever kind, so after globals or a sequence
    // it no longer holds the preset.
    sysexData = data;
    std::copy (decoded.begin(), decoded.end(), words);
    setError ({});
    return true;
}

bool SysexReader::decodePresetMessage (const juce::MemoryBlock& data)
{
    if (! decodeCheckedMessage (data, (size_t) presetMessageSize, "preset", packed.words, numPackedWords))
        return false;

    // The format conversion in UnpackPreset changes only the unpacked fields, so UnpackSequence
    // still finds the original version in the packed words and picks the right step layout.
    UnpackPreset (&packed, &preset);
    UnpackSequence (&packed);
    return true;
}

void SysexReader::fillMemoryFromPreset()
{
    const Lock l (lock);
    // Both calls write into the same words and each recomputes the checksum over all of them, so
    // the sum is right once the second has run.
    PackPreset (&preset, &packed);
    PackSequence (&packed);
    fillMemoryFromPackedPreset();
}

void SysexReader::fillMemoryFromPackedPreset()
{
    const Lock l (lock);
    // Codes the words as they stand, checksum included; edits to preset or arpeg go out only after
    // they have been packed.
    sysexData = codeMessage (presetHeader, packed.words, numPackedWords);
}

//==============================================================================
juce::uint16 SysexReader::PackTwo (int a, int b) noexcept { return (juce::uint16) (((a & 0xFF) << 8) | (b & 0xFF)); }

// PackFour (1, 2, 3, 4) gives 0x1234. a has no mask of its own because the final cut to 16 bits
// drops what lies above its four bits.
juce::uint16 SysexReader::PackFour (int a, int b, int c, int d) noexcept
{
    return (juce::uint16) (((a << 12) | ((b & 0x0F) << 8) | ((c & 0x0F) << 4) | (d & 0x0F)) & 0xFFFF);
}

void SysexReader::ComputePresetChecksum (PACKED_PRESET* words, unsigned short count)
{
    if (words == nullptr)
        return;

    // A count above numPackedWords is capped, which keeps the loop inside the array.
    const int n = juce::jmin ((int) count, numPackedWords);
    // Cleared before summing, or the old checksum would be counted in the new one.
    words->words[checksumWord] = 0;
    juce::uint16 sum = 0;

    for (int i = 0; i < n; ++i)
        sum = (juce::uint16) (sum + words->words[i]);

    // Storing the negated sum makes the counted words add up to 0 modulo 65536: a sum of 0x1234
    // gives 0xEDCC.
    words->words[checksumWord] = (juce::uint16) (0 - sum);
}

// Also changes its source: the version field becomes the current one and field 75 may be altered.
// Words that hold neither name, parameters nor checksum, such as the steps, keep what they had.
void SysexReader::PackPreset (DIZODA_PRESET* from, PACKED_PRESET* to)
{
    const Lock l (lock);

    if (from == nullptr || to == nullptr)
        return;

    auto& p = *from;
    auto& w = to->words;
    clampedFields.clearQuick();

    p.fields[versionField] = (juce::uint16) currentFormatVersion;

    // Packing swaps the two bytes: AB, held as 0x4241 in the field, becomes 0x4142 in the word,
    // with the first character in the high byte.
    for (int k = 0; k < nameLength / 2; ++k)
        w[k] = (juce::uint16) ((getNameByteOf (p, 2 * k) << 8) | getNameByteOf (p, 2 * k + 1));

    // Pattern 5 has no place on the instrument: it is stored (and kept) as 4.
    if (p.fields[75] == 5)
        p.fields[75] = 4;

    for (int word = 0; word < numPackedWords; ++word)
        if (isBitFieldWord (word))
            w[word] = 0;

    for (const auto& f : bitFields)
    {
        const int mask = (1 << f.numBits) - 1;
        int value = p.fields[f.field];

        // With an 8-bit place 300 becomes 255, where cutting would leave 44. Fields without the
        // flag are cut by the mask below.
        if (f.clampToWidth && value > mask)
        {
            clampedFields.add (f.field);
            value = mask;
        }

        w[f.word] = (juce::uint16) (w[f.word] | ((value & mask) << f.firstBit));
    }

    if (p.fields[extGateInvertField] != 0)
        w[extGateInvertWord] = (juce::uint16) (w[extGateInvertWord] | (1 << extGateInvertBit));

    for (int field = firstContinuousField; field <= lastContinuousField; ++field)
        w[firstContinuousWord + field - firstContinuousField] = p.fields[field];

    ComputePresetChecksum (to, (unsigned short) numPackedWords);

    // The text appears in debug builds only; code that needs the result calls
    // getFieldsClampedByLastPack.
    if (! clampedFields.isEmpty())
    {
        juce::StringArray names;

        for (auto f : clampedFields)
            names.add (juce::String (f));

        DBG ("SysexReader: values too large for their preset field were clamped to " << maxByteFieldValue
                                                                                     << " (fields " << names.joinIntoString (", ") << ")");
    }
}

bool SysexReader::UnpackPreset (PACKED_PRESET* from, DIZODA_PRESET* to)
{
    const Lock l (lock);

    if (from == nullptr || to == nullptr)
        return false;

    auto& p = *to;
    const auto& w = from->words;

    // Zeroing first leaves nothing of the previous preset in fields that no packed bit feeds.
    std::fill (std::begin (p.fields), std::end (p.fields), (juce::uint16) 0);

    for (int k = 0; k < nameLength / 2; ++k)
    {
        setNameByteOf (p, 2 * k, (juce::uint8) (w[k] >> 8));
        setNameByteOf (p, 2 * k + 1, (juce::uint8) (w[k] & 0xFF));
    }

    for (const auto& f : bitFields)
        p.fields[f.field] = (juce::uint16) ((w[f.word] >> f.firstBit) & ((1 << f.numBits) - 1));

    p.fields[extGateInvertField] = (juce::uint16) ((w[extGateInvertWord] >> extGateInvertBit) & 1);

    for (int field = firstContinuousField; field <= lastContinuousField; ++field)
        p.fields[field] = w[firstContinuousWord + field - firstContinuousField];

    // Comes last because it rewrites fields that the loops above have just filled.
    CheckFormat (to, from);
    return true;
}

// Closes two gaps in an older numbering: 54 to 57 move down by one and 58 and above by two, so 54
// becomes 53 and 60 becomes 58. Smaller values stay.
void SysexReader::ConvertPGMDest (unsigned short* value)
{
    if (value == nullptr)
        return;

    if (*value >= 58)
        *value = (unsigned short) (*value - 2);
    else if (*value >= 54)
        *value = (unsigned short) (*value - 1);
}

// Applies the steps in rising order of version, and they add up: a version 4 preset skips the
// first three and runs those for 5, 6, 7 and 8. A new format needs its own step at the end.
void SysexReader::CheckFormat (DIZODA_PRESET* presetToConvert, PACKED_PRESET* packedPreset)
{
    if (presetToConvert == nullptr || packedPreset == nullptr)
        return;

    auto& f = presetToConvert->fields;
    const int version = packedPreset->words[versionWord] & 0xFF;

    if (version < 2)
    {
        // Has to precede the step for versions below 5, which tests the converted numbers: 88 in a
        // version 1 preset is 86 by then.
        ConvertPGMDest (&f[96]);
        ConvertPGMDest (&f[97]);
    }

    if (version < 3)
        f[169] = 16383; // p_Preset_Volume

    if (version < 4)
        f[170] = 8192; // p_Arp_Swing

    if (version < 5)
    {
        // Older presets keep this field in bits 10 to 12 of word 16, a gap in the table above, so
        // the value unpacked from word 26 is replaced.
        f[74] = (juce::uint16) ((packedPreset->words[16] >> 10) & 0x07); // p_KB_Octave

        if (f[43] != 0 && f[57] == 2) // LFO1 synced in the high range
            f[57] = 1;

        if (f[45] != 0 && f[58] == 2)
            f[58] = 1;

        if (f[96] == 86 && f[79] == 6)
        {
            f[79] = 1;
            f[96] = 0;
        }

        if (f[97] == 86 && f[80] == 6)
        {
            f[80] = 1;
            f[97] = 0;
        }
    }

    if (version < 6)
    {
        // The field is three bits wide, so this catches 6 and 7.
        if (f[76] > 5)
            f[76] = 0;

        if (f[77] > 5)
            f[77] = 0;

        // Whatever an old preset had in these places has just been unpacked like any other value,
        // so it is overwritten with fixed ones here and below.
        for (int i = 172; i <= 175; ++i)
            f[i] = 0;

        f[178] = 1; // p_Ratchet_Count
        f[183] = 1;
        f[184] = 1;

        for (int i = 179; i <= 182; ++i)
            f[i] = 0;

        if (f[75] == 4)
        {
            f[24] = 0;
            f[78] = 3;
            f[23] = 0;
            f[81] = 1;
        }
    }

    if (version < 7)
    {
        // Rotates the settings: 0 becomes 2, 1 becomes 0 and 2 becomes 1. The same holds for field
        // 68 below.
        f[69] = (juce::uint16) (f[69] == 0 ? 2 : f[69] - 1);
        f[68] = (juce::uint16) (f[68] == 0 ? 2 : f[68] - 1);
        f[53] = 1; // p_Release_On
    }

    if (version < 8)
    {
        f[185] = 0;
        f[189] = 7;
        f[193] = 3;
        f[197] = 5;

        // Reaches fields 186 to 200 in steps of four; with the single assignments around the loop,
        // each field from 185 to 204 gets a value.
        for (int k = 0; k < 4; ++k)
        {
            f[186 + 4 * k] = 0;
            f[188 + 4 * k] = 100;
            f[187 + 4 * k] = 200;
        }

        f[201] = 0;
        f[202] = 0;
        f[203] = 2;
        f[204] = 0;
    }

    // Only the unpacked field moves to the current number; the packed word keeps the one it was
    // read with until PackPreset runs.
    if (version != currentFormatVersion)
        f[versionField] = (juce::uint16) currentFormatVersion;
}

//==============================================================================
void SysexReader::PackSequence (PACKED_PRESET* to)
{
    const Lock l (lock);

    if (to == nullptr)
        return;

    auto& w = to->words;

    for (int i = firstSequenceWord; i < firstSequenceWord + numSequenceWords; ++i)
        w[i] = 0;

    for (int i = 0; i < numSteps; ++i)
    {
        const auto& s = arpeg.steps[i];
        // Bits 0 to 6 are the note, 7 the ratchet, 8 to 13 half the velocity, 14 the rest and 15
        // the tie. Note 60, velocity 100 and ratchet on give 3C + 80 + 3200 = 32BC; velocity 101
        // gives the same, as its lowest bit is dropped.
        w[firstSequenceWord + i] = (juce::uint16) ((s.note & 0x7F) | ((s.ratchet & 1) << 7) | (((s.vel >> 1) & 0x3F) << 8)
                                                   | ((s.rest & 1) << 14) | ((s.tie & 1) << 15));
        w[firstSecondStepWord + i] = (juce::uint16) ((s.note2 & 0x7F) | ((s.skip & 1) << 7) | ((s.mod & 0xFF) << 8));
    }

    // First step 4 and last step 31 give 0x7C0 + 4 = 0x7C4.
    w[rangeWord] = (juce::uint16) ((arpeg.firstStep & 0x3F) | ((arpeg.lastStep & 0x3F) << 6));
    ComputePresetChecksum (to, (unsigned short) numPackedWords);
}

void SysexReader::UnpackSequence (PACKED_PRESET* from)
{
    const Lock l (lock);

    if (from != nullptr)
        unpackSequenceWithVersion (from, from->words[versionWord] & 0xFF);
}

void SysexReader::UnpackSequenceForSequenceSysex (PACKED_PRESET* from)
{
    const Lock l (lock);

    if (from == nullptr)
        return;

    // The version word in packed belongs to the preset, not to this sequence, so the version comes
    // from the header of the message held in sysexData.
    const int version = sysexData.getSize() > 4 ? (int) static_cast<const juce::uint8*> (sysexData.getData())[4]
                                                : currentFormatVersion;
    unpackSequenceWithVersion (from, version);
}

// The caller holds the lock and has ruled out a null pointer. For old layouts this changes the
// packed words as well as arpeg.
void SysexReader::unpackSequenceWithVersion (PACKED_PRESET* from, int version)
{
    auto& w = from->words;
    const bool oldLayout = version <= 5;

    for (int i = 0; i < numSteps; ++i)
    {
        auto& w1 = w[firstSequenceWord + i];
        auto& w2 = w[firstSecondStepWord + i];
        auto& s = arpeg.steps[i];

        if (oldLayout)
        {
            // The old layout has seven bits for mod, in bits 9 to 15, and they are read with 0x80
            // added: 0x4000 gives 0x20 + 0x80 = 0xA0.
            s.mod = (juce::uint16) ((w2 >> 9) | 0x80);
            // With bit 7 cleared in both words, ratchet and skip come out as 0 below, and also in
            // anything coded from these words later.
            w1 = (juce::uint16) (w1 & ~0x80);
            w2 = (juce::uint16) (w2 & ~0x80);
        }
        else
        {
            s.mod = (juce::uint16) (w2 >> 8);
        }

        // A stored 127 is read as 0, so notes from here lie between 0 and 126.
        s.note = (juce::uint16) ((w1 & 0x7F) == 0x7F ? 0 : (w1 & 0x7F));
        s.note2 = (juce::uint16) ((w2 & 0x7F) == 0x7F ? 0 : (w2 & 0x7F));
        // Shifting by 7 instead of 8 doubles the six stored bits again, and the mask 0x7E removes
        // the ratchet bit that lands in bit 0.
        s.vel = (juce::uint16) ((w1 >> 7) & 0x7E);
        s.rest = (juce::uint8) ((w1 >> 14) & 1);
        s.tie = (juce::uint8) ((w1 >> 15) & 1);
        s.skip = (juce::uint8) ((w2 >> 7) & 1);
        s.ratchet = (juce::uint8) ((w1 >> 7) & 1);
    }

    const auto range = w[rangeWord];

    if (oldLayout)
    {
        arpeg.firstStep = 0;
        // The old word has no first step and keeps the last one in bits 8 to 13, not 6 to 11.
        arpeg.lastStep = (juce::uint16) ((range >> 8) & 0x3F);
    }
    else
    {
        arpeg.firstStep = (juce::uint16) (range & 0x3F);
        arpeg.lastStep = (juce::uint16) ((range >> 6) & 0x3F);
    }

    arpeg.rangeFlag14 = (juce::uint8) ((range >> 14) & 1);
    arpeg.rangeFlag15 = (juce::uint8) ((range >> 15) & 1);

    // A new range can leave currentStep outside it; it then moves to the last step, not to the
    // nearest end.
    if (arpeg.currentStep > arpeg.lastStep || arpeg.currentStep < arpeg.firstStep)
        arpeg.currentStep = arpeg.lastStep;
}

//==============================================================================
bool SysexReader::fillGlobalsFromSysex (const juce::MidiMessage& message)
{
    return fillGlobalsFromMemory (juce::MemoryBlock (message.getRawData(), (size_t) message.getRawDataSize()));
}

bool SysexReader::fillGlobalsFromMemory (const juce::MemoryBlock& data)
{
    const Lock l (lock);
    // Decodes straight into globals with no unpacking step; preset and sequence stay as they were.
    return decodeCheckedMessage (data, (size_t) globalsMessageSize, "globals", globals, numGlobalWords);
}

bool SysexReader::fillPackedSequenceFromSysex (const juce::MidiMessage& message)
{
    return fillPackedSequenceFromMemory (juce::MemoryBlock (message.getRawData(), (size_t) message.getRawDataSize()));
}

bool SysexReader::fillPackedSequenceFromMemory (const juce::MemoryBlock& data)
{
    const Lock l (lock);

    // Decoding starts at firstSequenceWord, so the preset's parameter words in front of it are not
    // touched.
    if (! decodeCheckedMessage (data, (size_t) sequenceMessageSize, "sequence", packed.words + firstSequenceWord, numSequenceWords))
        return false;

    // Relies on decodeCheckedMessage having stored the message in sysexData, where the version
    // byte is read.
    UnpackSequenceForSequenceSysex (&packed);
    return true;
}

juce::MemoryBlock SysexReader::createMemoryFromPackedSequence() const
{
    const Lock l (lock);
    // Reads the packed words, not arpeg, so edited steps must go through PackSequence first.
    // sysexData is left alone.
    return codeMessage (sequenceHeader, packed.words + firstSequenceWord, numSequenceWords);
}

//==============================================================================
juce::uint8 SysexReader::getNameByte (int index) const noexcept { return getNameByteOf (preset, index); }

void SysexReader::setNameByte (int index, juce::uint8 value) noexcept { setNameByteOf (preset, index, value); }

void SysexReader::setPresetName (const juce::String& name)
{
    const Lock l (lock);
    auto legal = ZelkConverters::createLegalPresetName (name);

    if (legal.length() < nameLength)
        legal = legal.paddedRight (' ', nameLength);

    for (int i = 0; i < nameLength; ++i)
        setNameByte (i, 0);

    // A name longer than nameLength is cut here, and each character is reduced to its low 8 bits.
    const int count = juce::jmin (nameLength, legal.length());

    for (int i = 0; i < count; ++i)
        setNameByte (i, (juce::uint8) (legal[i] & 0xFF));
}

juce::String SysexReader::getPresetName() const
{
    const Lock l (lock);
    juce::String name;

    // Zero bytes are skipped rather than ending the name; trimEnd then removes the spaces that
    // setPresetName pads with.
    for (int i = 0; i < nameLength; ++i)
        if (const auto b = getNameByte (i); b != 0)
            name += juce::String::charToString ((juce::juce_wchar) b);

    return ZelkConverters::createLegalPresetName (name).trimEnd();
}

void SysexReader::setPresetCategory (int category)
{
    const Lock l (lock);
    preset.fields[categoryField] = (juce::uint16) category;
}

int SysexReader::getPresetCategory() const
{
    const Lock l (lock);
    // Stored numbers above 21 are reported as 0, so 21 stays 21 and 22 gives 0; the field itself
    // is not changed.
    const int category = juce::jmin ((int) preset.fields[categoryField], 128);
    return category > 21 ? 0 : category;
}

void SysexReader::clearAllPresetParameters()
{
    const Lock l (lock);
    // Name, category and version share this array and are cleared too. arpeg, packed and sysexData
    // stay as they are.
    std::fill (std::begin (preset.fields), std::end (preset.fields), (juce::uint16) 0);
}

juce::File SysexReader::getFile() const
{
    const Lock l (lock);
    return file;
}

//==============================================================================
bool SysexReader::writePresetToFile()
{
    const Lock l (lock);

    if (file == juce::File())
    {
        setError ("No preset file has been chosen.");
        return false;
    }

    // Passes a copy because the overload assigns its reference parameter to file.
    return writePresetToFile (juce::File (file));
}

bool SysexReader::writePresetToFile (const juce::File& fileToWrite)
{
    const Lock l (lock);
    // The new target is remembered even if the write fails further down.
    file = fileToWrite;
    fillMemoryFromPreset();

    if (sysexData.isEmpty())
    {
        setError ("The preset message is empty.");
        return false;
    }

    if (file == juce::File() || file.isDirectory())
    {
        setError ("The preset cannot be written to " + file.getFullPathName() + ": it is a folder.");
        return false;
    }

    if (! file.getParentDirectory().isDirectory())
    {
        setError ("The folder of " + file.getFullPathName() + " does not exist.");
        return false;
    }

    // The old file is only replaced once the new one is complete on disk.
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);

    {
        // The temporary file lies in the target's folder, which keeps the rename within one file
        // system; its object deletes it on every early return. The inner scope closes the stream
        // before the file is read back.
        juce::FileOutputStream out (temp.getFile(), 32768);

        if (! out.openedOk())
        {
            setError ("The preset file " + file.getFullPathName() + " cannot be written: " + out.getStatus().getErrorMessage());
            return false;
        }

        const bool written = out.write (sysexData.getData(), sysexData.getSize());
        // Buffered bytes may reach the file only now, so the status is tested after the flush and
        // not just after the write.
        out.flush();

        if (! written || out.getStatus().failed())
        {
            setError ("The preset file " + file.getFullPathName() + " cannot be written: " + out.getStatus().getErrorMessage());
            return false;
        }
    }

    juce::MemoryBlock check;

    // Compares what the file holds with the message before the old preset is given up.
    if (! temp.getFile().loadFileAsData (check) || check != sysexData)
    {
        setError ("The preset file " + file.getFullPathName() + " could not be written completely.");
        return false;
    }

    // On POSIX systems rename replaces an existing target in one step, so a reader finds either
    // the old preset or the new one.
    if (std::rename (temp.getFile().getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
    {
        setError ("The preset file " + file.getFullPathName() + " cannot be replaced.");
        return false;
    }

    setError ({});
    return true;
}
