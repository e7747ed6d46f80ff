/*
 * Runs the loaded state machine on the worker thread. run enters a state whenever currentState
 * differs from previousState: enterState reports the change, makes the two equal and carries out
 * the instructions. The worker then polls the MIDI side until a result, a time-out, a button or a
 * port selection makes them differ again. Calls from other threads do not run state code; they
 * change the shared fields under lock and wake the worker. Window calls are made after the lock is
 * released, because a window method may call back into the engine. A firmware part is sent inside
 * its instruction, which watches the ports and pending clicks meanwhile.
 */
#include "FirmwareUpdater.h"
#include "UpdaterLog.h"

using State = FirmwareUpdater::StatesMachine::State;
using Instruction = State::Instruction;

namespace
{
// The worker's pause between checks where nothing else makes it wait (a state that polls nothing, a transfer).
constexpr int briefPauseMs = 5;
} // namespace

void FirmwareUpdater::start()
{
    startThread();
}

void FirmwareUpdater::stopWorker()
{
    // Every wait of the worker wakes on the stop request, and a call it has handed to the message thread is
    // abandoned, so the worker ends by itself and is never killed.
    signalThreadShouldExit();
    notify();
    // Repeats the wake-up every 100 ms, since the worker may have gone into another wait after the
    // first one. There is no time limit, so this must not be called on the worker itself, which
    // would wait for its own end.
    while (! waitForThreadToExit (100))
        notify();
}

void FirmwareUpdater::setAdvancedMode (bool advanced)
{
    // Setting the same mode again must not restart a running update.
    if (advanced == advancedMode)
        return;

    if (isThreadRunning())
    {
        // The flag changes while no worker runs. The restart goes through run, which begins again
        // at the initial state.
        stopWorker();
        advancedMode = advanced;
        startThread();
    }
    else
    {
        advancedMode = advanced;
    }
}

juce::StringArray FirmwareUpdater::getAvailableMidiInputs() const { return _MIDISelector.getPorts()->getInputNames(); }
juce::StringArray FirmwareUpdater::getAvailableMidiOutputs() const { return _MIDISelector.getPorts()->getOutputNames(); }

int FirmwareUpdater::selectMidiInputName (juce::String& name)
{
    // The port is selected before the lock is taken, so the worker is not held up by that call.
    const int result = _MIDISelector.selectMidiInputByName (name);
    const juce::ScopedLock sl (lock);
    // Before the first start there is no machine, and just the port changes.
    if (machine != nullptr)
    {
        // With null here the two state pointers differ, so run enters the initial state again even
        // if it was already there.
        previousState = nullptr;
        currentState = machine->getState (machine->initialState);
    }
    // Cuts short a wait of the worker, so that the reset takes effect soon.
    notify();
    return result;
}

// Same reset as for the input: a new port makes earlier polling results worthless, so the machine
// starts over.
int FirmwareUpdater::selectMidiOutputName (juce::String& name)
{
    const int result = _MIDISelector.selectMidiOutputByName (name);
    const juce::ScopedLock sl (lock);
    if (machine != nullptr)
    {
        previousState = nullptr;
        currentState = machine->getState (machine->initialState);
    }
    notify();
    return result;
}

void FirmwareUpdater::buttonClicked (juce::String buttonName)
{
    const juce::ScopedLock sl (lock);
    // No state is current before the worker has started, so a click then is dropped.
    if (currentState == nullptr)
        return;

    // Looks through the state's own list, not lists nested in a Check. The click is just noted;
    // the worker makes the switch when it next looks at pendingState.
    for (auto* instruction : currentState->instructions)
        if (auto* button = dynamic_cast<State::ButtonInstruction*> (instruction))
            if (button->name == buttonName && button->gotoState.isNotEmpty())
                pendingState = button->gotoState;

    notify();
}

juce::String FirmwareUpdater::getCurrentStateName() const
{
    const juce::ScopedLock sl (lock);
    return currentState != nullptr ? currentState->name : juce::String();
}

//==============================================================================
juce::String FirmwareUpdater::takePendingState()
{
    // Reads and clears under one lock, so a click that arrives in between is not lost.
    const juce::ScopedLock sl (lock);
    auto name = pendingState;
    pendingState.clear();
    return name;
}

bool FirmwareUpdater::pendingStateSet() const
{
    // Looks without clearing: a transfer that stops for a click leaves the request for run to
    // take.
    const juce::ScopedLock sl (lock);
    return pendingState.isNotEmpty();
}

bool FirmwareUpdater::samePreviousAndCurrent() const
{
    // True means that the current state has been entered; false means that an entry is due.
    const juce::ScopedLock sl (lock);
    return previousState == currentState;
}

bool FirmwareUpdater::switchToState (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    // Without a machine or with an unknown name nothing changes and the result is false, which
    // lets fail in sendFirmwarePart fall back to the time-out state.
    if (machine == nullptr)
        return false;
    if (auto* state = machine->getState (name))
    {
        // The entry itself is left to run. Switching to the state already entered leaves the two
        // pointers equal, so its instructions do not run again.
        currentState = state;
        return true;
    }
    return false;
}

void FirmwareUpdater::switchToTimeoutState()
{
    juce::String target;
    {
        const juce::ScopedLock sl (lock);
        if (currentState != nullptr)
            target = currentState->getAttribute ("timeoutState");
    }
    // The state's own timeoutState wins over the document-wide one.
    switchToState (target.isNotEmpty() ? target : timeoutState);
}

bool FirmwareUpdater::pauseBriefly()
{
    // A notify ends this wait early, so the pause is an upper limit and not a fixed delay.
    wait (briefPauseMs);
    return ! threadShouldExit();
}

bool FirmwareUpdater::callWindow (std::function<void (FirmwareUpdaterCallback&)> function)
{
    if (_callback == nullptr)
        return ! threadShouldExit();

    // The function is captured by value, so the call does not depend on variables in the worker's
    // stack frame.
    return _MIDISelector.getCaller()->call ([this, function]
                                            {
        if (_callback != nullptr)
            function (*_callback); });
}

void FirmwareUpdater::stateChange (FirmwareUpdater* engine)
{
    juce::String oldName ("none"), newName;
    {
        // The names are copied here and the lock released before the window is called.
        const juce::ScopedLock sl (engine->lock);
        if (engine->previousState != nullptr)
            oldName = engine->previousState->name;
        if (engine->currentState != nullptr)
            newName = engine->currentState->name;
    }
    engine->callWindow ([oldName, newName] (FirmwareUpdaterCallback& cb)
                        { cb.stateChanged (oldName, newName); });
}

void FirmwareUpdater::updateDownloadPrc (FirmwareUpdater* engine)
{
    const double value = engine->progress.load();
    engine->callWindow ([value] (FirmwareUpdaterCallback& cb)
                        { cb.downloadingProgress (value); });
}

//==============================================================================
void FirmwareUpdater::run()
{
    {
        const juce::ScopedLock sl (lock);
        auto it = machines.find ({ deviceName, consoleMode });
        machine = it != machines.end() ? it->second.get() : nullptr;
        if (machine == nullptr)
            return;
        // Null differs from the initial state, so the first pass of the loop enters it.
        previousState = nullptr;
        currentState = machine->getState (machine->initialState);
        // A click left over from an earlier run must not steer this one.
        pendingState.clear();
    }

    auto clock = _MIDISelector.getClock();

    while (! threadShouldExit())
    {
        if (samePreviousAndCurrent())
        {
            pauseBriefly();
            continue;
        }

        // False here means that the thread is to stop, and continue then leads to the loop's own
        // test.
        if (! enterState())
            continue;

        juce::String mode;
        {
            const juce::ScopedLock sl (lock);
            mode = currentState->getAttribute ("pollingMode");
        }

        // The ports are set once per entry, not on each poll. The mode then carries on as a device
        // inquiry; poll compares names without case, so the capitals do not matter.
        if (mode.equalsIgnoreCase ("scan all ports"))
        {
            _MIDISelector.selectMidiInputByIndex (-1);
            _MIDISelector.selectMidiOutputByIndex (-1);
            vfu_log ("Scan all ports");
            mode = "MIDI Device inquiry";
        }

        // If an instruction has already switched the state, the pointers differ and this loop is
        // skipped, so the new state is entered without a poll.
        while (samePreviousAndCurrent() && ! threadShouldExit())
        {
            // Clicks are looked at before polling, so a button wins over a result of the same
            // round.
            const auto pending = takePendingState();
            if (pending.isNotEmpty())
            {
                switchToState (pending);
                continue;
            }

            const int result = poll (mode);
            // Nothing to act on, or a mode poll does not know: pause so that the loop does not
            // spin.
            if (result < 0)
            {
                pauseBriefly();
                continue;
            }

            std::map<int, juce::String> table;
            {
                const juce::ScopedLock sl (lock);
                // Copied under the lock because a port selection on another thread can replace
                // currentState.
                table = currentState->transitions;
            }
            applyTransition (result, table);
        }
    }
}

bool FirmwareUpdater::enterState()
{
    auto clock = _MIDISelector.getClock();
    // Must come before previousState is overwritten below, because it reports that state's name as
    // the old one.
    stateChange (this);
    if (threadShouldExit())
        return false;

    // The time-out counts from here, so the time the instructions take is included unless a
    // transfer resets it.
    entryTime = clock->nowMs();

    State* state;
    {
        const juce::ScopedLock sl (lock);
        // The state is marked as entered before its instructions run. A jump made by an
        // instruction then leaves the pointers different and is noticed by run; marking it
        // afterwards would wipe out the jump.
        previousState = currentState;
        state = currentState;
        // Back at the initial state the update starts over, so failures of the last attempt no
        // longer count.
        if (machine != nullptr && state != nullptr && state->name == machine->initialState)
            incompleteParts.clear();
    }

    progress = 0.0;
    updateDownloadPrc (this);
    // The result is not needed: a failed part has already chosen the next state, and a stop is
    // tested below.
    processInstructions (state->instructions);
    return ! threadShouldExit();
}

int FirmwareUpdater::poll (const juce::String& mode)
{
    // Stays -1 for an unknown mode, which callers treat as no result.
    int result = -1;
    if (mode.equalsIgnoreCase ("midi device inquiry"))
        result = _MIDISelector.processMIDIDeviceInquiry (deviceNumber, false, 1000);
    else if (mode.equalsIgnoreCase ("midi device inquiry 2"))
        result = _MIDISelector.processMIDIDeviceInquiry (deviceNumber, true, 1000);
    else if (mode.equalsIgnoreCase ("midi ports"))
    {
        result = _MIDISelector.checkMIDIPorts();
        // Spaces out repeated port checks, since callers may poll again at once.
        pauseBriefly();
    }
    else if (mode.equalsIgnoreCase ("panel state"))
        result = _MIDISelector.getPanelState();
    return result;
}

void FirmwareUpdater::applyTransition (int result, const std::map<int, juce::String>& table)
{
    // A result of 0 or below changes nothing, and the time-out is not tested for it either.
    if (result <= 0 || threadShouldExit())
        return;

    // A result of 2 or more restarts the time-out; a result of 1 does not. With a timeout of 30,
    // result 1 follows the table at 29999 ms after entry and goes to the time-out state at 30000
    // ms. Result 3 at 45000 ms moves entryTime to 45000 and follows the table. With a timeout of 0
    // the comparison fails at once, so a positive result leads to the time-out state.
    const auto now = _MIDISelector.getClock()->nowMs();
    if (result >= 2)
        entryTime = now;

    // 1000.0 makes this a double calculation, so a long timeout does not overflow an int.
    if (now < entryTime + timeout * 1000.0)
    {
        auto it = table.find (result);
        // A result without an entry keeps the state, and polling goes on.
        if (it != table.end())
            switchToState (it->second);
    }
    else
    {
        switchToTimeoutState();
    }
}

// Runs the list in order and calls itself for the list inside a Check. False ends the enclosing
// lists as well, so nothing follows a failed part.
bool FirmwareUpdater::processInstructions (const juce::OwnedArray<Instruction>& list)
{
    auto clock = _MIDISelector.getClock();

    for (auto* instruction : list)
    {
        if (threadShouldExit())
            return false;

        if (auto* field = dynamic_cast<State::TextFieldInstruction*> (instruction))
        {
            // "?(version)" stands for the version the MIDI selector reports; "$(version)" in a
            // part's name stands for the selected firmware version.
            const auto text = field->text.replace ("?(version)", _MIDISelector.getVersion());
            const auto name = field->name;
            const bool visible = field->visible;
            callWindow ([name, text, visible] (FirmwareUpdaterCallback& cb)
                        { cb.updateTextField (name, text, visible); });
        }
        else if (auto* button = dynamic_cast<State::ButtonInstruction*> (instruction))
        {
            const auto name = button->name;
            const auto text = button->text;
            const bool enabled = button->state == "enabled";
            callWindow ([name, text, enabled] (FirmwareUpdaterCallback& cb)
                        { cb.updateButton (name, text, enabled); });
        }
        else if (auto* print = dynamic_cast<State::PrintInstruction*> (instruction))
        {
            const auto text = print->text;
            const bool flag = print->flag;
            callWindow ([text, flag] (FirmwareUpdaterCallback& cb)
                        { cb.print (text, flag); });
        }
        else if (auto* pause = dynamic_cast<State::WaitInstruction*> (instruction))
        {
            // 1.5 seconds becomes 1500 ms. The sleep reports false when it was cut short by a
            // stop, and the list then ends.
            if (! clock->sleep (std::floor (pause->seconds * 1000.0f)))
                return false;
        }
        else if (auto* jump = dynamic_cast<State::GotoStateInstruction*> (instruction))
        {
            // The list goes on after the jump, and a later jump replaces this one.
            switchToState (jump->state);
        }
        else if (auto* check = dynamic_cast<State::CheckInstruction*> (instruction))
        {
            if (check->name == "versionNumber")
            {
                bool equal;
                {
                    const juce::ScopedLock sl (lock);
                    // A version check never confirms an update while a part of it did not go out in full.
                    equal = _MIDISelector.getVersion() == selectedVersion && incompleteParts.empty();
                }
                // While a part is outstanding, equal is false even if the versions match. A Check
                // with value "true" is then skipped and one with "false" runs its list.
                if (equal == check->value && ! processInstructions (check->instructions))
                    return false;
            }
        }
        else if (auto* send = dynamic_cast<State::SendSysExInstruction*> (instruction))
        {
            // Data bytes inside a SysEx message must be below 0x80, so the low seven bits are
            // used: a device number of 0x7F81 gives 0x01.
            const auto id = (juce::uint8) (deviceNumber & 0x7F);
            if (send->messageKind == "erase")
            {
                const juce::uint8 erase[] = { 0xF0, 0x04, id, 0x11, 0xF7 };
                sendShortMessage (erase, (int) sizeof (erase));
                // Leaves up to 100 times 100 ms, 10 seconds, after the erase message before the
                // next instruction. A click ends the wait early.
                for (int i = 0; i < 100 && ! pendingStateSet(); ++i)
                    if (! clock->sleep (100))
                        return false;
            }
            else if (send->messageKind == "panel update state")
            {
                const juce::uint8 request[] = { 0xF0, 0x04, id, 0x31, 0x00, 0xF7 };
                sendShortMessage (request, (int) sizeof (request));
            }
            else if (! sendFirmwarePart (*send))
            {
                return false;
            }
        }
    }

    return ! threadShouldExit();
}

void FirmwareUpdater::sendShortMessage (const juce::uint8* data, int size)
{
    // Without a selected output nothing is sent and no error is raised. The bytes must include the
    // 0xF0 and 0xF7 that frame the message.
    if (auto output = _MIDISelector.getSelectedMidiOutput())
        output->sendMessageNow (juce::MidiMessage (data, size));
}

// Reads one part from the archive, checks it against its digest and sends it while watching the
// ports. False means a failure, for which the next state has been chosen, or a stop. True means
// that the part went out or that a click cancelled it.
bool FirmwareUpdater::sendFirmwarePart (const State::SendSysExInstruction& instruction)
{
    auto clock = _MIDISelector.getClock();

    Firmware* firmware;
    juce::String version;
    {
        const juce::ScopedLock sl (lock);
        firmware = selectedFirmware;
        version = selectedVersion;
    }

    // With version "120", a messageKind of "main_$(version)" looks for "main_120.syx".
    const auto entryName = instruction.messageKind.replace ("$(version)", version) + ".syx";

    // Stops the update at a part that cannot go out in full: it is never taken as sent.
    const auto fail = [&] (const juce::String& why, int lastResult)
    {
        vfu_log ("Firmware part '" + entryName + "' " + why + ", update stopped");
        {
            const juce::ScopedLock sl (lock);
            incompleteParts.insert (entryName);
        }
        // A transfer that broke off after some data went out goes where the instruction's own table says;
        // everything else gives the update up through the state's time-out transition.
        auto it = instruction.transitions.find (lastResult);
        if (lastResult <= 0 || it == instruction.transitions.end() || ! switchToState (it->second))
            switchToTimeoutState();
        entryTime = clock->nowMs();
        return false;
    };

    if (firmware == nullptr)
        return fail ("cannot be sent: no firmware is selected", 0);

    juce::MemoryBlock data;
    bool found = false;
    {
        // An earlier part left the shared stream at another position. The zip object borrows the
        // stream and does not delete it, so it stays usable for the next part.
        firmware->stream->setPosition (0);
        juce::ZipFile archive (*firmware->stream);
        // The false asks for an exact match, including case.
        const int index = archive.getIndexOfFileName (entryName, false);
        if (index >= 0)
        {
            auto entry = dizoda::outside::readZipEntry (archive, index, dizoda::outside::Kind::firmwareFile);
            if (entry.ok())
            {
                data = std::move (entry.bytes);
                auto it = firmware->partDigests.find (entryName);
                // The digest is taken over the unpacked bytes. An entry that the manifest does not
                // list counts as not found, just like one whose digest differs.
                found = it != firmware->partDigests.end()
                        && juce::SHA256 (data).toHexString().removeCharacters (" ").equalsIgnoreCase (it->second);
            }
        }
    }

    if (! found)
        return fail ("is missing from the archive or does not match its manifest", 0);

    // Kept until the sender has ended, because the sender works with a reference to it.
    auto output = _MIDISelector.getSelectedMidiOutput();
    if (output == nullptr)
        return fail ("cannot be sent: no MIDI output", 0);

    const auto size = (double) data.getSize();
    // For a part of 1000 bytes and a trailing count of 2, 998 bytes are enough to count as sent.
    const auto toSend = (juce::int64) data.getSize() - trailingByteCount;
    bool broken = false, cancelled = false;
    int lastResult = 0;

    auto sender = std::make_unique<SysexSender> (*output, data, instruction.waitTime, (unsigned int) instruction.packetSize, trailingByteCount, *clock);

    // -1 differs from a real percentage, so the first round reports 0 too.
    int lastPercentage = -1;
    while (! sender->isFinished())
    {
        if (threadShouldExit())
            break;

        // The request is read but not cleared, so run still finds it and makes the switch.
        if (pendingStateSet())
        {
            juce::String pending;
            {
                const juce::ScopedLock sl (lock);
                pending = pendingState;
            }
            vfu_log ("Exit to _pendingState = '" + pending + "' !!!");
            cancelled = true;
            break;
        }

        progress = sender->getBytesSent() / size;
        const int percentage = (int) (progress.load() * 100.0);
        // Limits window calls and log lines to changes of a whole percent, although the loop comes
        // round far more often.
        if (percentage != lastPercentage)
        {
            vfu_log ("Send '" + entryName + "' : " + juce::String (percentage) + " %%");
            updateDownloadPrc (this);
            lastPercentage = percentage;
        }

        lastResult = _MIDISelector.checkMIDIPorts();
        // Any other result ends the transfer, and lastResult later picks the transition.
        if (lastResult != MIDIPortsSelector::deviceDetected)
        {
            broken = true;
            if (sender->getBytesSent() > 0)
                vfu_log ("Connection break !!!");
            break;
        }

        if (progress.load() >= 1.0)
            break;

        pauseBriefly();
    }

    // The sender uses the data and the output of this method, so it must have ended before they go
    // away. After 4 seconds the delay is logged, but the wait goes on.
    sender->signalThreadShouldExit();
    sender->notify();
    if (! sender->waitForThreadToExit (4000))
    {
        vfu_log ("Sender thread timed out waiting for exit!");
        while (! sender->waitForThreadToExit (100))
            sender->notify();
    }

    // Read after the sender thread has ended, so the count no longer changes.
    const auto sentBytes = (juce::int64) sender->getBytesSent();
    const bool complete = sentBytes >= toSend;
    progress = sender->getBytesSent() / size;
    updateDownloadPrc (this);
    // The sender goes first because it refers to the output.
    sender.reset();
    output.reset();

    // A stop chooses no next state; a later run begins at the initial state.
    if (threadShouldExit())
        return false;

    if (cancelled)
    {
        if (! complete)
        {
            const juce::ScopedLock sl (lock);
            incompleteParts.insert (entryName);
        }
        // True lets the rest of the list run. Another part in it meets the same pending click and
        // breaks off in turn, and then run makes the switch.
        entryTime = clock->nowMs();
        return true;
    }

    // A part that did not go out in full stops the update; it never counts as sent.
    if (! complete)
        return fail (broken ? "broke off: the MIDI connection was lost" : "did not go out in full", broken && sentBytes > 0 ? lastResult : 0);

    {
        const juce::ScopedLock sl (lock);
        // Clears a failure noted earlier for the same part, so a successful second attempt counts.
        incompleteParts.erase (entryName);
    }
    entryTime = clock->nowMs();

    // Every byte went out and then the ports went away: the instrument restarts with what it received. The
    // instruction's own table takes that result, and no end polling follows.
    if (broken)
    {
        auto it = instruction.transitions.find (lastResult);
        if (it != instruction.transitions.end())
            switchToState (it->second);
        return ! threadShouldExit();
    }

    // End polling is left out when a click is waiting or the state has already changed, since the
    // next state is then decided.
    if (! pendingStateSet() && instruction.endPollingMode.isNotEmpty() && samePreviousAndCurrent())
    {
        while (samePreviousAndCurrent() && ! threadShouldExit())
        {
            const int result = poll (instruction.endPollingMode);
            // Unlike the loop in run, a negative result ends this one, and the state's own polling
            // takes over. A result of 0 polls again.
            if (result < 0)
                break;
            applyTransition (result, instruction.transitions);
        }
    }

    // The transfer may have lasted longer than the timeout, so the state's own polling gets the
    // full time from here.
    entryTime = clock->nowMs();
    return ! threadShouldExit();
}
