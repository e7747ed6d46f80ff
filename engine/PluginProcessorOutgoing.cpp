// Everything the processor composes for the instrument: the host's parameter setter and its three value senders,
// the NRPN control changes, the requests, and the senders of a preset, the sequence, the CC map and a global.
#include "PluginProcessor.h"

#include "AbletonVSTAutomationLoopFixer.h"
#include "InstrumentProtocol.h"
#include "SendingSuppression.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace protocol = dizoda::protocol;

namespace
{
constexpr int sequenceFirstStepIndex = 191;
constexpr int sequenceLastStepIndex = 192;
} // namespace

//==============================================================================
void PluginAudioProcessor::createAndSendSysex (const juce::String& text)
{
    const auto bytes = protocol::bytesFromText (text);

    if (! bytes.isEmpty())
        sendMidiMessage (juce::MidiMessage (bytes.getData(), (int) bytes.getSize()));
}

int PluginAudioProcessor::getSysexId() const
{
    return propertiesFile->getIntValue ("sysex_id", 0);
}

bool PluginAudioProcessor::isSendingAllowed() const
{
    return sendingEnabled && ! dizoda::ScopedSendingSuppressed::isSuppressedOnThisThread();
}

//==============================================================================
void PluginAudioProcessor::setParameter (int index, float newValue)
{
    if (! juce::isPositiveAndBelow (index, parametersManager.getNumParameters()))
    {
        parametersChanged = true;
        return;
    }

    if (parametersManager.getHostValue (index) == newValue)
        return;

    parametersChanged = true;
    parametersManager.setHostValue (index, newValue);

    // What goes out is the value the store kept (limited to 0..1), so every data byte stays a 7-bit byte.
    const float value = parametersManager.getHostValue (index);

    if (index == sequenceFirstStepIndex || index == sequenceLastStepIndex)
    {
        const int step = juce::jlimit (0, SysexReader::numSteps - 1, (int) parametersManager.convertFrom01 (index, value));

        {
            const juce::ScopedLock sl (presetLock);

            if (presetReader != nullptr)
            {
                if (index == sequenceFirstStepIndex)
                    presetReader->arpeg.firstStep = (juce::uint16) step;
                else
                    presetReader->arpeg.lastStep = (juce::uint16) step;
            }
        }

        if (isSendingAllowed())
            sendActiveSequenceToHardware();

        return;
    }

    const auto row = parametersManager.getParameterTree().getChild (index);

    if (! row.isValid())
        return;

    const auto structureId = row["StructureID"].toString();

    if (structureId.isNotEmpty() && structureId.getIntValue() > 0)
    {
        const int field = structureId.getIntValue();
        const juce::ScopedLock sl (presetLock);

        if (presetReader != nullptr && juce::isPositiveAndBelow (field, SysexReader::numPresetFields))
            presetReader->preset[field] = (juce::uint16) parametersManager.getPresetFieldValue (index);
    }

    if (! isSendingAllowed())
        return;

    // Live plays back a change that came from the instrument: stored above, not sent back.
    if (hostKind == dizoda::HostKind::abletonLive && automationLoopFixer != nullptr && automationLoopFixer->hasJustBeenChanged (index))
        return;

    const auto type = row["Type"].toString();

    if (type == "float" && (int) row["Min"] == 0 && (int) row["Max"] == 16383)
        sendValueTo14BitsMSBLSB (index, value, row);
    else if (type == "stepped")
        sendValueToSteppedMSB (index, value, row);
    else if (type == "bool")
        sendValueToOnOffMSB (index, value, row);
}

namespace
{
// A row that carries no NRPN number (the external CV maps) has nothing the instrument could take as a parameter
// change: it would arrive as NRPN 0/0.
bool nrpnOf (const juce::ValueTree& row, int& msb, int& lsb)
{
    const auto m = row["NRPNMSB"].toString(), l = row["NRPNLSB"].toString();

    if (m.isEmpty() || l.isEmpty())
        return false;

    msb = m.getIntValue();
    lsb = l.getIntValue();
    return juce::isPositiveAndBelow (msb, 128) && juce::isPositiveAndBelow (lsb, 128);
}
} // namespace

void PluginAudioProcessor::sendValueTo14BitsMSBLSB (int, float value, const juce::ValueTree& row)
{
    int nm, nl;

    if (nrpnOf (row, nm, nl) && isSendingAllowed())
    {
        const auto data = protocol::dataFor14Bits (value);
        setSelectedparameterAndValue (nm, nl, data.msb, data.lsb);
    }
}

void PluginAudioProcessor::sendValueToSteppedMSB (int index, float value, const juce::ValueTree& row)
{
    int nm, nl;

    if (nrpnOf (row, nm, nl) && isSendingAllowed())
    {
        const auto data = protocol::dataForStepped (parametersManager, index, value, hostKind == dizoda::HostKind::logic);

        if (juce::isPositiveAndBelow (data.msb, 128) && juce::isPositiveAndBelow (data.lsb, 128))
            setSelectedparameterAndValue (nm, nl, data.msb, data.lsb);
    }
}

void PluginAudioProcessor::sendValueToOnOffMSB (int, float value, const juce::ValueTree& row)
{
    int nm, nl;

    if (nrpnOf (row, nm, nl) && isSendingAllowed())
    {
        const auto data = protocol::dataForOnOff (value);
        setSelectedparameterAndValue (nm, nl, data.msb, data.lsb);
    }
}

void PluginAudioProcessor::setSelectedparameterAndValue (int nm, int nl, int dm, int dl)
{
    nrpnMSB = nm;
    nrpnLSB = nl;
    createAndSendSysex (protocol::parameterChangeText (nm, nl, dm, dl));
}

//==============================================================================
void PluginAudioProcessor::setSelectedParameter (int nm, int nl)
{
    nrpnMSB = nm;
    nrpnLSB = nl;
    createCCMidiMessage (99, nm);
    createCCMidiMessage (98, nl);
}

void PluginAudioProcessor::sendValueToOnOffMSB (int, float value)
{
    const int v = juce::roundToInt (value);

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

    createCCMidiMessage (0, slot / 16384);
    createCCMidiMessage (32, slot / 128);
    const int channel = protocol::channelFromPreference (propertiesFile->getIntValue ("midi_channel_in", 0));
    sendMidiMessage (juce::MidiMessage::programChange (channel, slot % 128));
}

void PluginAudioProcessor::createCCMidiMessage (int controller, int value)
{
    const int channel = protocol::channelFromPreference (propertiesFile->getIntValue ("midi_channel_in", 0));
    sendMidiMessage (juce::MidiMessage::controllerEvent (channel, controller & 0x7f, value & 0x7f));
}

//==============================================================================
void PluginAudioProcessor::sendActiveSequenceToHardware()
{
    juce::String text;
    {
        const juce::ScopedLock sl (presetLock);

        if (presetReader != nullptr)
            text = protocol::sequenceText (*presetReader);
    }

    if (text.isNotEmpty())
        createAndSendSysex (text);
}

void PluginAudioProcessor::sendToPanelSound (SysexReader preset)
{
    const auto text = protocol::panelSoundText (preset);

    if (text.isNotEmpty())
        createAndSendSysex (text);
}

void PluginAudioProcessor::sendToPanelSound()
{
    SysexReader copy;
    {
        const juce::ScopedLock sl (presetLock);

        if (presetReader == nullptr)
            return;

        presetReader->fillMemoryFromPreset();
        copy = *presetReader;
    }

    sendToPanelSound (copy);
}

void PluginAudioProcessor::requestPanelSound() { createAndSendSysex (protocol::requestPanelSoundText (getSysexId())); }

void PluginAudioProcessor::requestPreset (int slot)
{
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
    createAndSendSysex (protocol::cancelGetText());

    const juce::ScopedLock editorGuard (editorLock);

    if (editor != nullptr && panelLibrarian != nullptr)
        panelLibrarian->cancelPendingGet();
}

void PluginAudioProcessor::log (const juce::String& text)
{
    // The debug line is built and dropped: the editor writes no log in any build.
    const auto now = juce::Time::getCurrentTime();
    const auto line = juce::String (now.getHours()).paddedLeft ('0', 2) + ":" + juce::String (now.getMinutes()).paddedLeft ('0', 2) + ":"
                      + juce::String (now.getSeconds()).paddedLeft ('0', 2) + ":" + juce::String (now.getMilliseconds()).paddedLeft ('0', 3)
                      + " " + text;
    juce::ignoreUnused (line);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
