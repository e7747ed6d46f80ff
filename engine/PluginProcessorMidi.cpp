// The processor's MIDI link to the instrument: ports, transports, and the messages the processor itself needs.
// The full protocol (requests, dumps, NRPN, the port watch) is built on top of these entry points.
#include "PluginProcessor.h"

#include "AbletonVSTAutomationLoopFixer.h"
#include "AutomationTimers.h"

// Carries MIDI between the instrument and the processor and keeps host parameters and the current
// preset in step. Outgoing messages pass through sendMidiMessage, which tests that this instance
// is active, and then sendToTransport; incoming ones go to the librarian under the same test. A
// port name is looked up afresh at each open and remembered in the properties only once the port
// has opened. Loading a preset fills the reader under presetLock, then announces the mapped fields
// to the host, which leads back through setParameter into that same preset. Detection of
// unremembered ports reads the lists that rescanMidiPorts fills, so the scan has to come first.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// Returns the identifier of the first device with exactly this name, or an empty string when there
// is none; the callers take the empty string as a refusal.
juce::String findDeviceIdentifier (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& name)
{
    for (const auto& device : devices)
        if (device.name == name)
            return device.identifier;

    return {};
}
} // namespace

//==============================================================================
void PluginAudioProcessor::rescanMidiPorts()
{
    // The lists are emptied first because the loops below append; a second scan would otherwise
    // list each port twice.
    midiInputNames.clear();
    midiOutputNames.clear();

    for (const auto& device : juce::MidiInput::getAvailableDevices())
        midiInputNames.add (device.name);

    for (const auto& device : juce::MidiOutput::getAvailableDevices())
        midiOutputNames.add (device.name);
}

// Opens a named input and stores it in slot 2 for the keyboard controller, or in the main slot for
// any other number. All failures return before a member or property is touched, so the earlier
// port and its remembered name stay in place.
bool PluginAudioProcessor::openMidiIn (const juce::String& name, bool, int slot)
{
    if (! pluginInstanceIsActive || name.isEmpty())
        return false;

    const auto identifier = findDeviceIdentifier (juce::MidiInput::getAvailableDevices(), name);

    if (identifier.isEmpty())
        return false;

    auto input = juce::MidiInput::openDevice (identifier, this);

    if (input == nullptr)
        return false;

    // A JUCE input delivers nothing until it is started. Callbacks can therefore arrive from here
    // on, even before the slot below owns the port.
    input->start();

    if (slot == 2)
    {
        // The move destroys the input that held this slot before, which closes it.
        kbControllerInput = std::move (input);
        propertiesFile->setValue ("KbControllerInput", name);
    }
    else
    {
        midiInput = std::move (input);
        propertiesFile->setValue ("DefaultMidiInput", name);
    }

    return true;
}

// Works as openMidiIn does, but an output has a single slot and needs no start call.
bool PluginAudioProcessor::openMidiOut (const juce::String& name, bool)
{
    if (! pluginInstanceIsActive || name.isEmpty())
        return false;

    const auto identifier = findDeviceIdentifier (juce::MidiOutput::getAvailableDevices(), name);

    if (identifier.isEmpty())
        return false;

    auto output = juce::MidiOutput::openDevice (identifier);

    if (output == nullptr)
        return false;

    midiOutput = std::move (output);
    propertiesFile->setValue ("DefaultMidiOutput", name);
    return true;
}

// Reopens the ports saved by earlier opens. In Pro Tools only the output is opened, so both the
// main input and the keyboard controller are left alone there.
void PluginAudioProcessor::openRememberedMidiPorts()
{
    const bool proTools = hostType.isProTools();
    const auto inputName = propertiesFile->getValue ("DefaultMidiInput");
    const auto outputName = propertiesFile->getValue ("DefaultMidiOutput");
    const auto kbName = propertiesFile->getValue ("KbControllerInput");

    if (! proTools && inputName.isNotEmpty())
        openMidiIn (inputName, false, 1);

    if (outputName.isNotEmpty())
        openMidiOut (outputName, false);

    // Detection runs only when neither name is remembered. One saved name is enough to keep the
    // user's choice from being overridden.
    if (inputName.isEmpty() && outputName.isEmpty())
    {
        juce::String detectedIn, detectedOut;

        // The loop has no early exit, so the last matching name wins: with matches at positions 1
        // and 3, the port at 3 is taken.
        for (const auto& name : midiInputNames)
            if (name.contains ("Dizoda"))
                detectedIn = name;

        for (const auto& name : midiOutputNames)
            if (name.contains ("Dizoda"))
                detectedOut = name;

        // Both directions must be found, since an input without its output, or the reverse, gives
        // no two-way link.
        if (detectedIn.isNotEmpty() && detectedOut.isNotEmpty())
        {
            if (! proTools)
                openMidiIn (detectedIn, false, 1);

            openMidiOut (detectedOut, false);
        }
    }

    // The keyboard port is skipped when it is also the remembered main input, so that one device
    // is not opened for both slots.
    if (! proTools && kbName.isNotEmpty() && kbName != "None" && kbName != inputName)
        openMidiIn (kbName, false, 2);
}

// Tells the other side of the link to quit, in the form its transport understands. Mode 0 has no
// other side, so nothing happens there.
void PluginAudioProcessor::closeTransport()
{
    if (transportMode == 2)
    {
        juce::MemoryBlock quit;
        // The length is given explicitly because the text starts with a zero byte: the 5 bytes are
        // that zero and the four letters. A length measured as a C string would be 0.
        quit.append ("\0quit", 5);
        ZelkInterprocessConnection::sendMessage (quit);
        // Disconnecting comes after the send, as the quit message needs the connection still open.
        ZelkInterprocessConnection::disconnect();
    }
    else if (transportMode == 1)
    {
        juce::MemoryOutputStream out;
        juce::ValueTree ("quit").writeToStream (out);
        sendMessageToWorker (out.getMemoryBlock());
    }
}

//==============================================================================
bool PluginAudioProcessor::sendMidiMessage (const juce::MidiMessage& message)
{
    if (! pluginInstanceIsActive)
        return false;

    sendToTransport (message);
    return true;
}

void PluginAudioProcessor::sendToTransport (const juce::MidiMessage& message)
{
    if (transportMode == 0 && midiOutput != nullptr)
        midiOutput->sendMessageNow (message);
}

void PluginAudioProcessor::requestPanelSound() {}

void PluginAudioProcessor::sendToPanelSound() {}

// Stops a running request on both sides: the instrument gets the cancel message, then the
// librarian drops its pending get. An inactive instance sends nothing but still clears the
// librarian.
void PluginAudioProcessor::cancellGet()
{
    const juce::uint8 cancel[] = { 0xf0, 0x04, 0x0c, 0x35, 0xf7 };
    sendMidiMessage (juce::MidiMessage (cancel, (int) sizeof (cancel)));

    if (panelLibrarian != nullptr)
        panelLibrarian->cancelPendingGet();
}

//==============================================================================
void PluginAudioProcessor::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
{
    if (! pluginInstanceIsActive)
        return;

    if (panelLibrarian != nullptr)
        panelLibrarian->handleIncomingMidiMessage (source, message);
}

void PluginAudioProcessor::handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int bytesSoFar, double)
{
    // The count is the running total for the message in progress, so it is assigned rather than
    // added.
    numBytesSoFar = bytesSoFar;
}

void PluginAudioProcessor::timerCallback (int timerID)
{
    if (timerID == 1)
    {
        programChangeSettled = true;
        // JUCE timers repeat until stopped; stopping here makes timer 1 fire once per start.
        stopTimer (1);
    }
}

void PluginAudioProcessor::messageReceived (const juce::MemoryBlock&) {}

void PluginAudioProcessor::handleMessageFromSlave (const juce::MemoryBlock&) {}

//==============================================================================
void PluginAudioProcessor::setParameter (int index, float newValue)
{
    // Rejects negative indices and an index equal to the count, so the calls below see only
    // existing rows.
    if (! juce::isPositiveAndBelow (index, parametersManager.getNumParameters()))
        return;

    // An unchanged value ends here, leaving the preset and the changed flag untouched.
    if (parametersManager.getHostValue (index) == newValue)
        return;

    // The new value has to be stored before getPresetFieldValue is called below, because that call
    // receives only the index and not the value.
    parametersManager.setHostValue (index, newValue);

    // The value is written back into the current preset's field, when the parameter has one.
    const auto structureId = parametersManager.getParameterTree().getChild (index)["StructureID"].toString();

    if (structureId.isNotEmpty())
    {
        const int field = structureId.getIntValue();
        const juce::ScopedLock sl (presetLock);

        if (presetReader != nullptr && juce::isPositiveAndBelow (field, SysexReader::numPresetFields))
            presetReader->preset[field] = (juce::uint16) parametersManager.getPresetFieldValue (index);
    }

    parametersChanged = true;
}

//==============================================================================
void PluginAudioProcessor::loadPreset (const juce::File& file, bool echo)
{
    if (! file.existsAsFile())
        return;

    // The folder is remembered even though the contents have not been read yet.
    propertiesFile->setValue ("PresetSelectorFolder", file.getParentDirectory().getFullPathName());
    loadPreset (SysexReader (file), echo);
}

// Replaces the current preset and announces it to the host. With echo set, sending stays enabled
// while the fields are announced; otherwise it is off for each of them.
void PluginAudioProcessor::loadPreset (SysexReader reader, bool echo)
{
    {
        // The lock covers only the copy. It is released before the host is notified, so host
        // callbacks do not run while it is held.
        const juce::ScopedLock sl (presetLock);
        presetReader->fillPresetFromMemory (reader.sysexData);
        sequence = presetReader->arpeg;
    }

    const bool wasSending = sendingEnabled;
    // The two sequence limits are announced with sending off whatever echo says, and the earlier
    // setting is put back afterwards.
    sendingEnabled = false;
    setParameterNotifyingHost (191, parametersManager.convertTo01 (191, sequence.firstStep));
    setParameterNotifyingHost (192, parametersManager.convertTo01 (192, sequence.lastStep));
    sendingEnabled = wasSending;

    // Every preset field is announced through the first parameter row that stores it.
    const auto tree = parametersManager.getParameterTree();
    // The value -1 marks a field that no parameter row stores; such fields are skipped in the loop
    // that announces them.
    std::vector<int> rowForField (SysexReader::numPresetFields, -1);

    // Counting down lets the lowest row win: if rows 3 and 7 both store field 12, 7 is entered
    // first and then overwritten by 3.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto structureId = tree.getChild (i)["StructureID"].toString();

        if (structureId.isNotEmpty() && juce::isPositiveAndBelow (structureId.getIntValue(), SysexReader::numPresetFields))
            rowForField[(size_t) structureId.getIntValue()] = i;
    }

    for (int field = 0; field < SysexReader::numPresetFields; ++field)
    {
        const int id = rowForField[(size_t) field];

        if (id < 0)
            continue;

        const auto row = tree.getChild (id);
        int w;

        {
            const juce::ScopedLock sl (presetLock);
            w = presetReader->preset[field];
        }

        const auto stepText = row["MidiStepSize"].toString();
        float x;

        if (stepText.isNotEmpty())
        {
            double step;

            if (stepText.containsChar ('/'))
            {
                const int denominator = stepText.fromFirstOccurrenceOf ("/", false, false).getIntValue();
                step = denominator != 0 ? stepText.getIntValue() / denominator : 0;
            }
            else
            {
                // A decimal comma is turned into a point first, so \"0,5\" reads as 0.5; parsing
                // would otherwise stop at the comma and give 0.
                step = stepText.replaceCharacter (',', '.').getDoubleValue();
            }

            // A step of 64 is treated as a switch: a stored 0 becomes 0.0 and any larger value,
            // such as 1 or 127, becomes 1.0. Other steps go through the parameter's own range.
            x = step == 64.0 ? (w > 0 ? 1.0f : 0.0f) : parametersManager.convertTo01 (id, (float) w);
        }
        else if (row["Label"].toString().contains ("| |"))
        {
            x = parametersManager.convertTo01 (id, (float) w);
        }
        else
        {
            // Without a step or a divided label the field is scaled over 14 bits: 0 gives 0.0,
            // 16383 gives 1.0 and 8192 about 0.5.
            x = (float) (w / 16383.0);
        }

        const bool wasSendingField = sendingEnabled;
        sendingEnabled = echo;
        setParameterNotifyingHost (id, x);
        sendingEnabled = wasSendingField;
    }

    // Set unconditionally, because setParameter leaves the flag alone for values equal to the old
    // ones.
    parametersChanged = true;
    sendChangeMessage();
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
