// The processor's MIDI ports and transports: the port lists, opening the inputs and the output, the one send path,
// what the pipe and the child process deliver, the program-change timer and the port watch.
#include "PluginProcessor.h"

#include "InstrumentPortNames.h"

// Runs the processor's MIDI through one replaceable transport object: direct ports, a named pipe
// or a child process. A start function installs the transport together with its mode, and opening,
// sending and closing then go through that object. Opens may be answered at once or later from
// another thread; both ways end in the same completion step, which saves the port name and may
// reconnect the librarian. Port names are looked up in the last scan, so rescanMidiPorts must run
// before a port can be found. The port watch compares the present ports with that scan and, on a
// difference, rescans and reopens the remembered ports.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
constexpr int programChangeTimer = PluginAudioProcessor::programChangeGuardTimer;
constexpr int portWatchTimer = 4;

// Finds a device by its numbered name from the last scan. An unknown name comes back with an empty
// identifier instead of an error, so the transport still receives the name that was asked for.
juce::MidiDeviceInfo findScanned (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& name)
{
    for (const auto& device : devices)
        if (device.name == name)
            return device;

    return { name, {} }; // not in the scan: no device
}

} // namespace

//==============================================================================
void PluginAudioProcessor::TransportReceiver::transportMessageReceived (const juce::MidiMessage& message, const juce::String& sourceName)
{
    // Each transport is built with this same receiver, so incoming messages reach handleIncoming
    // in one form whichever link they came by.
    processor.handleIncoming (message, sourceName);
}

void PluginAudioProcessor::TransportReceiver::transportPartialSysex (juce::int64 count)
{
    processor.numBytesSoFar = count;
}

void PluginAudioProcessor::createDirectTransport()
{
    transport = std::make_unique<dizoda::DirectMidiTransport> (*portLayer, transportReceiver);
    // The mode must change together with the object: openMidiIn and rescanMidiPorts branch on the
    // mode, while other methods test the object's type.
    transportMode = dizoda::MidiTransport::direct;
}

// Connects before returning. The pipe transport is installed even when the connection fails, so
// the result has to be read to know whether it is usable.
bool PluginAudioProcessor::startPipeTransport (const juce::String& pipeName)
{
    auto pipeTransport = std::make_unique<dizoda::PipeMidiTransport> (transportReceiver);
    const bool connected = pipeTransport->connect (pipeName);
    transport = std::move (pipeTransport);
    transportMode = dizoda::MidiTransport::namedPipe;
    return connected;
}

// Starts the connection without waiting for its outcome. The result says only that the attempt was
// started; waitUntilTransportReady tells how the probe ended.
bool PluginAudioProcessor::startPipeTransportInBackground (const juce::String& pipeName, std::function<bool()> startHandler, std::function<void()> whenUnreachable)
{
    auto pipeTransport = std::make_unique<dizoda::PipeMidiTransport> (transportReceiver);
    const bool started = pipeTransport->connectInBackground (pipeName, dizoda::pipeProbeMs(), std::move (startHandler), std::move (whenUnreachable));
    // Moving the unique_ptr hands over ownership but leaves the object at its address, so the
    // attempt already under way keeps working on the same transport.
    transport = std::move (pipeTransport);
    transportMode = dizoda::MidiTransport::namedPipe;
    return started;
}

// Differs from the overload above in that it passes on the identity of the handler, and its start
// handler returns an int instead of a bool.
bool PluginAudioProcessor::startPipeTransportInBackground (const juce::String& pipeName, const dizoda::PipeMidiTransport::HandlerIdentity& identity,
                                                            std::function<int()> startHandler, std::function<void()> whenUnreachable)
{
    auto pipeTransport = std::make_unique<dizoda::PipeMidiTransport> (transportReceiver);
    const bool started = pipeTransport->connectInBackground (pipeName, dizoda::pipeProbeMs(), identity, std::move (startHandler), std::move (whenUnreachable));
    transport = std::move (pipeTransport);
    transportMode = dizoda::MidiTransport::namedPipe;
    return started;
}

// Only a pipe has a probe to wait for. With another transport the timeout is not used, and the
// answer is simply whether a transport exists.
bool PluginAudioProcessor::waitUntilTransportReady (int timeoutMs)
{
    if (auto* pipeTransport = dynamic_cast<dizoda::PipeMidiTransport*> (transport.get()))
        return pipeTransport->waitUntilProbed (timeoutMs);

    return transport != nullptr;
}

// As with the pipe, the transport is installed whether or not the launch succeeded; the result
// reports the launch.
bool PluginAudioProcessor::startChildProcessTransport (const juce::File& executable)
{
    auto child = std::make_unique<dizoda::ChildProcessMidiTransport> (transportReceiver);
    const bool launched = child->launch (executable);
    transport = std::move (child);
    transportMode = dizoda::MidiTransport::childProcess;
    return launched;
}

// Sends raw bytes of a given kind, for the pipe only. Under another transport, or none, it returns
// false and sends nothing.
bool PluginAudioProcessor::sendMessageToPipe (juce::uint8 kind, const juce::MemoryBlock& body)
{
    if (auto* pipeTransport = dynamic_cast<dizoda::PipeMidiTransport*> (transport.get()))
        return pipeTransport->sendMessageToPipe (kind, body);

    return false;
}

// This overload takes a tree and reaches only the child process, despite sharing its name with the
// pipe version; with a pipe in use it returns false.
bool PluginAudioProcessor::sendMessageToPipe (const juce::ValueTree& tree)
{
    if (auto* child = dynamic_cast<dizoda::ChildProcessMidiTransport*> (transport.get()))
        return child->sendTree (tree);

    return false;
}

//==============================================================================
void PluginAudioProcessor::rescanMidiPorts()
{
    // The other side is told first, before the scanner test below can end the method. Direct mode
    // has no other side to tell.
    if (transport != nullptr && transportMode != dizoda::MidiTransport::direct)
        transport->sendRescanNotice();

    // A plug-in scanner loads the plug-in only to list it: no ports for it. (The program a process runs never
    // changes, so it is looked up once.)
    static const bool loadedByScanner = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName().contains ("vst2xscanner");

    if (loadedByScanner)
        return;

    // Gives ports of equal name distinct names and writes them back into the devices, so that a
    // name from the list leads findScanned to exactly one device. It works on its own copy of the
    // array.
    auto number = [] (juce::Array<juce::MidiDeviceInfo> devices)
    {
        juce::StringArray names;

        for (const auto& d : devices)
            names.add (d.name);

        names = dizoda::MidiPortLayer::numberDuplicateNames (names);

        // Names and devices correspond by position, so the numbering must keep both the order and
        // the count.
        for (int i = 0; i < devices.size(); ++i)
            devices.getReference (i).name = names[i];

        return std::make_pair (names, devices);
    };

    auto [inputNames, inputs] = number (portLayer->getInputs());
    auto [outputNames, outputs] = number (portLayer->getOutputs());

    // Names and devices are replaced together; a name from one scan looked up in the devices of
    // another could miss its port.
    midiInputNames = inputNames;
    midiOutputNames = outputNames;
    scannedInputs = inputs;
    scannedOutputs = outputs;
}

void PluginAudioProcessor::showPortAlert (const juce::String& message)
{
    // Without an editor nothing is shown, even if a portAlert handler is set.
    if (editor == nullptr)
        return;

    // Warnings are on by default: a missing key lets the message through, and only a stored false
    // silences it.
    if (propertiesFile->containsKey ("MidiPortWarnings") && ! propertiesFile->getBoolValue ("MidiPortWarnings"))
        return;

    // A handler in portAlert replaces the general problem report; the two are not both used.
    if (portAlert)
        portAlert (message);
    else
        reportProblem ("Error", message);
}

void PluginAudioProcessor::reportProblem (const juce::String& title, const juce::String& message)
{
    problems->report ({ title, message });
}

// Asks the transport for an input, where 1 is the main input and 2 the keyboard controller. The
// answered callback is told the outcome on the refusals too, so a caller can rely on it instead of
// the return value, which is also true while an answer is pending.
bool PluginAudioProcessor::openMidiIn (const juce::String& name, bool reconnect, int whichInput, PortAnswer answered)
{
    // Captures the callback by reference, so it may be used only before answered is moved into
    // openPort at the end.
    auto refuse = [&answered]
    {
        if (answered)
            answered (false);

        return false;
    };

    if (! pluginInstanceIsActive)
        return refuse();

    const bool direct = transportMode == dizoda::MidiTransport::direct;

    // Direct ports have just the two input slots. Under the other transports the number is passed
    // on unchecked.
    if (direct && whichInput != 1 && whichInput != 2)
        return refuse();

    if (direct && name == "None")
    {
        // The keyboard controller switched off: the slot is closed and "None" remembered, without a word.
        transport->openInput (findScanned (scannedInputs, name), whichInput, {});
        propertiesFile->setValue ("KbControllerInput", "None");
        propertiesFile->saveIfNeeded();
        // The answer is false because no port is open now, though the request was carried out;
        // callers should not take it for an error here.
        return refuse();
    }

    return openPort (
        true, name, whichInput, [this, name, reconnect, whichInput] (bool opened, bool alertAllowed)
        { completeInputOpen (name, reconnect, whichInput, opened, alertAllowed); },
        std::move (answered));
}

// The output has no slots, so openPort gets 0 as the input number and does not use it.
bool PluginAudioProcessor::openMidiOut (const juce::String& name, bool reconnect, PortAnswer answered)
{
    if (! pluginInstanceIsActive)
    {
        if (answered)
            answered (false);

        return false;
    }

    return openPort (
        false, name, 0, [this, name, reconnect] (bool opened, bool alertAllowed)
        { completeOutputOpen (name, reconnect, opened, alertAllowed); },
        std::move (answered));
}

// Shared path of the input and output opens. It returns true when the port opened or the answer is
// still to come, and false on an immediate failure. Only the finish step tells the two true cases
// apart.
bool PluginAudioProcessor::openPort (bool isInput, const juce::String& name, int whichInput,
                                     std::function<void (bool opened, bool alertAllowed)> complete, PortAnswer answered)
{
    // Whether a failure may be shown is decided by the moment the port was asked for: the opens of construction,
    // before any editor exists, stay silent even when their answer comes once an editor is open.
    const bool alertAllowed = editor != nullptr;

    // Completion runs before the caller's callback, so the caller already finds the new port name
    // saved when it is told.
    auto finish = [complete = std::move (complete), answered = std::move (answered), alertAllowed] (bool opened)
    {
        complete (opened, alertAllowed);

        if (answered)
            answered (opened);
    };

    // The port handler's or the child's answer arrives on the transport's thread; the open is completed on the
    // message thread, unless the processor has started going away by then.
    auto onAnswer = [wanted = portAnswersWanted, finish] (bool opened)
    {
        juce::MessageManager::callAsync ([wanted, finish, opened]
                                         {
            if (wanted->load())
                finish (opened); });
    };

    // finish was copied into onAnswer, so it is still valid below after onAnswer has been moved
    // into the transport.
    const auto result = isInput ? transport->openInput (findScanned (scannedInputs, name), whichInput, std::move (onAnswer))
                                : transport->openOutput (findScanned (scannedOutputs, name), std::move (onAnswer));

    if (result == dizoda::MidiTransport::OpenResult::answerPending)
        return true;

    const bool opened = result == dizoda::MidiTransport::OpenResult::opened;
    // With an immediate result the completion and the caller's callback have both run before this
    // method returns.
    finish (opened);
    return opened;
}

// Applies the outcome of an input open. A failed open leaves the remembered name as it was, so a
// device that is merely unplugged is tried again by a later reopen.
void PluginAudioProcessor::completeInputOpen (const juce::String& name, bool reconnect, int whichInput, bool opened, bool alertAllowed)
{
    if (! opened)
    {
        if (alertAllowed)
            showPortAlert ("Could not open MIDI input '" + name + "'");

        return;
    }

    if (whichInput == 1)
    {
        propertiesFile->setValue ("DefaultMidiInput", name);
        // Saved at once, so the choice survives even if the host ends without an orderly shutdown.
        propertiesFile->saveIfNeeded();
        // Only the main input leads to the librarian; the keyboard controller below changes
        // nothing in the link to the instrument.
        reconnectLibrarian (reconnect);
    }
    else if (whichInput == 2)
    {
        propertiesFile->setValue ("KbControllerInput", name);
        propertiesFile->saveIfNeeded();
    }
}

void PluginAudioProcessor::completeOutputOpen (const juce::String& name, bool reconnect, bool opened, bool alertAllowed)
{
    if (! opened)
    {
        if (alertAllowed)
            showPortAlert ("Could not open MIDI output '" + name + "'");

        return;
    }

    propertiesFile->setValue ("DefaultMidiOutput", name);
    propertiesFile->saveIfNeeded();
    // Input and output opens both call this, so whichever completes last finds the other port
    // already open.
    reconnectLibrarian (reconnect);
}

void PluginAudioProcessor::reconnectLibrarian (bool reconnect)
{
    // Held across both the null test and the call, so that code taking the same lock cannot remove
    // the librarian in between.
    const juce::ScopedLock editorGuard (editorLock);

    // Once the bank is synced, reopening a port does not start the connection again.
    if (reconnect && panelLibrarian != nullptr && ! panelLibrarian->isHardwareBankSynced())
        panelLibrarian->connectToHardware();
}

void PluginAudioProcessor::closeKbControllerInput()
{
    transport->closeInput (2);
}

// Opens the remembered ports, asking for a librarian reconnect. Pro Tools gets no inputs from
// here, only the output.
void PluginAudioProcessor::openRememberedMidiPorts()
{
    const bool proTools = hostKind == dizoda::HostKind::proTools;
    const auto inputName = propertiesFile->getValue ("DefaultMidiInput");
    const auto outputName = propertiesFile->getValue ("DefaultMidiOutput");
    const auto kbName = propertiesFile->getValue ("KbControllerInput");

    if (inputName.isNotEmpty() && ! proTools)
        openMidiIn (inputName, true, 1);

    if (outputName.isNotEmpty())
        openMidiOut (outputName, true);

    // Detection needs both names to be unset, and both directions to be found, before it opens
    // anything.
    if (inputName.isEmpty() && outputName.isEmpty())
    {
        const auto detectedIn = dizoda::lastInstrumentPortName (midiInputNames);
        const auto detectedOut = dizoda::lastInstrumentPortName (midiOutputNames);

        if (detectedIn.isNotEmpty() && detectedOut.isNotEmpty())
        {
            if (! proTools)
                openMidiIn (detectedIn, true, 1);

            openMidiOut (detectedOut, true);
        }
    }

    // A stored \"None\" is passed on as well: in direct mode openMidiIn answers it by closing the
    // keyboard slot.
    if (kbName.isNotEmpty() && kbName != inputName && ! proTools)
        openMidiIn (kbName, true, 2);
}

// True only when this process itself holds both main ports. With a pipe or a child it is false,
// even if ports are open on the other side.
bool PluginAudioProcessor::holdsOpenMainPorts() const
{
    return transport != nullptr && transport->getMode() == dizoda::MidiTransport::direct && transport->isInputOpen (1)
        && transport->isOutputOpen();
}

bool PluginAudioProcessor::isOutputOpen() const
{
    return transport != nullptr && transport->isOutputOpen();
}

// A pipe is left, whereas a child process is told to quit. Direct ports get neither call, and the
// transport object itself stays in place.
void PluginAudioProcessor::closeTransport()
{
    if (auto* pipeTransport = dynamic_cast<dizoda::PipeMidiTransport*> (transport.get()))
        pipeTransport->leave();
    else if (transport != nullptr && transportMode != dizoda::MidiTransport::direct)
        transport->quit();
}

void PluginAudioProcessor::stopMainInput()
{
    if (auto* direct = dynamic_cast<dizoda::DirectMidiTransport*> (transport.get()))
        direct->stopMainInput();
}

// Closes the main pair only; the keyboard controller on input 2 has closeKbControllerInput for
// that.
void PluginAudioProcessor::closePorts()
{
    transport->closeInput (1);
    transport->closeOutput();
}

//==============================================================================
bool PluginAudioProcessor::sendMidiMessage (const juce::MidiMessage& message)
{
    if (! pluginInstanceIsActive)
        return false;

    // The result of the send is not known here; true says only that the instance was active. Use
    // the overload below to learn the outcome.
    sendToTransport (message);
    return true;
}

// Reports the outcome through done. When nothing can be sent, done is called right here with false
// and a reason, so a caller waiting for it is not left hanging.
void PluginAudioProcessor::sendMidiMessage (const juce::MidiMessage& message, dizoda::MidiPortLayer::SendDone done)
{
    if (! pluginInstanceIsActive)
    {
        if (done)
            done (false, "this editor is not the active one: another instance talks to the Dizoda");
        return;
    }

    if (transport != nullptr)
        transport->sendAndReport (message, std::move (done));
    else if (done)
        done (false, "no MIDI output is open");
}

void PluginAudioProcessor::sendToTransport (const juce::MidiMessage& message)
{
    if (transport != nullptr)
        transport->send (message);
}

// Passes data from the pipe back into the transport that understands it; the payload is dropped if
// a pipe is not the current transport.
void PluginAudioProcessor::messageReceived (const juce::MemoryBlock& message)
{
    if (auto* pipeTransport = dynamic_cast<dizoda::PipeMidiTransport*> (transport.get()))
        pipeTransport->handlePayload (message);
}

void PluginAudioProcessor::handleMessageFromSlave (const juce::MemoryBlock& message)
{
    if (auto* child = dynamic_cast<dizoda::ChildProcessMidiTransport*> (transport.get()))
        child->handleMessageFromChild (message);
}

void PluginAudioProcessor::handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int bytesSoFar, double)
{
    numBytesSoFar = bytesSoFar;
}

//==============================================================================
void PluginAudioProcessor::timerCallback (int timerID)
{
    if (timerID == programChangeTimer)
    {
        // Stopped first because the timer would otherwise repeat; one start gives one settled
        // signal.
        stopTimer (programChangeTimer);
        programChangeSettled = true;
    }
    else if (timerID == portWatchTimer)
    {
        runPortWatch();
    }
}

// Compares the ports now present with the last scan and rebuilds the connections when they differ.
void PluginAudioProcessor::runPortWatch()
{
    // A port plugged in while another was unplugged leaves both counts as they were; a change of either count,
    // or of the names, means the lists are stale.
    juce::StringArray inputsNow, outputsNow;

    for (const auto& d : portLayer->getInputs())
        inputsNow.add (d.name);

    for (const auto& d : portLayer->getOutputs())
        outputsNow.add (d.name);

    // The stored lists hold numbered names, so the fresh ones must be numbered too. Otherwise two
    // ports of equal name would look like a change on each tick, and the ports would be closed and
    // reopened endlessly.
    inputsNow = dizoda::MidiPortLayer::numberDuplicateNames (inputsNow);
    outputsNow = dizoda::MidiPortLayer::numberDuplicateNames (outputsNow);

    // The lists are compared in order, so the same ports in another order also count as a change.
    if (inputsNow == midiInputNames && outputsNow == midiOutputNames)
        return;

    // Comes before the reopening, since the membership tests and the device lookup below both read
    // the new lists.
    rescanMidiPorts();
    transport->closeInput (1);
    transport->closeInput (2);
    transport->closeOutput();

    const auto outputName = propertiesFile->getValue ("DefaultMidiOutput");
    const auto inputName = propertiesFile->getValue ("DefaultMidiInput");
    const auto kbName = propertiesFile->getValue ("KbControllerInput");

    // Only ports that are present are tried, so an unplugged device causes no failure message and
    // keeps its remembered name for when it returns.
    if (outputName.isNotEmpty() && midiOutputNames.contains (outputName))
        openMidiOut (outputName, true);

    if (inputName.isNotEmpty() && midiInputNames.contains (inputName))
        openMidiIn (inputName, true, 1);

    if (kbName.isNotEmpty() && midiInputNames.contains (kbName))
        openMidiIn (kbName, true, 2);

    requestGlobal();
    requestCurrentNrpn();
    requestPanelSound();

    {
        // The lock keeps the null test and the call together, as in reconnectLibrarian. The editor
        // is told last, when the lists are new and the opens have been asked for, though a pending
        // answer may still follow.
        const juce::ScopedLock editorGuard (editorLock);

        if (editor != nullptr)
            editor->postEditorCommand (EditorCommand::portsRescanned);
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
