/*
 * Builds the instrument's SysEx messages as text of hex bytes: the builders fill a template's
 * placeholders or put a new header before a preset's data, and bytesFromText and messageFromText
 * turn such text into bytes. An empty string stands for a message that could not be built and
 * becomes an empty block. parameterChangeBytes makes its message directly as bytes. No state is
 * kept here, but the functions that read a preset take its lock. The last functions turn host
 * values into pairs of data bytes and recognise incoming SysEx by its two id bytes.
 */
#include "InstrumentProtocol.h"

#include "ZelkConverters.h"

#include <cmath>

namespace dizoda::protocol
{
// A placeholder left unfilled raises no error later: bytesFromText reads aa as 0xaa and XX as 0,
// so a builder must fill every one its template has.
const char* const requestPanelSoundTemplate = "F0 04 0C 06 00 00 00 00 00 00 00 00 00 00 00 [sysex id] F7";
const char* const requestPresetTemplate = "F0 04 0C 06 01 XX YY 00 00 00 00 00 00 00 00 00 F7";
const char* const requestAllPresetsTemplate = "F0 04 0C 06 03 00 00 00 00 00 00 00 00 00 00 00 F7";
const char* const requestGlobalTemplate = "F0 04 0C 06 04 00 00 00 00 00 00 00 00 00 00 00 F7";
const char* const requestNrpnParameterTemplate = "F0 04 0C 06 09 aa bb 00 00 00 00 00 00 00 60 [sysex id] F7";
const char* const requestCurrentNrpnTemplate = "F0 04 0C 32 00 00 00 00 00 00 00 00 00 00 00 [sysex id] F7";
const char* const requestMappingTemplate =
    "F0 04 0C 18 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 F7";
const char* const ccMappingHeaderTemplate = "F0 04 0C 18 00 00 00 00 00 00 00 00 00 00 01 [sysex id]";
const char* const factoryCcMapTemplate = "F0 04 0C 18 7D 00 00 00 00 00 00 00 00 00 01 [sysex id] F7";
const char* const globalSettingTemplate = "F0 04 0C 23 aa bb cc 00 F7";
const char* const cancelGetTemplate = "F0 04 0C 35 F7";
const char* const parameterChangeTemplate = "F0 04 0C 37 01 nrpn_msb nrpn_lsb data_msb data_lsb F7";
// Must spell exactly 23 bytes, because it is written over the first 23 of a preset message.
const char* const panelSoundHeader = "F0 04 0C 04 05 00 00 00 00 00 00 00 00 00 60 00 00 00 00 00 00 00 01";
const char* const sequenceHeader = "F0 04 0C 08 08 02 00 00 00 00 00 00 00 00 60 00 00 00 00 00 00 00 01";
const char* const storePresetHeaderTemplate = "F0 04 0C 05 01 XX YY 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01";
const char* const factoryResetGlobalsTemplate = "F0 04 0C 1D F7";
const char* const setupToggleOnTemplate = "F0 04 0C 12 48 74 F7";
const char* const setupToggleOffTemplate = "F0 04 0C 13 F7";

namespace
{
    int hexDigitValue (juce::juce_wchar c) noexcept
    {
        if (c >= '0' && c <= '9')
            return (int) (c - '0');
        if (c >= 'a' && c <= 'f')
            return (int) (c - 'a' + 10);
        if (c >= 'A' && c <= 'F')
            return (int) (c - 'A' + 10);
        return -1;
    }

    bool isSeparator (juce::juce_wchar c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    juce::String withSysexId (const char* templ, int sysexId)
    {
        return juce::String (templ).replace ("[sysex id]", twoDigitHex (sysexId));
    }

    // Replaces a preset message's 23-byte header by another and writes the whole as template text.
    juce::String presetBehindHeader (const SysexReader& preset, const juce::String& header)
    {
        juce::MemoryBlock data;
        {
            std::lock_guard<std::recursive_mutex> g (preset.getLock());
            // An empty block is not copied: JUCE's copy would hand memcpy a null pointer.
            if (! preset.sysexData.isEmpty())
                data = preset.sysexData;
        }

        // Only a complete preset message has its data where the new header expects it; anything
        // else gives an empty string.
        if (data.getSize() != (size_t) SysexReader::presetMessageSize)
            return {};

        const auto headerBytes = bytesFromText (header);
        jassert (headerBytes.getSize() == (size_t) SysexReader::headerSize);
        data.copyFrom (headerBytes.getData(), 0, headerBytes.getSize());
        return textFromBytes (data.getData(), data.getSize());
    }
} // namespace

// Each separator or the end of the text closes a byte, so "F0 4" gives 0xf0 and 0x04, while a
// doubled or trailing space adds a zero byte. Longer numbers keep their low 8 bits, and characters
// that are neither hex digits nor separators are skipped.
juce::MemoryBlock bytesFromText (const juce::String& text)
{
    juce::MemoryBlock bytes;
    bytes.ensureSize ((size_t) text.length() / 2 + 1);
    size_t count = 0;
    unsigned int value = 0;

    auto p = text.getCharPointer();

    for (;;)
    {
        const auto c = p.getAndAdvance();

        if (c == 0 || isSeparator (c))
        {
            bytes.ensureSize (count + 1);
            bytes[count++] = (char) (value & 0xff);
            value = 0;

            if (c == 0)
                break;

            continue;
        }

        const auto digit = hexDigitValue (c);

        if (digit >= 0)
            value = value * 16u + (unsigned int) digit;
    }

    // The end of the text closes a byte even when nothing came before it, so empty text needs its
    // own case to give no bytes.
    bytes.setSize (text.isEmpty() ? 0 : count);
    return bytes;
}

juce::MidiMessage messageFromText (const juce::String& text)
{
    const auto bytes = bytesFromText (text);

    // The MidiMessage constructor below needs at least one byte.
    if (bytes.isEmpty())
        return {};

    return juce::MidiMessage (bytes.getData(), (int) bytes.getSize());
}

juce::String twoDigitHex (int value)
{
    return juce::String::toHexString (value & 0xff).paddedLeft ('0', 2);
}

juce::String plainHex (int value)
{
    return juce::String::toHexString (value);
}

// Bytes below 16 get a single digit, so 0x05 becomes "5"; bytesFromText reads it back the same, as
// it goes by separators and not by digit pairs.
juce::String textFromBytes (const void* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    juce::String text;
    text.preallocateBytes (size * 3 + 1);
    const auto* bytes = static_cast<const juce::uint8*> (data);

    for (size_t i = 0; i < size; ++i)
    {
        if (i > 0)
            text << ' ';

        const auto b = bytes[i];

        if (b >= 16)
            text << digits[b >> 4];

        text << digits[b & 15];
    }

    return text;
}

//==============================================================================
juce::String requestPanelSoundText (int sysexId) { return withSysexId (requestPanelSoundTemplate, sysexId); }

// The slot is split into two 7-bit halves: slot 200 gives 01 and 48 (1 * 128 + 72).
juce::String requestPresetText (int slot)
{
    return juce::String (requestPresetTemplate).replace ("XX", twoDigitHex (slot / 128)).replace ("YY", twoDigitHex (slot % 128));
}

juce::String requestAllPresetsText() { return requestAllPresetsTemplate; }
juce::String requestGlobalText() { return requestGlobalTemplate; }

juce::String requestNrpnParameterText (int nrpnMsb, int nrpnLsb, int sysexId)
{
    // The temporary String lives until withSysexId has returned, so the raw pointer into it stays
    // valid for the call. Values up to 127 can never spell "bb", so the second replace finds only
    // its own placeholder.
    return withSysexId (juce::String (requestNrpnParameterTemplate)
                            .replace ("aa", plainHex (nrpnMsb))
                            .replace ("bb", plainHex (nrpnLsb))
                            .toRawUTF8(),
                        sysexId);
}

juce::String requestCurrentNrpnText (int sysexId) { return withSysexId (requestCurrentNrpnTemplate, sysexId); }
juce::String requestMappingText() { return requestMappingTemplate; }
juce::String factoryCcMapText (int sysexId) { return withSysexId (factoryCcMapTemplate, sysexId); }

juce::String globalSettingText (int settingSysexId, int valueHigh, int valueLow)
{
    return juce::String (globalSettingTemplate)
        .replace ("aa", plainHex (settingSysexId))
        .replace ("bb", plainHex (valueHigh))
        .replace ("cc", plainHex (valueLow));
}

juce::String cancelGetText() { return cancelGetTemplate; }

juce::String parameterChangeText (int nrpnMsb, int nrpnLsb, int dataMsb, int dataLsb)
{
    return juce::String (parameterChangeTemplate)
        .replace ("nrpn_msb", plainHex (nrpnMsb))
        .replace ("nrpn_lsb", plainHex (nrpnLsb))
        .replace ("data_msb", plainHex (dataMsb))
        .replace ("data_lsb", plainHex (dataLsb));
}

// Gives the data bytes of parameterChangeText without building a String: 300 (0x12c) goes out as
// 0x2c either way.
std::array<juce::uint8, 10> parameterChangeBytes (int nrpnMsb, int nrpnLsb, int dataMsb, int dataLsb) noexcept
{
    // As the text conversion does: each value's low 8 bits.
    return { 0xf0, manufacturerId, modelId, parameterChange, 0x01, (juce::uint8) nrpnMsb, (juce::uint8) nrpnLsb,
             (juce::uint8) dataMsb, (juce::uint8) dataLsb, 0xf7 };
}

juce::String factoryResetGlobalsText() { return factoryResetGlobalsTemplate; }
juce::String setupToggleText (bool on) { return on ? setupToggleOnTemplate : setupToggleOffTemplate; }

// Appends three bytes per usable property: the controller, then the target's ID plus one in two
// 7-bit halves. Controller 7 mapped to the row with ID 299 gives "07 02 2c", as 300 is 2 * 128 +
// 44.
juce::String ccMappingText (const juce::ValueTree& ccMapping, const juce::ValueTree& parameterTree, int sysexId)
{
    auto text = withSysexId (ccMappingHeaderTemplate, sysexId);

    for (int i = 0; i < ccMapping.getNumProperties(); ++i)
    {
        const auto name = ccMapping.getPropertyName (i).toString();

        // A controller is a 7-bit number: a property that is none would go out as some other controller.
        if (! name.containsOnly ("0123456789") || name.isEmpty() || name.getIntValue() > 127)
            continue;

        const auto description = ccMapping[ccMapping.getPropertyName (i)].toString();
        int target = -1;

        // An empty description is sent as target 0, thus as "00 01"; one that no row carries
        // leaves the target at -1 and the controller is left out.
        if (description.isEmpty())
        {
            target = 0;
        }
        else
        {
            for (const auto& row : parameterTree)
            {
                if (row["Description"].toString() == description)
                {
                    target = (int) row["ID"];
                    break;
                }
            }
        }

        if (target < 0)
            continue;

        const int t = target + 1;
        text << ' ' << twoDigitHex (name.getIntValue()) << ' ' << twoDigitHex (t / 128) << ' ' << twoDigitHex (t % 128);
    }

    return text + " F7";
}

juce::String panelSoundText (const SysexReader& preset) { return presetBehindHeader (preset, panelSoundHeader); }

juce::String storePresetText (const SysexReader& preset, int slot)
{
    // Refused before any text is made, so the first slot byte is 0 or 1.
    if (! juce::isPositiveAndBelow (slot, 256))
        return {};

    return presetBehindHeader (
        preset, juce::String (storePresetHeaderTemplate).replace ("XX", twoDigitHex (slot / 128)).replace ("YY", twoDigitHex (slot % 128)));
}

juce::String sequenceText (SysexReader& preset)
{
    juce::MemoryBlock dump;
    {
        // One lock covers packing and dumping, so no other holder of it can change the preset
        // between the two steps. The text is made after it is released.
        std::lock_guard<std::recursive_mutex> g (preset.getLock());
        preset.PackSequence (&preset.packed);
        dump = preset.createMemoryFromPackedSequence();
    }

    if (dump.isEmpty())
        return {};

    return textFromBytes (dump.getData(), dump.getSize());
}

//==============================================================================
DataBytes dataFor14Bits (float hostValue)
{
    const int v = ZelkConverters::convertFloatTo14bitsInt (hostValue);
    return { ZelkConverters::getMSBFrom14bitsInt (v), ZelkConverters::getLSBFrom14bitsInt (v) };
}

DataBytes dataForStepped (const ParametersManager& parameters, int index, float hostValue, bool hostIsLogic)
{
    float x = hostValue;

    // The nudge is added to the 0..1 value before the conversion, so 1.0 goes in as 1.01.
    if (hostIsLogic)
        x = (float) ((double) x + 0.01);

    // The cast cuts off the fraction, so a step that float arithmetic left just short, such as
    // 2.999999, needs the small addition to come out as 3 and not 2.
    const int v = (int) ((double) parameters.convertFrom01 (index, x) + 0.00001);

    // Values beyond 7 bits are split: 300 gives 2 and 44, while 127 still fits the low byte alone.
    if (v > 127)
        return { v / 128, v % 128 };

    return { 0, v };
}

DataBytes dataForOnOff (float hostValue)
{
    // Rounds to the nearer state: 0.5 and above gives 1, less gives 0.
    return { 0, (int) std::round (hostValue) };
}

int channelFromPreference (int midiChannelIn)
{
    // The preference counts from 0 and MIDI channels here from 1: 0 gives channel 1, 15 gives 16,
    // and values outside are held at the nearest end.
    return juce::jlimit (1, 16, midiChannelIn + 1);
}

bool isInstrumentSysex (const juce::MidiMessage& message)
{
    if (! message.isSysEx())
        return false;

    const auto* raw = message.getRawData();
    // The size is tested first, so both id bytes exist before they are read behind the leading
    // 0xf0.
    return message.getRawDataSize() >= 4 && raw[1] == manufacturerId && raw[2] == modelId;
}
} // namespace dizoda::protocol
