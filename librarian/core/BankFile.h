#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

/** The instrument's bank: one SysEx message of 203800 bytes holding the 256 preset slots. The instrument sends it
    in answer to the all-presets request; saved unchanged to a ".syx" file it is a bank file, with which a bank is
    backed up and restored. Also the mirror files, one 756-byte preset message per slot, named "NNN.syx".

    Layout of a bank: a 23-byte header (F0 04 0C 01 ...; byte 5 is 00), then per slot i a record at
    23 + 796 * i: the slot's 732 preset bytes (bytes 23..754 of its preset message) and 64 bytes nobody reads,
    then F7.
*/
namespace dizoda::bank
{
constexpr int numSlots = 256;
constexpr int headerSize = 23;
constexpr int presetBytes = 732;
constexpr int gapBytes = 64;
constexpr int recordStride = presetBytes + gapBytes;
constexpr int bankSize = headerSize + numSlots * recordStride + 1; // 203800
constexpr int slotFileSize = headerSize + presetBytes + 1; // 756

static_assert (bankSize == 203800 && slotFileSize == 756, "the instrument's sizes");

/** What is wrong with a would-be bank (the first fault found, in this order). */
enum class BankCheck
{
    ok,
    wrongSize,
    foreignHeader, ///< not F0 04 0C 01
    notABank, ///< byte 5 is not 00
    noEndByte ///< the last byte is not F7
};

BankCheck checkBank (const void* data, size_t size);
inline BankCheck checkBank (const juce::MemoryBlock& b) { return checkBank (b.getData(), b.getSize()); }

/** A sentence for the musician that says why the bytes are no bank (empty for ok). */
juce::String describeBankCheck (BankCheck result, size_t size);

/** "NNN.syx" for 0..255. */
juce::String slotFileName (int slot);

/** The slot a mirror file's name stands for: 0..255 for "000.syx" .. "255.syx" (extension in either case),
    -1 for every other name. */
int slotFromFileName (const juce::String& fileName);

/** The mirror file of a slot: the writer's header, the slot's 732 preset bytes from the bank, F7. The bank must be
    bankSize bytes long; an empty block otherwise or for a slot outside 0..255. */
juce::MemoryBlock slotFileFromBank (const juce::MemoryBlock& bank, int slot);

/** The header the mirror writer gives each slot file. */
extern const juce::uint8 slotFileHeader[headerSize];

/** The header of a bank built on the computer. */
extern const juce::uint8 computerBankHeader[headerSize];

/** A bank built from a mirror folder: per slot, the slot file "NNN.syx" when it exists and holds at least 755
    bytes gives its bytes 23..754; any other slot keeps a zero record. Computer header, zero gaps, F7.
    missingSlots (optional) receives the slots that stayed zero. */
juce::MemoryBlock buildBankFromMirror (const juce::File& mirrorFolder, juce::Array<int>* missingSlots = nullptr);

/** The bytes as one MIDI message (the bank as the page holds and sends it). */
juce::MidiMessage toMessage (const juce::MemoryBlock& bytes);
juce::MemoryBlock fromMessage (const juce::MidiMessage& message);
} // namespace dizoda::bank
