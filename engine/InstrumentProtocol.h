#pragma once

#include "ParametersManager.h"
#include "SysexReader.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>

/** The instrument's SysEx protocol as the editor writes it: message templates as text of blank-separated hex
    bytes with named placeholders, the one conversion from such a text to message bytes, and the value codings of
    the parameter-change message. Nothing here sends anything: the processor turns the texts into messages and
    hands them to its one send path.
*/
namespace dizoda::protocol
{
/** Manufacturer and model bytes that begin every message of the instrument. */
constexpr juce::uint8 manufacturerId = 0x04;
constexpr juce::uint8 modelId = 0x0c;

/** Commands (byte 3). */
enum Command : juce::uint8
{
    bankDump = 0x01,
    storedPresetDump = 0x02,
    editBufferDump = 0x04,
    storePreset = 0x05,
    request = 0x06,
    globalsDump = 0x07,
    sequenceDump = 0x08,
    setupToggleOn = 0x12,
    setupToggleOff = 0x13,
    ccMap = 0x18,
    factoryResetGlobals = 0x1d,
    oneGlobal = 0x23,
    selectedParameter = 0x32,
    cancelGet = 0x35,
    presetReport = 0x36,
    parameterChange = 0x37
};

/** What byte 4 of a request (command 06) asks for. */
enum RequestKind : juce::uint8
{
    requestEditBuffer = 0x00,
    requestStoredPreset = 0x01,
    requestAllPresetsKind = 0x03,
    requestGlobals = 0x04,
    requestOneNrpn = 0x09
};

// Templates, as the engine fills them.
extern const char* const requestPanelSoundTemplate;
extern const char* const requestPresetTemplate;
extern const char* const requestAllPresetsTemplate;
extern const char* const requestGlobalTemplate;
extern const char* const requestNrpnParameterTemplate;
extern const char* const requestCurrentNrpnTemplate;
extern const char* const requestMappingTemplate;
extern const char* const ccMappingHeaderTemplate;
extern const char* const factoryCcMapTemplate;
extern const char* const globalSettingTemplate;
extern const char* const cancelGetTemplate;
extern const char* const parameterChangeTemplate;
extern const char* const panelSoundHeader;
extern const char* const sequenceHeader;
extern const char* const storePresetHeaderTemplate;
extern const char* const factoryResetGlobalsTemplate;
extern const char* const setupToggleOnTemplate;
extern const char* const setupToggleOffTemplate;

//==============================================================================
/** Turns a template text into bytes: tokens are split at every blank, tab, CR and LF (two separators in a row
    give an empty token), each token's hex digits are accumulated left to right (other characters skipped), and
    byte i is the low 8 bits of token i (0 for a token without a hex digit). */
juce::MemoryBlock bytesFromText (const juce::String& text);

/** The same bytes as one MIDI message. A text that gives no byte gives an empty message (nothing to send). */
juce::MidiMessage messageFromText (const juce::String& text);

/** Lower-case hex of the low 8 bits, two digits. */
juce::String twoDigitHex (int value);

/** Lower-case hex without leading zeros ("0" for zero). */
juce::String plainHex (int value);

/** Every byte as plain hex, joined by one blank. */
juce::String textFromBytes (const void* data, size_t size);

//==============================================================================
// Filled templates.
juce::String requestPanelSoundText (int sysexId);
juce::String requestPresetText (int slot);
juce::String requestAllPresetsText();
juce::String requestGlobalText();
juce::String requestNrpnParameterText (int nrpnMsb, int nrpnLsb, int sysexId);
juce::String requestCurrentNrpnText (int sysexId);
juce::String requestMappingText();
juce::String factoryCcMapText (int sysexId);
juce::String globalSettingText (int settingSysexId, int valueHigh, int valueLow);
juce::String cancelGetText();
juce::String parameterChangeText (int nrpnMsb, int nrpnLsb, int dataMsb, int dataLsb);

/** The bytes of parameterChangeText, built without the text (the path every parameter change takes). */
std::array<juce::uint8, 10> parameterChangeBytes (int nrpnMsb, int nrpnLsb, int dataMsb, int dataLsb) noexcept;
juce::String factoryResetGlobalsText();
juce::String setupToggleText (bool on);

/** The CC map: the header with the id, then for every property of the map (controller number -> parameter
    description) the controller, target / 128 and target % 128 with target = parameter ID + 1 (1 for an empty
    description); an entry whose description names no parameter, or whose controller is no 7-bit number, is left
    out. */
juce::String ccMappingText (const juce::ValueTree& ccMapping, const juce::ValueTree& parameterTree, int sysexId);

/** The preset message of the reader behind the edit-buffer header; empty when the reader holds no message. */
juce::String panelSoundText (const SysexReader& preset);

/** The preset message of the reader behind the "store in slot" header; empty when the reader holds no message
    or the slot is outside 0..255. */
juce::String storePresetText (const SysexReader& preset, int slot);

/** The sequence dump of the reader's current sequence (packed first); empty when it cannot be built. */
juce::String sequenceText (SysexReader& preset);

//==============================================================================
/** The data bytes of a parameter change. */
struct DataBytes
{
    int msb = 0, lsb = 0;
    bool operator== (const DataBytes& o) const noexcept { return msb == o.msb && lsb == o.lsb; }
};

/** 14-bit: v = x * 16383 truncated, MSB v / 128, LSB v % 128. */
DataBytes dataFor14Bits (float hostValue);

/** Stepped: v = convertFrom01 (x [+ 0.01 under Logic]) + 0.00001 truncated; above 127 split in two 7-bit bytes. */
DataBytes dataForStepped (const ParametersManager& parameters, int index, float hostValue, bool hostIsLogic);

/** On/off: 0 and the host value rounded (halves away from zero). */
DataBytes dataForOnOff (float hostValue);

/** The MIDI channel (1..16) of the instrument's receive channel preference value ("midi_channel_in"). */
int channelFromPreference (int midiChannelIn);

/** True for an instrument message: F0 04 0C and at least a command byte. */
bool isInstrumentSysex (const juce::MidiMessage& message);
} // namespace dizoda::protocol
