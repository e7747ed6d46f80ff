#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <mutex>

/** One preset of the instrument, in the three forms it takes: the 756-byte SysEx message (as the instrument sends
    it and as preset files store it), 244 packed 16-bit words, and the unpacked fields that the parameter table's
    "StructureID" column indexes; together with the preset's step sequence. The same class decodes the instrument's
    globals dump (828 bytes) and sequence dump (414 bytes) and builds the sequence message the editor sends.

    Decoding checks its input: a message of the wrong size, with a foreign header, without its end byte or with
    a byte that is not 7-bit data is refused (the decoder returns false, getLastError() says why) and the reader is
    left exactly as it was.

    Threads: every operation of the class takes the reader's own lock, so one reader can be used from the MIDI,
    host and message threads. Code that reads or writes the public members directly (the fields of `preset`, the
    steps of `arpeg`, ...) from more than one thread takes the same lock around that access with getLock().
*/
class SysexReader
{
public:
    static constexpr int numPackedWords = 244;
    static constexpr int numPresetFields = 205;
    static constexpr int numGlobalWords = 268;
    static constexpr int numSequenceWords = 130;
    static constexpr int numSteps = 64;

    static constexpr int headerSize = 23;
    static constexpr int presetMessageSize = 756;
    static constexpr int globalsMessageSize = 828;
    static constexpr int sequenceMessageSize = 414;

    static constexpr int currentFormatVersion = 8;
    static constexpr int nameLength = 24;

    /** First packed word of the step sequence (words 28..157 travel in the sequence message). */
    static constexpr int firstSequenceWord = 28;
    static constexpr int rangeWord = 156;
    static constexpr int checksumWord = 243;

    /** The largest value the preset can hold for the CV scale/offset and external-map fields (8 bits each). */
    static constexpr int maxByteFieldValue = 255;

    //==============================================================================
    /** The step sequence of a preset. */
    struct CArpeg
    {
        struct Step
        {
            juce::uint16 note = 0; // pitch 1, 0..126
            juce::uint16 vel = 0; // velocity, even values 0..126
            juce::uint16 note2 = 0; // pitch 2, 0..126
            juce::uint16 mod = 0; // modulation, 0..255 (128 is zero)
            juce::uint8 rest = 0;
            juce::uint8 tie = 0;
            juce::uint8 ratchet = 0;
            juce::uint8 skip = 0;

            bool operator== (const Step& other) const noexcept;
            bool operator!= (const Step& other) const noexcept { return ! operator== (other); }
        };

        Step steps[numSteps];
        juce::uint16 currentStep = 0;
        juce::uint16 lastStep = numSteps - 1;
        juce::uint16 firstStep = 0;
        juce::uint8 rangeFlag14 = 0;
        juce::uint8 rangeFlag15 = 0;

        bool GetRatchetBit (unsigned short step) const noexcept;
        void SetRatchetBit (unsigned short step, bool on) noexcept;
        bool GetSkipBit (unsigned short step) const noexcept;
        void SetSkipBit (unsigned short step, bool on) noexcept;

        bool operator== (const CArpeg& other) const noexcept;
        bool operator!= (const CArpeg& other) const noexcept { return ! operator== (other); }
    };

    /** The preset as it travels: 244 words before the 3-byte coding. */
    struct PACKED_PRESET
    {
        juce::uint16 words[numPackedWords] {};

        juce::uint16& operator[] (int i) noexcept
        {
            jassert (juce::isPositiveAndBelow (i, numPackedWords));
            return words[i];
        }
        juce::uint16 operator[] (int i) const noexcept
        {
            jassert (juce::isPositiveAndBelow (i, numPackedWords));
            return words[i];
        }
    };

    /** The unpacked preset: fields 0..11 the name (24 bytes in memory order), 12 the format version, 13 the
        category, 14..204 the parameters (field k holds the parameter whose "StructureID" is k).
    */
    struct DIZODA_PRESET
    {
        juce::uint16 fields[numPresetFields] {};

        juce::uint16& operator[] (int i) noexcept
        {
            jassert (juce::isPositiveAndBelow (i, numPresetFields));
            return fields[i];
        }
        juce::uint16 operator[] (int i) const noexcept
        {
            jassert (juce::isPositiveAndBelow (i, numPresetFields));
            return fields[i];
        }
    };

    //==============================================================================
    SysexReader();
    explicit SysexReader (juce::File fileToRead);
    SysexReader (const SysexReader& other);
    SysexReader& operator= (const SysexReader& other);
    ~SysexReader() = default;

    /** The lock every operation takes; hold it while touching the public members from several threads. */
    std::recursive_mutex& getLock() const noexcept { return lock; }

    //==============================================================================
    /** Reads the remembered file and decodes it as a preset. A missing file changes nothing; a file that cannot be
        read or is no preset message changes nothing and gives false.
    */
    bool fillPresetFromFile();

    /** Decodes a 756-byte preset message (F0 ... F7) into the packed words, the fields and the sequence. */
    bool fillPresetFromMemory (const juce::MemoryBlock& data);
    bool fillPresetFromSysex (const juce::MidiMessage& message);

    /** Packs the fields and the sequence and builds the 756-byte message in sysexData. */
    void fillMemoryFromPreset();

    /** sysexData := header + the 244 packed words as they stand + F7. */
    void fillMemoryFromPackedPreset();

    void PackPreset (DIZODA_PRESET* from, PACKED_PRESET* to);
    bool UnpackPreset (PACKED_PRESET* from, DIZODA_PRESET* to);
    void PackSequence (PACKED_PRESET* to);
    void UnpackSequence (PACKED_PRESET* from);
    void UnpackSequenceForSequenceSysex (PACKED_PRESET* from);

    /** Brings a preset of an older format version (the low byte of packed word 25) to the current one. */
    void CheckFormat (DIZODA_PRESET* presetToConvert, PACKED_PRESET* packedPreset);
    static void ConvertPGMDest (unsigned short* value);

    static juce::uint16 PackTwo (int a, int b) noexcept;
    static juce::uint16 PackFour (int a, int b, int c, int d) noexcept;

    /** Word 243 := the value that makes the 16-bit sum of the first `count` words 0. */
    static void ComputePresetChecksum (PACKED_PRESET* words, unsigned short count);
    void ComputePresetChecksum() {}

    /** Writes the three bytes that carry one 16-bit word. */
    static void sx_encode (int word, char* out);

    /** One step of the streaming decoder. With restart set, the decoder goes back to the start of a group and
        nothing else happens (false). Otherwise *value holds the next data byte; when that byte completes a group,
        *value receives the word and the result is true.
    */
    bool sx_decode (unsigned short* value, unsigned char restart);

    //==============================================================================
    /** Decodes an 828-byte globals dump into `globals`. */
    bool fillGlobalsFromSysex (const juce::MidiMessage& message);
    bool fillGlobalsFromMemory (const juce::MemoryBlock& data);

    /** Decodes a 414-byte sequence message into packed words 28..157 and the sequence record. */
    bool fillPackedSequenceFromSysex (const juce::MidiMessage& message);
    bool fillPackedSequenceFromMemory (const juce::MemoryBlock& data);

    /** A 414-byte sequence message from packed words 28..157 as they stand (PackSequence brings them up to date). */
    juce::MemoryBlock createMemoryFromPackedSequence() const;

    //==============================================================================
    void setPresetName (const juce::String& name);
    juce::String getPresetName() const;

    void setPresetCategory (int category);
    int getPresetCategory() const;

    /** Writes the preset message to a temporary file beside `file` and moves it over `file`: a failure leaves the
        old file as it was and gives false.
    */
    bool writePresetToFile (const juce::File& fileToWrite);
    bool writePresetToFile();

    juce::File getFile() const;
    void clearAllPresetParameters();

    /** Why the last decoding or file operation failed (empty after a success). */
    juce::String getLastError() const;

    /** The fields whose value did not fit their place in the last packing and were clamped to the largest value
        the place can hold (the CV scale/offset and external-map fields: 8 bits each). Empty when all fitted.
    */
    juce::Array<int> getFieldsClampedByLastPack() const;

    //==============================================================================
    CArpeg arpeg;
    PACKED_PRESET packed;
    DIZODA_PRESET preset;
    juce::uint16 globals[numGlobalWords] {};
    juce::File file;
    juce::MemoryBlock sysexData;
    juce::uint8 decodeState = 0;
    juce::uint8 decodeHeld = 0;
    juce::uint8 decodePrevious = 0;

private:
    enum class NoBlankName
    {
        tag
    };
    explicit SysexReader (NoBlankName);
    void copyFieldsFrom (const SysexReader& other);

    static bool checkMessage (const juce::uint8* data, size_t size, size_t expectedSize, const char* what, juce::String& error);
    static juce::MemoryBlock codeMessage (const juce::uint8* header, const juce::uint16* words, int numWords);
    bool decodeStep (unsigned short* value, unsigned char restart) noexcept;
    int decodeWords (const juce::uint8* data, size_t size, juce::uint16* out, int maxWords);
    void unpackSequenceWithVersion (PACKED_PRESET* from, int version);
    bool decodePresetMessage (const juce::MemoryBlock& data);
    bool decodeCheckedMessage (const juce::MemoryBlock& data, size_t expectedSize, const char* what, juce::uint16* words, int numWords);
    juce::uint8 getNameByte (int index) const noexcept;
    void setNameByte (int index, juce::uint8 value) noexcept;
    void setError (const juce::String& error) const;

    mutable std::recursive_mutex lock;
    mutable juce::String lastError;
    juce::Array<int> clampedFields;
};
