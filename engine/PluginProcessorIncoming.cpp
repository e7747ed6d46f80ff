// What comes from the instrument (and the keyboard controller, and the host when it stands in for the instrument):
// the order of handling and the instrument's SysEx replies and dumps.
#include "PluginProcessor.h"

#include "InstrumentProtocol.h"
#include "SendingSuppression.h"

// Takes each incoming message through one path: handleIncoming shows it to the open editor page
// and librarian, then sends SysEx to handleInstrumentSysex and channel messages to
// handleChannelMessage. The SysEx dispatcher picks a receive method by the command byte, and that
// method updates the loaded preset, the settings file, the CC map or the hardware-bank files.
// Pointers to the editor and librarian are used under editorLock, the loaded preset under
// presetLock and the CC map under ccMappingLock. Values reported to the host from a sequence dump
// go out with sending suppressed, so they do not return to the instrument.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace protocol = dizoda::protocol;

namespace
{
constexpr int numSlots = 256;

// The number is padded to three digits, so slot 7 becomes 007.syx and slot 255 becomes 255.syx.
// Writing and looking up a slot both go through this name, so changing it would orphan files
// already on disk.
juce::File slotFile (const juce::File& folder, int slot)
{
    return folder.getChildFile (juce::String (slot).paddedLeft ('0', 3) + ".syx");
}

// Replaces the file's content with the bytes so that a crash mid-write leaves the old file whole.
bool writeWhole (const juce::File& file, const void* data, size_t size)
{
    // The temporary file is created beside the target and swapped in only after the write
    // succeeded. If the write fails, the target is untouched and the destructor removes the
    // leftover.
    juce::TemporaryFile temp (file);

    if (! temp.getFile().replaceWithData (data, size))
        return false;

    return temp.overwriteTargetFileWithTemporary();
}
} // namespace

//==============================================================================
void PluginAudioProcessor::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
{
    // Host MIDI arrives through applyHostRecord with a null source and so gets an empty name. The
    // isNotEmpty test in handleIncoming then keeps it from matching a keyboard controller setting
    // that is itself empty.
    handleIncoming (message, source != nullptr ? source->getName() : juce::String());
}

void PluginAudioProcessor::handleIncoming (const juce::MidiMessage& message, const juce::String& sourceName)
{
    if (! pluginInstanceIsActive)
        return;

    // The keyboard controller plays the instrument through the editor: passed on untouched.
    if (sourceName.isNotEmpty() && sourceName == propertiesFile->getValue ("KbControllerInput"))
    {
        // Returning here means keyboard input never reaches the librarian or the parameter
        // handlers, so its knobs and program changes do not alter the state kept for the
        // instrument.
        sendMidiMessage (message);
        return;
    }

    {
        // The lock covers just these two calls and is released before the handlers below, which
        // take it again where they need it. The librarian therefore sees a message before the
        // processor has acted on it.
        const juce::ScopedLock editorGuard (editorLock);

        if (editor != nullptr && (message.isController() || message.isNoteOn() || message.isPitchWheel()))
            editor->triggerMidiLed();

        if (panelLibrarian != nullptr)
            panelLibrarian->handleIncomingMidiMessage (nullptr, message);
    }

    if (message.isSysEx())
    {
        // The message is complete: the next one counts its bytes from zero.
        numBytesSoFar = 0;
        handleInstrumentSysex (message);
    }
    else if (message.isProgramChange() || message.isController() || message.isPitchWheel())
    {
        // Notes and other message kinds end after the LED and librarian step above; they carry no
        // parameter or preset state.
        handleChannelMessage (message);
    }
}

void PluginAudioProcessor::handleInstrumentSysex (const juce::MidiMessage& message)
{
    if (! protocol::isInstrumentSysex (message))
        return;

    // The raw data includes the leading F0, so index 3 is the third byte after it.
    const auto* d = message.getRawData();
    const int size = message.getRawDataSize();

    switch (d[3])
    {
        case protocol::editBufferDump:
            if (size == SysexReader::presetMessageSize)
                receiveEditBuffer (message);
            break;

        case protocol::storedPresetDump:
            if (size == SysexReader::presetMessageSize)
                receiveStoredPreset (message);
            break;

        case protocol::globalsDump:
            receiveGlobals (message);
            break;

        case protocol::oneGlobal:
            receiveOneGlobal (message);
            break;

        case protocol::ccMap:
            receiveCcMap (message);
            break;

        case protocol::sequenceDump:
            receiveSequence (message);
            break;

        case protocol::selectedParameter:
            if (size >= 6)
            {
                sysexReceived = true;
                // The size test guarantees that bytes 4 and 5 exist. They name a parameter just as
                // CC 99 and CC 98 do.
                selectNrpn (d[4], d[5]);
            }
            break;

        case protocol::presetReport:
            // Two 7-bit bytes form the slot number: 1 and 2 give 130. The range is checked in
            // receivePresetReport.
            if (size >= 6)
                receivePresetReport (d[4] * 128 + d[5]);
            break;

        default:
            break;
    }
}

//==============================================================================
void PluginAudioProcessor::receiveEditBuffer (const juce::MidiMessage& message)
{
    // Set before decoding, so a reply counts as received even when its content is then dropped.
    sysexReceived = true;

    // A dump that does not decode changes nothing.
    SysexReader received;

    if (! received.fillPresetFromSysex (message))
        return;

    loadPreset (received, false);

    {
        const juce::ScopedLock editorGuard (editorLock);

        if (editor != nullptr)
            editor->postEditorCommand (EditorCommand::instrumentAnswered);

        if (panelLibrarian != nullptr)
            panelLibrarian->setSelectorsRefresh();
    }

    // Reached only after a dump has decoded, so an unreadable reply does not mark the instrument
    // as connected.
    propertiesFile->setValue ("HardwareIsConnected", true);
    propertiesFile->saveIfNeeded();
}

void PluginAudioProcessor::receiveStoredPreset (const juce::MidiMessage& message)
{
    sysexReceived = true;

    const auto* d = message.getRawData();
    // The two bytes can express 0 to 16383, for example 1 and 44 give 172, hence the range check
    // before a file name is built from the result.
    const int slot = d[5] * 128 + d[6];
    SysexReader received;
    const juce::ScopedLock editorGuard (editorLock);

    // A slot the instrument does not have, or a dump that does not decode, is dropped: no stray mirror file.
    if (panelLibrarian == nullptr || ! juce::isPositiveAndBelow (slot, numSlots) || ! received.fillPresetFromSysex (message))
        return;

    // While the librarian rewrites its mirror from a bank dump the slot's file waits for it: the stored preset is
    // newer than the dump and must not be overwritten by it.
    panelLibrarian->whenMirrorIsFree ([this, message, slot, name = received.getPresetName()]
                                      { writeStoredPreset (message, slot, name); });
}

void PluginAudioProcessor::writeStoredPreset (const juce::MidiMessage& message, int slot, const juce::String& presetName)
{
    // Taken again because the callback may run later, when receiveStoredPreset has returned and
    // released its own hold. If it runs at once on the same thread, the lock is re-entrant. The
    // lambda holds its own copy of the message for the same reason.
    const juce::ScopedLock editorGuard (editorLock);
    const auto file = slotFile (getHardwareBankFolder(), slot);

    // The page may have closed while the preset waited for the mirror's rewrite: the file is still written.
    if (panelLibrarian == nullptr)
    {
        writeWhole (file, message.getRawData(), (size_t) message.getRawDataSize());
        return;
    }

    if (file.existsAsFile())
    {
        // This has to come before the write below, which would make the file exist in every case.
        // A warning is posted when the mirror knows the slot under another name and the librarian
        // has not written a bank dump.
        const auto mirrorName = panelLibrarian->getMirrorPresetName (slot);

        if (mirrorName.isNotEmpty() && mirrorName != presetName && ! panelLibrarian->hasWrittenBankDump())
            panelLibrarian->postLibrarianCommand (LibrarianCommand::warnAboutSync);
    }

    writeWhole (file, message.getRawData(), (size_t) message.getRawDataSize());

    // Until the program change has settled, only the mirror file is updated. Afterwards the stored
    // preset also becomes the current one, loaded from the file just written, so the write must
    // stay ahead of this block.
    if (programChangeSettled)
    {
        panelLibrarian->postLibrarianCommand (LibrarianCommand::reloadHardwareBank);
        loadPreset (file, false);
        panelLibrarian->setSelectorsRefresh();
        currentPreset = slot;
        panelLibrarian->setRowActive (slot, -1);
        parametersChanged = true;
    }
}

// The length is stored in place of the firmware version: a 40-byte reply leaves "Invalid sysex:
// 40" there.
void PluginAudioProcessor::recordInvalidSysex (int length)
{
    // The reply was not the instrument's: say so, and do not count the instrument as connected.
    propertiesFile->setValue ("FirmwareVersion", "Invalid sysex: " + juce::String (length));
    propertiesFile->saveIfNeeded();

    {
        const juce::ScopedLock editorGuard (editorLock);

        if (editor != nullptr)
            editor->startEditorTimer (EditorTimer::recall, 10);
    }
}

void PluginAudioProcessor::receiveGlobals (const juce::MidiMessage& message)
{
    sysexReceived = true;

    SysexReader globals;

    // The length is compared first, so a reply of the wrong size is never handed to the decoder.
    if (message.getRawDataSize() != SysexReader::globalsMessageSize || ! globals.fillGlobalsFromSysex (message))
    {
        recordInvalidSysex (message.getRawDataSize());
        return;
    }

    for (const auto& row : globalSettings)
    {
        const auto structureId = row["StructureID"].toString();

        // A row takes part when its Disabled text is empty and its StructureID is a valid index
        // into the decoded words. The index check keeps a bad table entry from reading outside the
        // array.
        if (row["Disabled"].toString().isEmpty() && structureId.isNotEmpty()
            && juce::isPositiveAndBelow (structureId.getIntValue(), SysexReader::numGlobalWords))
            propertiesFile->setValue (row["Name"].toString(), (int) globals.globals[structureId.getIntValue()]);
    }

    // Three words are joined with dots, so 2, 1 and 5 are stored as "2.1.5".
    propertiesFile->setValue ("FirmwareVersion",
                              juce::String (globals.globals[47]) + "." + juce::String (globals.globals[48]) + "." + juce::String (globals.globals[49]));
    propertiesFile->setValue ("HardwareIsConnected", true);

    const int slot = globals.globals[2];

    if (juce::isPositiveAndBelow (slot, numSlots))
    {
        currentPreset = slot;
        // Sixteen slots make a bank: slot 37 gives bank 2. The value goes straight to the
        // parameter store, because the route through handleControlChange would reset currentPreset
        // to -1.
        parametersManager.setValue (bankNumIndex, (float) (slot / 16));

        const juce::ScopedLock editorGuard (editorLock);

        if (panelLibrarian != nullptr)
        {
            // The selector is moved only while it is showing the hardware bank; a user browsing
            // another folder keeps their place.
            if (propertiesFile->getValue ("PresetSelectorFolder") == getHardwareBankFolder().getFullPathName())
                panelLibrarian->setCurrentPresetFile (slotFile (getHardwareBankFolder(), slot));

            panelLibrarian->setRowActive (slot, -1);
        }
    }

    requestNrpnParameter (6, 32);
    propertiesFile->saveIfNeeded();

    {
        const juce::ScopedLock editorGuard (editorLock);

        if (editor != nullptr)
            editor->startEditorTimer (EditorTimer::recall, 60);
    }
}

void PluginAudioProcessor::receiveOneGlobal (const juce::MidiMessage& message)
{
    sysexReceived = true;

    // Exactly nine bytes are required, which also makes the reads of bytes 4 to 6 below valid.
    if (message.getRawDataSize() != 9)
    {
        recordInvalidSysex (message.getRawDataSize());
        return;
    }

    const auto* d = message.getRawData();
    const int settingId = d[4];
    // High byte first: 1 and 3 give 131.
    const int value = d[5] * 128 + d[6];

    for (const auto& row : globalSettings)
    {
        if (row["SysexID"].toString().isEmpty() || row["SysexID"].toString().getIntValue() != settingId)
            continue;

        if (row["Disabled"].toString().isEmpty() && row["StructureID"].toString().isNotEmpty())
        {
            const auto name = row["Name"].toString();
            propertiesFile->setValue (name, value);

            // The order matters: the position in this list is added to 179 to find the preset
            // word, so ext_gate_map at position 2 goes to word 181. These settings are kept in the
            // loaded preset as well as in the settings file.
            static const char* const externalMaps[] = { "ext_pitch_map", "ext_vol_map", "ext_gate_map", "ext_gate_invert" };

            for (int i = 0; i < 4; ++i)
            {
                if (name == externalMaps[i])
                {
                    const juce::ScopedLock sl (presetLock);

                    if (presetReader != nullptr)
                        presetReader->preset[179 + i] = (juce::uint16) value;
                }
            }
        }

        // The first row with this SysexID decides, even when it is disabled and nothing was
        // stored.
        break;
    }

    propertiesFile->saveIfNeeded();

    {
        const juce::ScopedLock editorGuard (editorLock);

        if (editor != nullptr)
            editor->startEditorTimer (EditorTimer::recall, 60);
    }
}

void PluginAudioProcessor::receiveCcMap (const juce::MidiMessage& message)
{
    sysexReceived = true;

    const auto* d = message.getRawData();
    const int size = message.getRawDataSize();
    const auto parameters = parametersManager.getParameterTree();
    juce::ValueTree received ("CCMAPPING");

    // Entries are three bytes long and start at byte 16. The bound leaves out the closing F7: with
    // 23 bytes, entries begin at 16 and 19, and the last one ends at byte 21.
    for (int i = 16; i <= size - 4; i += 3)
    {
        const int cc = d[i];
        // The number in the message is one higher than the child index, so bytes 0 and 5 select
        // child 4. A zero becomes -1 and, like child 0, leaves the description empty.
        const int r = d[i + 1] * 128 + d[i + 2] - 1;

        // These are the MIDI channel mode messages for all sound off, reset all controllers and
        // all notes off, so they are not offered as knobs.
        if (cc == 120 || cc == 121 || cc == 123)
            continue;

        juce::String description;

        if (r > 0 && r < parameters.getNumChildren())
            description = parameters.getChild (r)["Description"].toString();

        received.setProperty (juce::String (cc), description, nullptr);
    }

    juce::String xml;
    {
        const juce::ScopedLock sl (ccMappingLock);
        // This replaces the whole property set, so a controller absent from the dump loses its old
        // mapping. handleControlChange reads the map under the same lock and looks the parameter
        // up by this description. The XML is made here so that the file can be saved after the
        // lock is released.
        ccMapping.copyPropertiesFrom (received, nullptr);
        xml = ccMapping.toXmlString();
    }

    propertiesFile->setValue ("CCMAPPING", xml);
    propertiesFile->saveIfNeeded();

    const juce::ScopedLock editorGuard (editorLock);

    if (editor != nullptr)
    {
        editor->setMappingReceived (true);
        editor->startEditorTimer (EditorTimer::recall, 10);
    }
}

void PluginAudioProcessor::receiveSequence (const juce::MidiMessage& message)
{
    sysexReceived = true;

    SysexReader received;

    if (! received.fillPackedSequenceFromSysex (message))
        return;

    int first, last;
    {
        const juce::ScopedLock sl (presetLock);

        if (presetReader == nullptr)
            return;

        presetReader->arpeg = received.arpeg;
        // Copied to locals so that the host can be notified below without presetLock being held.
        first = presetReader->arpeg.firstStep;
        last = presetReader->arpeg.lastStep;
    }

    {
        const dizoda::ScopedSendingSuppressed fromInstrument;
        // 191 and 192 are the indexes that applyParameterChange writes to firstStep and lastStep.
        // The host expects 0 to 1, so the step numbers are converted here and turned back there.
        setParameterNotifyingHost (191, parametersManager.convertTo01 (191, (float) first));
        setParameterNotifyingHost (192, parametersManager.convertTo01 (192, (float) last));
    }

    {
        const juce::ScopedLock sl (presetLock);

        // Copied only after the host calls, because they may have rewritten the two steps, limited
        // to the valid range, in the loaded preset.
        if (presetReader != nullptr)
            sequence = presetReader->arpeg;
    }

    {
        const juce::ScopedLock editorGuard (editorLock);

        if (editor != nullptr)
            editor->postEditorCommand (EditorCommand::sequenceReceived);
    }
}

// Sets the same state as CC 99 and CC 98, so that following CC 6 and CC 38 messages reach this
// parameter. A pair with no parameter leaves currentNrpnID unchanged.
void PluginAudioProcessor::selectNrpn (int msb, int lsb)
{
    nrpnMSB = msb;
    nrpnLSB = lsb;

    const int id = findParameterByNrpn (msb, lsb);

    if (id >= 0)
        currentNrpnID = id;
}

void PluginAudioProcessor::receivePresetReport (int slot)
{
    if (! juce::isPositiveAndBelow (slot, numSlots))
        return;

    // Remembered even with no librarian page open or while a program change is settling; just the
    // loading below depends on those.
    currentPreset = slot;

    const juce::ScopedLock editorGuard (editorLock);

    if (panelLibrarian != nullptr && programChangeSettled)
        panelLibrarian->loadHardwarePreset (slot);
}

int PluginAudioProcessor::findParameterByNrpn (int msb, int lsb) const
{
    for (const auto& row : parametersManager.getParameterTree())
    {
        // An empty cell would convert to 0, so without this test a parameter that has no NRPN
        // could be matched by the pair 0, 0.
        if (row["NRPNMSB"].toString().isEmpty() || row["NRPNLSB"].toString().isEmpty())
            continue;

        if ((int) row["NRPNMSB"] == msb && (int) row["NRPNLSB"] == lsb)
            return (int) row["ID"];
    }

    // Callers test for an id of 0 or more, since 0 can be a row's ID.
    return -1;
}

juce::File PluginAudioProcessor::getHardwareBankFolder() const
{
    return dataFolder.getChildFile ("Hardware bank");
}

juce::File PluginAudioProcessor::getHardwareSlotFile (int slot) const
{
    return slotFile (getHardwareBankFolder(), slot);
}

bool PluginAudioProcessor::isSlotInHardwareMirror (int slot) const
{
    // A missing file reports size 0, so the single size comparison rejects both absent and
    // incomplete files. The content is not decoded.
    return juce::isPositiveAndBelow (slot, numSlots) && getHardwareSlotFile (slot).getSize() == SysexReader::presetMessageSize;
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
