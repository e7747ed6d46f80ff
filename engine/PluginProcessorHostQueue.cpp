// The host's way in: the parameter setter and host MIDI. The host's threads (its audio thread among them) only store
// the value and push a small record; the processor's own engine thread formats and sends, in order, and runs the
// incoming handler for host MIDI.
#include "PluginProcessor.h"

#include "AbletonVSTAutomationLoopFixer.h"
#include "HostChangeQueue.h"
#include "InstrumentProtocol.h"
#include "ParameterRows.h"
#include "SendingSuppression.h"

#include <thread>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
constexpr int sequenceFirstStepIndex = 191;
constexpr int sequenceLastStepIndex = 192;

// Set while this thread empties the queue, so a handler it runs does not start emptying it again.
thread_local bool drainingOnThisThread = false;
} // namespace

//==============================================================================
void PluginAudioProcessor::startHostChanges()
{
    // Asking JUCE which thread is the message thread takes a lock: it is asked once, here.
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        messageThreadId = messageManager->getCurrentMessageThread();

    hostChanges = std::make_unique<dizoda::HostChangeQueue> (parametersManager.getNumParameters());
    hostMidiScratch = dizoda::ReusedByteBlock::take ((size_t) hostChanges->getByteCapacity());
    hostWorker = std::make_unique<dizoda::HostChangeWorker> ([this] { flushHostChanges(); });
    hostWorker->start();
}

void PluginAudioProcessor::stopHostChanges()
{
    if (hostWorker != nullptr)
        hostWorker->stop();
}

void PluginAudioProcessor::applyHostRecord (const dizoda::HostChangeQueue::Record& record)
{
    if (record.kind == dizoda::HostChangeQueue::Kind::parameter)
    {
        const float value = record.coalesced ? parametersManager.getHostValue (record.index) : record.value;
        applyParameterChange (record.index, value, record.send);
        return;
    }

    const auto* bytes = record.size <= (int) sizeof (record.shortBytes) ? record.shortBytes : hostMidiScratch.get();
    juce::MidiMessage message;

    if (! dizoda::makeMidiMessageFromRawBytes (bytes, (size_t) record.size, message))
        return;

    if (record.handle)
        handleIncomingMidiMessage (nullptr, message);

    if (record.send)
        sendMidiMessage (message);
}

void PluginAudioProcessor::flushHostChanges()
{
    if (hostChanges == nullptr)
        return;

    const std::lock_guard<std::recursive_mutex> sl (hostWorkLock);

    if (drainingOnThisThread)
        return;

    const juce::ScopedValueSetter<bool> draining (drainingOnThisThread, true);
    dizoda::HostChangeQueue::Record record;

    // One drain takes what was queued when it began, never more: a host pushing faster than the port takes its
    // changes (an offline render) would otherwise keep it here for good, and every caller waiting for the lock (a
    // state save, the editor) with it. What is left is the engine thread's next round. The parameters that found
    // the queue full go out once it has been emptied, with their latest stored values, after every older record.
    bool emptied = false;

    for (auto queued = hostChanges->getNumQueued() + 1; queued > 0; --queued)
    {
        if (! hostChanges->popQueued (record, hostMidiScratch.get()))
        {
            emptied = true;
            break;
        }

        applyHostRecord (record);
    }

    if (emptied)
        for (auto coalesced = parametersManager.getNumParameters(); coalesced > 0 && hostChanges->popCoalesced (record); --coalesced)
            applyHostRecord (record);

    parametersManager.publishToTree();

    if (! hostChanges->isEmpty() && hostWorker != nullptr)
        hostWorker->notify();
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

    if (! parametersChanged.load (std::memory_order_relaxed)) // a store each time would take the line from the editor
        parametersChanged = true;

    parametersManager.setHostValue (index, newValue);

    // What goes out is the value the store kept (limited to 0..1), so every data byte stays a 7-bit byte.
    const float value = parametersManager.getHostValue (index);
    const bool send = isSendingAllowed();

    // The engine telling the host (a value from the instrument, a preset loading) is never on the host's audio
    // thread: it completes here. It takes no hostWorkLock: a MIDI thread may come here holding editorLock, which the
    // engine thread takes while it holds hostWorkLock.
    if (dizoda::ScopedSendingSuppressed::isEngineCallOnThisThread() || hostChanges == nullptr)
    {
        applyParameterChange (index, value, send);
        parametersManager.publishToTree();
        return;
    }

    // Any host thread, the audio thread among them: no lock, no allocation.
    hostChanges->pushParameter (index, value, send);

    // On the message thread (the editor's controls, a host's own) the change completes before the call returns,
    // after everything queued before it, so that what the caller sends or reads next follows it as it always did.
    // The engine thread is then woken only if something is left for it (the drain itself sees to that).
    if (messageThreadId != nullptr && juce::Thread::getCurrentThreadId() == messageThreadId && completeQueuedChangesHere())
        return;

    hostWorker->notify();
}

bool PluginAudioProcessor::completeQueuedChangesHere()
{
    // The engine thread may hold the work lock, even wait in a slow send or for the editor lock this thread may
    // hold: the lock is only tried, for a short while. Once it is free the engine thread has sent what it took;
    // the rest is sent here. If it stays busy, it takes this change along in order.
    std::unique_lock<std::recursive_mutex> lock (hostWorkLock, std::defer_lock);
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 500;

    while (! lock.try_lock())
    {
        if (juce::Time::getMillisecondCounter() > giveUpAt)
            return false;

        std::this_thread::yield();
    }

    flushHostChanges();
    return true;
}

void PluginAudioProcessor::pushHostMidi (const juce::MidiBuffer& midiMessages)
{
    const bool hostIsInput = hostMidiSettings.hostIsMidiInput;
    const bool echo = hostMidiSettings.echoMidiFromHost;

    if (! hostIsInput && ! echo)
        return;

    for (const auto metadata : midiMessages)
        hostChanges->pushHostMidi (metadata.data, metadata.numBytes, hostIsInput, echo);

    hostWorker->notify();
}

void PluginAudioProcessor::applyParameterChange (int index, float value, bool send)
{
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

        if (send && isSendingAllowed())
            sendActiveSequenceToHardware();

        return;
    }

    const auto* row = ParameterRows::get().find (index);

    if (row == nullptr)
        return;

    if (juce::isPositiveAndBelow (row->structureId, SysexReader::numPresetFields) && row->structureId > 0)
    {
        const auto field = (juce::uint16) parametersManager.getPresetFieldValueFor (index, value);
        const juce::ScopedLock sl (presetLock);

        if (presetReader != nullptr)
            presetReader->preset[row->structureId] = field;
    }

    if (! send || ! isSendingAllowed())
        return;

    // Live plays back a change that came from the instrument: stored above, not sent back.
    if (hostKind == dizoda::HostKind::abletonLive && automationLoopFixer != nullptr && automationLoopFixer->hasJustBeenChanged (index))
        return;

    if (row->type == ParameterRow::Type::floating && (int) row->min == 0 && (int) row->max == 16383)
        sendValueTo14BitsMSBLSB (index, value, *row);
    else if (row->type == ParameterRow::Type::stepped)
        sendValueToSteppedMSB (index, value, *row);
    else if (row->type == ParameterRow::Type::boolean)
        sendValueToOnOffMSB (index, value, *row);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
