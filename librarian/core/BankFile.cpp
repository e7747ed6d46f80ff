/*
 * Splits a bank into one file per slot, builds a bank back from such files, and checks bytes that
 * claim to be a bank. Both directions find slot i at headerSize + recordStride * i, so preset
 * bytes survive the round trip while the gaps do not. Unusable input gives an empty block, -1 or a
 * zero record.
 */
#include "BankFile.h"

namespace dizoda::bank
{
const juce::uint8 slotFileHeader[headerSize] = { 0xf0, 0x04, 0x0c, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01 };

// Differs from slotFileHeader only in bytes 3 and 4. Byte 3 and byte 5 hold what checkBank asks
// for, so a bank built here passes that check.
const juce::uint8 computerBankHeader[headerSize] = { 0xf0, 0x04, 0x0c, 0x01, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                     0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01 };

BankCheck checkBank (const void* data, size_t size)
{
    // This test comes first because the ones below read fixed positions and the last byte. A null
    // pointer is reported as a wrong size.
    if (size != (size_t) bankSize || data == nullptr)
        return BankCheck::wrongSize;

    const auto* d = static_cast<const juce::uint8*> (data);

    if (d[0] != 0xf0 || d[1] != 0x04 || d[2] != 0x0c || d[3] != 0x01)
        return BankCheck::foreignHeader;

    if (d[5] != 0x00)
        return BankCheck::notABank;

    if (d[size - 1] != 0xf7)
        return BankCheck::noEndByte;

    return BankCheck::ok;
}

juce::String describeBankCheck (BankCheck result, size_t size)
{
    switch (result)
    {
        case BankCheck::ok:
            return {};
        case BankCheck::wrongSize:
            return "This is not a valid Dizoda bank file: it holds " + juce::String ((juce::int64) size) + " bytes instead of "
                   + juce::String (bankSize) + ".";
        case BankCheck::foreignHeader:
            return "This is not a valid Dizoda bank file: it does not begin as a Dizoda bank (F0 04 0C 01).";
        case BankCheck::notABank:
            return "This is not a valid Dizoda bank file: its header is not that of a bank of presets.";
        case BankCheck::noEndByte:
            return "This is not a valid Dizoda bank file: it does not end with F7.";
    }

    return {};
}

juce::String slotFileName (int slot)
{
    return juce::String (slot).paddedLeft ('0', 3) + ".syx";
}

int slotFromFileName (const juce::String& fileName)
{
    // Seven characters are three digits and ".syx", so "7.syx" is refused.
    if (fileName.length() != 7 || ! fileName.endsWithIgnoreCase (".syx"))
        return -1;

    const auto digits = fileName.substring (0, 3);

    // Keeps out names such as "-12.syx", whose sign getIntValue would accept.
    if (! digits.containsOnly ("0123456789"))
        return -1;

    const int slot = digits.getIntValue();
    // Three digits reach 999, so "256.syx" still has to be refused here.
    return slot < numSlots ? slot : -1;
}

juce::MemoryBlock slotFileFromBank (const juce::MemoryBlock& bank, int slot)
{
    if (bank.getSize() != (size_t) bankSize || ! juce::isPositiveAndBelow (slot, numSlots))
        return {};

    // Left uninitialised because every byte is written below: 23 + 732 + 1 = 756.
    juce::MemoryBlock file (slotFileSize, false);
    auto* out = static_cast<juce::uint8*> (file.getData());
    const auto* in = static_cast<const juce::uint8*> (bank.getData());

    std::memcpy (out, slotFileHeader, headerSize);
    // Slot 2 starts at 23 + 796 * 2 = 1615 in the bank; the 64 gap bytes after its preset are not
    // copied.
    std::memcpy (out + headerSize, in + headerSize + recordStride * slot, presetBytes);
    out[slotFileSize - 1] = 0xf7;
    return file;
}

juce::MemoryBlock buildBankFromMirror (const juce::File& mirrorFolder, juce::Array<int>* missingSlots)
{
    // Zero-filled, so gaps and missing slots need no further work.
    juce::MemoryBlock bank (bankSize, true);
    auto* out = static_cast<juce::uint8*> (bank.getData());

    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto file = mirrorFolder.getChildFile (slotFileName (slot));
        bool copied = false;

        // One byte short of a full file is enough, since the closing F7 is not read.
        if (file.existsAsFile() && file.getSize() >= slotFileSize - 1)
        {
            juce::FileInputStream in (file);

            // A short read may already have filled part of the record, so a failure zeroes it
            // again and the slot counts as missing.
            if (in.openedOk() && in.setPosition (headerSize) && in.read (out + headerSize + recordStride * slot, presetBytes) == presetBytes)
                copied = true;
            else
                std::memset (out + headerSize + recordStride * slot, 0, presetBytes);
        }

        if (! copied && missingSlots != nullptr)
            missingSlots->add (slot);
    }

    std::memcpy (out, computerBankHeader, headerSize);
    out[bankSize - 1] = 0xf7;
    return bank;
}

juce::MidiMessage toMessage (const juce::MemoryBlock& bytes)
{
    // The default message is an empty SysEx of two bytes, F0 F7, so fromMessage does not turn it
    // back into an empty block.
    if (bytes.isEmpty())
        return {};

    return juce::MidiMessage (bytes.getData(), (int) bytes.getSize());
}

juce::MemoryBlock fromMessage (const juce::MidiMessage& message)
{
    if (! message.isSysEx())
        return {};

    return juce::MemoryBlock (message.getRawData(), (size_t) message.getRawDataSize());
}
} // namespace dizoda::bank
