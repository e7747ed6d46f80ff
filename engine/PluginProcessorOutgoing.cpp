// Everything the processor composes for the instrument: the host's parameter setter and its three value senders,
// the NRPN control changes, the requests, and the senders of a preset, the sequence, the CC map and a global.
#include "PluginProcessor.h"

#include "InstrumentProtocol.h"
#include "ParameterRows.h"
#include "SendingSuppression.h"

// Turns parameter changes, requests and whole data sets into MIDI messages, which leave through
// sendMidiMessage. Dumps and requests start as text from the protocol functions and become bytes
// in createAndSendSysex, while parameter changes build their SysEx bytes directly and control
// changes go through createCCMidiMessage. The value senders ask isSendingAllowed first, so values
// set under a ScopedSendingSuppressed are not sent; requests and dumps do not ask. The preset and
// the CC map are turned into text or copied under their locks, and sent after the lock is
// released.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace protocol = dizoda::protocol;

//==============================================================================
void PluginAudioProcessor::createAndSendSysex (const juce::String& text)
{
    const auto bytes = protocol::bytesFromText (text);

    // Text that yields no bytes sends nothing, so callers may pass an empty text.
    if (! bytes.isEmpty())
        sendMidiMessage (juce::MidiMessage (bytes.getData(), (int) bytes.getSize()));
}

int PluginAudioProcessor::getSysexId() const
{
    return propertiesFile->getIntValue ("sysex_id", 0);
}

// Both conditions must hold. The suppression counts for the calling thread only: while one thread
// loads a preset silently, a change made on another thread still goes out.
bool PluginAudioProcessor::isSendingAllowed() const
{
    return sendingEnabled && ! dizoda::ScopedSendingSuppressed::isSuppressedOnThisThread();
}

namespace
{
// A row that carries no NRPN number (the external CV maps) has nothing the instrument could take as a parameter
// change: it would arrive as NRPN 0/0.
bool hasSendableNrpn (const ParameterRow& row)
{
    // Each number travels as one 7-bit MIDI data byte, so 127 is the highest that fits.
    return row.hasNrpn && juce::isPositiveAndBelow (row.nrpnMsb, 128) && juce::isPositiveAndBelow (row.nrpnLsb, 128);
}
} // namespace

void PluginAudioProcessor::sendValueTo14BitsMSBLSB (int, float value, const ParameterRow& row)
{
    if (hasSendableNrpn (row) && isSendingAllowed())
    {
        const auto data = protocol::dataFor14Bits (value);
        setSelectedparameterAndValue (row.nrpnMsb, row.nrpnLsb, data.msb, data.lsb);
    }
}

void PluginAudioProcessor::sendValueToSteppedMSB (int index, float value, const ParameterRow& row)
{
    if (hasSendableNrpn (row) && isSendingAllowed())
    {
        const auto data = protocol::dataForStepped (parametersManager, index, value, hostKind == dizoda::HostKind::logic);

        // A stepped value can map to bytes outside 0 to 127; such a change is dropped whole,
        // because a byte of 128 or more inside a SysEx message would be read as a status byte.
        if (juce::isPositiveAndBelow (data.msb, 128) && juce::isPositiveAndBelow (data.lsb, 128))
            setSelectedparameterAndValue (row.nrpnMsb, row.nrpnLsb, data.msb, data.lsb);
    }
}

void PluginAudioProcessor::sendValueToOnOffMSB (int, float value, const ParameterRow& row)
{
    if (hasSendableNrpn (row) && isSendingAllowed())
    {
        const auto data = protocol::dataForOnOff (value);
        setSelectedparameterAndValue (row.nrpnMsb, row.nrpnLsb, data.msb, data.lsb);
    }
}

// Sends number and value together in one SysEx message, and remembers the number as the current
// selection. The callers have already checked the ranges and whether sending is allowed.
void PluginAudioProcessor::setSelectedparameterAndValue (int nm, int nl, int dm, int dl)
{
    nrpnMSB = nm;
    nrpnLSB = nl;

    // The bytes of the filled template "F0 04 0C 37 01 nrpn_msb nrpn_lsb data_msb data_lsb F7", built directly:
    // this runs for every parameter change.
    const auto bytes = protocol::parameterChangeBytes (nm, nl, dm, dl);
    sendMidiMessage (juce::MidiMessage (bytes.data(), (int) bytes.size()));
}

//==============================================================================
void PluginAudioProcessor::setSelectedParameter (int nm, int nl)
{
    nrpnMSB = nm;
    nrpnLSB = nl;
    createCCMidiMessage (99, nm);
    createCCMidiMessage (98, nl);
}

// Unlike the overload that takes a row, this one names no parameter: the value applies to the NRPN
// selected last, so setSelectedParameter has to come first.
void PluginAudioProcessor::sendValueToOnOffMSB (int, float value)
{
    const int v = juce::roundToInt (value);

    // -1 means no value. Without this test the 7-bit mask in createCCMidiMessage would turn it
    // into 127.
    if (v != -1 && isSendingAllowed())
    {
        createCCMidiMessage (6, 0);
        createCCMidiMessage (38, v);
    }
}

void PluginAudioProcessor::sendBankSelectAndProgramChange (int slot)
{
    if (! juce::isPositiveAndBelow (slot, 256))
        return;

    // The bank goes out before the program change, which picks a program within the bank selected
    // last. Slot 200 gives controller 0 = 0, controller 32 = 1 and program 72.
    createCCMidiMessage (0, slot / 16384);
    createCCMidiMessage (32, slot / 128);
    const int channel = protocol::channelFromPreference (propertiesFile->getIntValue ("midi_channel_in", 0));
    sendMidiMessage (juce::MidiMessage::programChange (channel, slot % 128));
}

void PluginAudioProcessor::createCCMidiMessage (int controller, int value)
{
    // The channel preference is read for every message, so a changed setting applies from the next
    // one on.
    const int channel = protocol::channelFromPreference (propertiesFile->getIntValue ("midi_channel_in", 0));
    sendMidiMessage (juce::MidiMessage::controllerEvent (channel, controller & 0x7f, value & 0x7f));
}

//==============================================================================
void PluginAudioProcessor::sendActiveSequenceToHardware()
{
    juce::String text;
    {
        const juce::ScopedLock sl (presetLock);

        // With no preset reader the text stays empty and nothing is sent.
        if (presetReader != nullptr)
            text = protocol::sequenceText (*presetReader);
    }

    if (text.isNotEmpty())
        createAndSendSysex (text);
}

// Works on the caller's own copy, so it needs no lock.
void PluginAudioProcessor::sendToPanelSound (SysexReader preset)
{
    const auto text = protocol::panelSoundText (preset);

    if (text.isNotEmpty())
        createAndSendSysex (text);
}

void PluginAudioProcessor::sendToPanelSound()
{
    // Runs before the copy is taken, so whatever it changes in the preset is part of what is sent.
    flushHostChanges();
    SysexReader copy;
    {
        const juce::ScopedLock sl (presetLock);

        if (presetReader == nullptr)
            return;

        // Has to precede the copy, which then carries the memory filled from the preset's current
        // values.
        presetReader->fillMemoryFromPreset();
        copy = *presetReader;
    }

    sendToPanelSound (copy);
}

void PluginAudioProcessor::requestPanelSound() { createAndSendSysex (protocol::requestPanelSoundText (getSysexId())); }

void PluginAudioProcessor::requestPreset (int slot)
{
    // Slots run from 0 to 255; a request for any other is silently ignored.
    if (juce::isPositiveAndBelow (slot, 256))
        createAndSendSysex (protocol::requestPresetText (slot));
}

void PluginAudioProcessor::requestAllPresets() { createAndSendSysex (protocol::requestAllPresetsText()); }

void PluginAudioProcessor::requestGlobal() { createAndSendSysex (protocol::requestGlobalText()); }

void PluginAudioProcessor::requestCurrentNrpn() { createAndSendSysex (protocol::requestCurrentNrpnText (getSysexId())); }

void PluginAudioProcessor::requestNrpnParameter (int nm, int nl)
{
    createAndSendSysex (protocol::requestNrpnParameterText (nm, nl, getSysexId()));
}

void PluginAudioProcessor::requestMapping() { createAndSendSysex (protocol::requestMappingText()); }

void PluginAudioProcessor::sendCCMappingToHardware()
{
    juce::String text;
    {
        // The lock covers only composing the text from the map, not the sending.
        const juce::ScopedLock sl (ccMappingLock);
        text = protocol::ccMappingText (ccMapping, parametersManager.getParameterTree(), getSysexId());
    }

    createAndSendSysex (text);
}

void PluginAudioProcessor::sendGlobalSysexToHardware (int settingSysexId, int valueHigh, int valueLow)
{
    createAndSendSysex (protocol::globalSettingText (settingSysexId, valueHigh, valueLow));
}

void PluginAudioProcessor::cancellGet()
{
    // The instrument is told first, whether or not an editor is open.
    createAndSendSysex (protocol::cancelGetText());

    // Held across the null checks and the call, so code that takes the same lock cannot remove the
    // editor or librarian in between.
    const juce::ScopedLock editorGuard (editorLock);

    if (editor != nullptr && panelLibrarian != nullptr)
        panelLibrarian->cancelPendingGet();
}

void PluginAudioProcessor::log (const juce::String& text)
{
    // The debug line is built and dropped: the editor writes no log in any build.
    const auto now = juce::Time::getCurrentTime();
    // Padding keeps the fields at a fixed width: 7 ms past 9:05:03 gives "09:05:03:007".
    const auto line = juce::String (now.getHours()).paddedLeft ('0', 2) + ":" + juce::String (now.getMinutes()).paddedLeft ('0', 2) + ":"
                      + juce::String (now.getSeconds()).paddedLeft ('0', 2) + ":" + juce::String (now.getMilliseconds()).paddedLeft ('0', 3)
                      + " " + text;
    juce::ignoreUnused (line);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
