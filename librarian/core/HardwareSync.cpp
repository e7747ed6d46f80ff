/*
 * Moves presets between the instrument and the mirror folder. A GET runs through pressGet,
 * connectionCheckTimer, startDumpRequest, bankArrived, writeHeldBankToMirror and mirrorWritten; a
 * restore first sends a bank file under restoreTimer and then takes the same path; modified slots
 * go out one at a time from sendQueue. Timers and posted work run this on the message thread, the
 * MIDI callback sets flags and posts, and a writer thread fills the folder. While `writing` is
 * set, user edits are refused and work given to whenMirrorIsFree waits for mirrorWritten.
 */
#include "HardwareSync.h"

#include "DataFolder.h"
#include "DragDescription.h"
#include "InstrumentProtocol.h"
#include "MirrorWriter.h"
#include "PluginProcessor.h"
#include "SlotSwap.h"
#include "ZelkConverters.h"

namespace bank = dizoda::bank;
namespace protocol = dizoda::protocol;

namespace
{
const char* const errorTitle = "Error : Zelk Dizoda";
const char* const disconnectedText = "HARDWARE DISCONNECTED";
const char* const bankFolderKey = "CurrentWorkingDirectoryBank";
const char* const copyFailedText = "Couldn't copy file.\n\nPlease click the GET button to have the library synced with your Dizoda, then try again.";
const char* const busyWritingText = "The Dizoda's bank is being written to disk.\nPlease try again when it is done: nothing was changed.";
constexpr int programChangeSettleMs = 1100;
constexpr int engineProgramChangeTimer = 1;
} // namespace

//==============================================================================
class HardwareSync::MultiTimerClock : public HardwareSync::Timers, private juce::MultiTimer
{
public:
    explicit MultiTimerClock (HardwareSync& s)
        : sync (s) {}

    void startTimer (int id, int ms) override { juce::MultiTimer::startTimer (id, ms); }
    void stopTimer (int id) override { juce::MultiTimer::stopTimer (id); }
    bool isTimerRunning (int id) const override { return juce::MultiTimer::isTimerRunning (id); }

private:
    // juce::MultiTimer calls back on the message thread, so with this clock the timer branches
    // need no lock against posted work.
    void timerCallback (int id) override { sync.timerCallback (id); }

    HardwareSync& sync;
};

// Writes the held bank into the mirror while the message thread goes on; reports back on the message thread.
class HardwareSync::WriterThread : public juce::Thread
{
public:
    // The bank is copied into the thread object, so heldBank may change while the files are being
    // written.
    WriterThread (HardwareSync& s, const juce::File& f, const juce::MemoryBlock& b)
        : juce::Thread ("WriteHardwareBankToDisk"), sync (s), folder (f), bankBytes (b) {}

    // Asks the thread to stop and waits up to 30 s. writeMirror is given threadShouldExit as a
    // callback, through which it can learn of the request.
    ~WriterThread() override { stopThread (30000); }

    void run() override
    {
        auto failed = bank::writeMirror (
            folder, bankBytes, [this] (double p)
            { sync.post ([s = &sync, p]
                         {
                             s->display.progress = p;
                             s->displayChanged(); }); },
            [this]
            { return threadShouldExit(); });

        // A run that was told to stop reports nothing; the destructor of HardwareSync then runs
        // the waiting changes itself.
        if (! threadShouldExit())
            sync.post ([s = &sync, failed]
                       { s->mirrorWritten (failed); });
    }

private:
    HardwareSync& sync;
    juce::File folder;
    juce::MemoryBlock bankBytes;
};

//==============================================================================
HardwareSync::HardwareSync (PluginAudioProcessor& p, const juce::File& mirrorFolder, View& v)
    : processor (p), mirror (mirrorFolder), view (v), timers (std::make_unique<MultiTimerClock> (*this))
{
    // Comes before the rescan below, which returns without reading when there is no folder.
    mirrorFolder.createDirectory();

    if (auto* prefs = processor.getPropertiesFile())
    {
        mirror.attachPreferences (prefs);

        // An absent preference is told apart from a stored 0: only a stored value replaces the
        // default of autoSend.
        if (prefs->getValue ("AutoSend").isNotEmpty())
            autoSend = prefs->getIntValue ("AutoSend") != 0;
    }

    mirror.rescan();
}

HardwareSync::~HardwareSync()
{
    // The writer goes first because its thread calls post on this object; once this returns, the
    // thread can add no more work.
    writer.reset();

    // A change that waited for a rewrite cut short still reaches its file.
    std::vector<std::function<void()>> waiting;
    {
        const std::lock_guard<std::mutex> g (mirrorGate);
        writing = false;
        waiting.swap (afterWriting);
    }

    // Run with the gate released: mirrorGate is a plain std::mutex, so an item that calls
    // whenMirrorIsFree would otherwise lock it twice.
    for (auto& w : waiting)
        w();

    // Posted work that has not run yet is dropped here, after the writer has ended and the waiting
    // changes have had their turn.
    cancelPendingUpdate();
    timers.reset();
}

void HardwareSync::setTimers (std::unique_ptr<Timers> t)
{
    timers = std::move (t);
}

//==============================================================================
void HardwareSync::post (std::function<void()> work)
{
    {
        const std::lock_guard<std::mutex> g (workLock);
        pendingWork.push_back (std::move (work));
    }
    // Several posts before the message thread gets its turn are merged into one update, which is
    // why the work is kept in a list and not in a single place.
    triggerAsyncUpdate();
}

void HardwareSync::handleAsyncUpdate()
{
    std::vector<std::function<void()>> work;
    {
        const std::lock_guard<std::mutex> g (workLock);
        // The whole batch is taken out under the lock and run without it, so an item may post
        // again; what it posts waits for the next update.
        work.swap (pendingWork);
    }

    for (auto& w : work)
        w();
}

void HardwareSync::displayChanged() { view.syncDisplayChanged(); }

void HardwareSync::rescanMirror()
{
    mirror.rescan();
    libraryListChanged = true;
    bankListChanged = true;
    view.bankRowsChanged();
}

juce::File HardwareSync::getBankFolderPreference() const
{
    const auto dataFolder = processor.getDataFolderPaths().dataFolder;
    auto* prefs = processor.getPropertiesFile();
    const auto stored = prefs != nullptr ? prefs->getValue (bankFolderKey) : juce::String();

    // The absolute-path test comes before a juce::File is made from the text, since that
    // constructor expects a full path. A folder that has gone since falls back to the data folder.
    if (stored.isNotEmpty() && juce::File::isAbsolutePath (stored) && juce::File (stored).isDirectory())
        return juce::File (stored);

    return dataFolder;
}

//==============================================================================
// What the instrument sends, on the thread it arrives on: flags and hand-overs only.
void HardwareSync::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    if (! message.isSysEx())
        return;

    const auto* d = message.getRawData();
    const int size = message.getRawDataSize();

    // Five bytes cover d[0] to d[4]; the cases that read d[5] ask for a sixth themselves.
    if (size < 5 || d[1] != protocol::manufacturerId || d[2] != protocol::modelId)
        return;

    switch (d[3])
    {
        case protocol::globalsDump:
            // A globals dump of the wrong length still proves that an instrument answers. Its size
            // is kept in invalidDumpSize, which the connection check shows later.
            connected = true;
            postLibrarianCommand (LibrarianCommand::instrumentConnected);

            if (size != SysexReader::globalsMessageSize)
            {
                invalidDumpSize = size;
            }
            else
            {
                invalidDumpSize = 0;
                // Timers are started from the message thread, hence the post. The condition is
                // tested again when the 4 s are over, so a GET pressed meanwhile keeps the warning
                // away.
                post ([this]
                      {
                          if (! syncRequested && ! mirror.isComplete())
                              timers->startTimer (syncWarningTimer, 4000); });
            }
            return;

        case protocol::editBufferDump:
            if (size == SysexReader::presetMessageSize)
                connected = true;
            return;

        case protocol::storePreset:
            if (d[4] == 0x05)
            {
                connected = true;
                postLibrarianCommand (LibrarianCommand::instrumentConnected);
            }
            return;

        case protocol::request:
            if (size >= 6 && d[4] == 0x06 && d[5] == 0x07)
            {
                connected = true;
                postLibrarianCommand (LibrarianCommand::instrumentConnected);
            }
            return;

        case protocol::bankDump:
            if (size < 6 || d[5] != 0x00)
                return;

            processor.sysexReceived = true;

            if (bank::checkBank (d, (size_t) size) == bank::BankCheck::ok)
            {
                // The raw data belongs to the message, which may be gone when the posted work
                // runs, so the work carries its own copy. The check was made before, on the
                // arriving thread.
                juce::MemoryBlock bytes (d, (size_t) size);
                post ([this, b = std::move (bytes)]() mutable
                      { bankArrived (std::move (b)); });
            }
            else
            {
                post ([this, size]
                      { invalidBankArrived (size); });
            }
            return;

        default:
            return;
    }
}

void HardwareSync::postLibrarianCommand (int commandId)
{
    post ([this, commandId]
          { handleCommand (commandId); });
}

void HardwareSync::handleCommand (int commandId)
{
    switch (commandId)
    {
        case LibrarianCommand::reloadHardwareBank:
            // The rewrite of the mirror ends with a reload of its own; until then its window stays.
            if (writing)
            {
                display.statusVisible = false;
                displayChanged();
                break;
            }

            display.statusVisible = false;
            display.progressVisible = false;
            displayChanged();
            rescanMirror();
            break;

        case LibrarianCommand::instrumentConnected:
            display.statusVisible = false;
            displayChanged();
            break;

        case LibrarianCommand::writeMirror:
            writeHeldBankToMirror();
            break;

        case LibrarianCommand::warnAboutSync:
            view.warnAboutSync();
            break;

        default:
            break;
    }
}

//==============================================================================
void HardwareSync::pressGet()
{
    cancelled = false;
    // From here on the sync warning stays quiet, since both its start and its timer branch need
    // this flag to be false.
    syncRequested = true;
    // This lowers `connected` and asks for the globals. An answer has to raise it again before the
    // timer below fires 1000 ms later, or the instrument counts as disconnected.
    connectToHardware();
    timers->startTimer (connectionCheckTimer, 1000);
    display.progressMessage = "Retrieving all presets from the Dizoda\nPlease wait";
    displayChanged();
}

void HardwareSync::showInputDisconnected()
{
    display.statusText = disconnectedText;
    display.statusVisible = true;
    displayChanged();
}

void HardwareSync::connectToHardware()
{
    // Called from another thread, this returns before anything has been done: the whole method
    // runs again later as posted work.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        post ([this]
              { connectToHardware(); });
        return;
    }

    display.statusText = disconnectedText;
    display.statusVisible = false;
    // Lowered before the request goes out; done afterwards, it could wipe out a quick answer.
    connected = false;
    displayChanged();

    const int channel = protocol::channelFromPreference (processor.getPropertiesFile()->getIntValue ("midi_channel_in"));
    processor.sendMidiMessage (juce::MidiMessage::allNotesOff (channel));
    processor.requestGlobal();
}

void HardwareSync::timerCallback (int timerId)
{
    switch (timerId)
    {
        case connectionCheckTimer:
            // A MultiTimer repeats until it is stopped, so a timer meant to fire once stops itself
            // first.
            timers->stopTimer (connectionCheckTimer);

            if (connected)
            {
                display.statusVisible = false;
                display.progressVisible = true;
                display.progress = 0.0;
                display.progressAsPercentage = false;
                mirror.clearRows();
                view.bankRowsChanged();
                startDumpRequest();
            }
            else if (restoringBank && restoreConnectionChecksLeft > 0)
            {
                // The bank has left the editor, but the end of it may still be on its way through the system's
                // output, and the instrument answers nothing while it takes the bank in: ask again.
                --restoreConnectionChecksLeft;
                // pressGet starts this timer again, so each check that is left adds about one
                // second of waiting.
                pressGet();
                return;
            }
            else
            {
                display.statusText = disconnectedText;
                display.statusVisible = true;
                display.progressVisible = false;
                restoringBank = false;
            }

            // Comes after both branches, so the size message wins over their status text. A
            // globals dump of the wrong size counts as connected, so the bank may already have
            // been requested by now.
            if (invalidDumpSize > 0)
            {
                display.statusText = "INVALID SYSEX : " + juce::String (invalidDumpSize.load());
                display.statusVisible = true;
            }

            displayChanged();
            break;

        case dumpProgressTimer:
            dumpTick();
            break;

        case exportAfterBackupTimer:
            // mirrorWritten starts this timer with 1 ms, so the file chooser opens from a call of
            // its own after mirrorWritten has returned.
            timers->stopTimer (exportAfterBackupTimer);
            display.progressText.clear();
            display.progressVisible = false;
            creatingBank = false;
            displayChanged();
            exportBank();
            break;

        case syncWarningTimer:
            if (! syncRequested && ! mirror.isComplete())
            {
                timers->stopTimer (syncWarningTimer);
                // Raised before the warning is shown: while it stays set, neither this branch nor
                // the globals handler can bring up a second one.
                syncRequested = true;
                handleCommand (LibrarianCommand::warnAboutSync);
            }
            break;

        case restoreTimer:
            restoreTick();
            break;

        case pacedSendTimer:
            // The queue is found empty one interval after the last slot left, so that slot gets
            // its full time on the cable before the sending is declared finished.
            if (sendQueue.empty())
            {
                endQueuedSending();
            }
            else
            {
                sendNextQueuedSlot();
            }
            break;

        default:
            break;
    }
}

void HardwareSync::startDumpRequest()
{
    processor.requestAllPresets();
    // tick is shared: it counts seconds during a dump and steps of 250 ms during a restore, so
    // each of them must start it from 0.
    tick = 0;
    timers->startTimer (dumpProgressTimer, 1000);
}

void HardwareSync::dumpTick()
{
    display.progressText = restoringBank ? "Restoring bank" : creatingBank ? "Creating bank" : "Loading";

    // tick is tested before it is raised: the calls that see 0, 1 and 2 leave the bar alone, and
    // the percentage starts with the fourth call, about 4 s after the request.
    if (tick > 2)
    {
        // Half of bankSize received gives 0.5; the limit keeps the bar at 1.0 when more bytes than
        // that have been counted.
        display.progress = juce::jlimit (0.0, 1.0, (double) processor.numBytesSoFar.load() / bank::bankSize);
        display.progressAsPercentage = true;
        display.statusText = "PROCESSING";
    }

    ++tick;

    if (tick > dumpTimeOutTicks)
    {
        // No bank came. After a restore the instrument may still be busy: one more GET, then give up.
        const bool retry = restoringBank && ! restoreRetried;

        if (! retry)
        {
            restoringBank = false;
            display.statusText = "GET FAILED : NO BANK RECEIVED";
            display.statusVisible = true;
        }

        display.progressText.clear();
        display.progressVisible = false;
        creatingBank = false;
        timers->stopTimer (dumpProgressTimer);
        tick = 0;

        displayChanged();

        if (retry)
        {
            // Set before the second GET, so that another time-out finds `retry` false and ends
            // with the failure text.
            restoreRetried = true;
            pressGet();
        }
        else
        {
            // The rows may have been cleared when the dump was asked for; reading the folder
            // brings them back.
            rescanMirror();
        }

        return;
    }

    displayChanged();
}

void HardwareSync::invalidBankArrived (int size)
{
    // After a cancel a bad bank is not reported: the reload hides the windows and fills the table
    // from the folder again.
    if (cancelled)
    {
        handleCommand (LibrarianCommand::reloadHardwareBank);
    }
    else
    {
        invalidDumpSize = size;
        display.statusText = "INVALID SYSEX: " + juce::String (size);
        display.statusVisible = true;
        display.progressVisible = false;
        restoringBank = false;
        creatingBank = false;
        displayChanged();
        // The table was emptied for the bank that did not come: it shows the mirror as it still is.
        rescanMirror();
    }

    timers->stopTimer (dumpProgressTimer);
}

void HardwareSync::bankArrived (juce::MemoryBlock bytes)
{
    // The bank is here, so the time-out must not run on while the files are being written.
    timers->stopTimer (dumpProgressTimer);
    // The bank stays in heldBank after the mirror has been written; exportBank takes it from
    // there.
    heldBank = std::move (bytes);
    handleCommand (LibrarianCommand::writeMirror);
}

void HardwareSync::writeHeldBankToMirror()
{
    // One rewrite at a time: while a writer exists, a further call does nothing.
    if (writer != nullptr || bank::checkBank (heldBank) != bank::BankCheck::ok)
        return;

    {
        // whenMirrorIsFree runs its work with this gate held, so taking it waits for such a change
        // to end before the rewrite is announced.
        const std::lock_guard<std::mutex> g (mirrorGate);
        writing = true;
    }

    // The slots still waiting to be sent are about to take the instrument's own presets.
    sendQueue.clear();
    unreadableQueuedSlots.clear();
    timers->stopTimer (pacedSendTimer);

    // Cancelling is not offered during the disk phase; mirrorWritten allows it again.
    display.cancelAllowed = false;
    display.progressMessage = "Writing to disk...";
    display.progressText.clear();
    display.progress = 0.0;
    display.progressAsPercentage = false;
    display.progressVisible = true;
    displayChanged();

    writer = std::make_unique<WriterThread> (*this, mirror.getFolder(), heldBank);
    writer->startThread();
}

void HardwareSync::mirrorWritten (const juce::Array<int>& failedSlots)
{
    // Waits for the thread to end and leaves the pointer null, without which writeHeldBankToMirror
    // would refuse the next bank.
    writer.reset();

    std::vector<std::function<void()>> waiting;
    {
        // The flag and the list change under one lock, so a change that arrives now is either in
        // `waiting` or finds `writing` false and runs directly. None is left behind in the list.
        const std::lock_guard<std::mutex> g (mirrorGate);
        writing = false;
        waiting.swap (afterWriting);
    }

    display.cancelAllowed = true;

    // A slot whose file could not be written keeps its flag: its changes are still on the computer only.
    auto stillModified = mirror.getModifiedSlots();
    mirror.clearAllModified();

    // With slots 3 and 7 modified and the files of 7 and 9 failed, only 7 is marked again: 3 now
    // matches the instrument, and 9 had no change of its own to keep.
    for (const int slot : failedSlots)
        if (stillModified.contains (slot))
            mirror.setSlotModified (slot, true);

    bankSynced = true;
    libraryListChanged = true;
    bankWritten = true;
    // Needs `writing` to be false already; otherwise the reload would only hide the status and
    // would neither read the folder nor close the progress window.
    handleCommand (LibrarianCommand::reloadHardwareBank);
    timers->stopTimer (dumpProgressTimer);
    bankListChanged = true;
    processor.requestGlobal();

    restoringBank = false;
    restoreRetried = false;

    if (! failedSlots.isEmpty())
    {
        juce::StringArray names;

        for (const int slot : failedSlots)
            names.add (bank::slotFileName (slot));

        view.alert (errorTitle, "The Dizoda's bank was received, but these files of the hardware bank could not be written:\n"
                                    + names.joinIntoString (", ") + "\n\nPlease check the folder " + mirror.getFolder().getFullPathName()
                                    + " and click GET again.");
    }

    // What waited for the rewrite (presets the instrument stored meanwhile) comes after it: it is newer.
    for (auto& w : waiting)
        w();

    if (creatingBank)
        timers->startTimer (exportAfterBackupTimer, 1);
}

//==============================================================================
void HardwareSync::cancelPendingGet()
{
    // Set at once on the calling thread, so a bad bank that arrives before the posted part has run
    // is already treated as cancelled. Timers and restore state are left to the message thread.
    cancelled = true;

    post ([this]
          {
              if (restoringBank)
              {
                  // If the bank is still being sent, bankSendEnded finds this flag lowered and
                  // drops the result, so no GET follows.
                  restoringBank = false;
                  timers->stopTimer (restoreTimer);
              }

              // The request is withdrawn: no time-out is to be reported for it.
              timers->stopTimer (dumpProgressTimer);
              creatingBank = false; });
}

void HardwareSync::backup()
{
    // With the instrument there, a fresh bank is fetched and mirrorWritten starts the export
    // because creatingBank is set. Without it, a bank is put together from the slot files, which
    // needs all of them; if one is missing, nothing happens.
    if (connected)
    {
        creatingBank = true;
        display.progress = 1.0;
        display.progressText.clear();
        display.progressAsPercentage = false;
        display.progressVisible = true;
        processor.requestAllPresets();
        tick = 0;
        timers->startTimer (dumpProgressTimer, 1000);
        display.progressMessage = "Preparing the Dizoda bank to be saved\nPlease wait";
        display.progressText = "Creating bank";
        displayChanged();
    }
    else if (mirror.isComplete())
    {
        heldBank = bank::buildBankFromMirror (mirror.getFolder());
        exportThisBank (heldBank);
    }
}

void HardwareSync::restore()
{
    creatingBank = false;
    display.progressMessage = "Preparing the Dizoda bank to be restored\nPlease wait";
    display.progressText = "Restoring bank";
    displayChanged();

    if (connected)
        importBank();
}

void HardwareSync::importBank()
{
    // The chooser answers later, when this object may be gone; the weak reference then reads as
    // null and the answer is dropped.
    juce::WeakReference<HardwareSync> self (this);
    view.chooseBankFileToLoad (getBankFolderPreference(), [self] (const juce::File& file)
                               {
                                   if (self != nullptr)
                                       self->restoreBankFile (file); });
}

void HardwareSync::restoreBankFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return;

    auto* prefs = processor.getPropertiesFile();
    // Remembered before the file is examined, so the next chooser opens in this folder even when
    // the file is refused.
    prefs->setValue (bankFolderKey, file.getParentDirectory().getFullPathName());
    prefs->saveIfNeeded();

    // The size is compared before loading, so a large foreign file is not read into memory.
    if (file.getSize() != bank::bankSize)
    {
        view.alert (errorTitle, "This is not a valid Dizoda bank file.");
        return;
    }

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
    {
        view.alert (errorTitle, "The bank file \"" + file.getFullPathName() + "\" could not be read.");
        return;
    }

    const auto check = bank::checkBank (bytes);

    if (check != bank::BankCheck::ok)
    {
        view.alert (errorTitle, bank::describeBankCheck (check, bytes.getSize()));
        return;
    }

    restoringBank = true;
    restoreRetried = false;
    restoreConnectionChecksLeft = restoreConnectionRetries;
    display.progressMessage = "Loading bank\nPlease wait";
    display.progressText = "Please wait";
    display.progressAsPercentage = false;
    display.progressVisible = true;
    displayChanged();
    heldBank = std::move (bytes);
    // The timer below works with this state and with tick, so both are reset before it starts; a
    // late result of an earlier send then finds no send under way.
    bankSend = BankSend::none;
    tick = 0;
    timers->startTimer (restoreTimer, 250);
}

void HardwareSync::restoreTick()
{
    // The first call sees tick 0 and the second sees 1, so the bank goes out once, about 500 ms
    // after the file was accepted.
    if (tick == 1 && bank::checkBank (heldBank) == bank::BankCheck::ok)
        startBankSend();

    // The text changes with the call that sees 21, the 22nd, about 5.5 s after the start.
    if (tick > 20)
    {
        display.progressText = "Restoring bank";
        displayChanged();
    }

    ++tick;

    // At the cable's pace the bank takes longer than this wait: the GET goes once the bank has left.
    if (tick > restoreTicks && bankSend != BankSend::sending)
        restoreSent();
}

void HardwareSync::startBankSend()
{
    // Set before the call, because the result may come back at once on this thread, and
    // bankSendEnded ignores a result that finds another state.
    bankSend = BankSend::sending;
    juce::WeakReference<HardwareSync> self (this);

    processor.sendMidiMessage (bank::toMessage (heldBank), [self] (bool sent, const juce::String& problem)
                               {
                                   if (juce::MessageManager::existsAndIsCurrentThread())
                                   {
                                       if (auto* s = self.get())
                                           s->bankSendEnded (sent, problem);
                                       return;
                                   }

                                   // From another thread the result is handed over, and the weak
                                   // reference is tested and used within one call on the message
                                   // thread.
                                   juce::MessageManager::callAsync ([self, sent, problem]
                                                                    {
                                                                        if (auto* s = self.get())
                                                                            s->bankSendEnded (sent, problem); }); });
}

void HardwareSync::bankSendEnded (bool sent, const juce::String& problem)
{
    // A result that comes after the state has moved on, for instance after another bank file was
    // chosen, belongs to no current send.
    if (bankSend != BankSend::sending)
        return;

    if (! restoringBank)
    {
        bankSend = BankSend::none; // cancelled meanwhile
        return;
    }

    if (sent)
    {
        bankSend = BankSend::sent;

        // The GET needs both the end of the sending and the minimum wait. If the wait is already
        // over it goes from here; otherwise restoreTick sees the state `sent` and starts it when
        // the ticks have run out.
        if (tick > restoreTicks)
            restoreSent();

        return;
    }

    // Nothing to fetch: the instrument did not get the bank, so the mirror stays as it is.
    bankSend = BankSend::none;
    restoringBank = false;
    tick = 0;
    timers->stopTimer (restoreTimer);
    display.progressMessage = "Restore failed: the bank could not be sent to the Dizoda\n(" + problem + ")";
    display.progressText = "Restore failed";
    display.progressAsPercentage = false;
    display.progressVisible = true;
    displayChanged();
}

// restoringBank stays set, so the GET that follows may repeat its connection check and, after a
// time-out, ask for the bank once more.
void HardwareSync::restoreSent()
{
    tick = 0;
    bankSend = BankSend::none;
    timers->stopTimer (restoreTimer);
    pressGet();
}

void HardwareSync::exportBank()
{
    if (! bankSynced && heldBank.getSize() <= 999)
    {
        view.alert (errorTitle, "Couldn't get hardware content.\nPlease try check your MIDI connection and try again.");
        return;
    }

    // bankSynced alone does not mean that a bank is held: sendModified and endQueuedSending set it
    // without fetching one. So the bytes themselves are checked.
    if (bank::checkBank (heldBank) != bank::BankCheck::ok)
    {
        view.alert (errorTitle, "There is no bank to export yet.\nPlease click GET to read the bank of your Dizoda first.");
        return;
    }

    exportThisBank (heldBank);
}

void HardwareSync::exportThisBank (const juce::MemoryBlock& bankBytes)
{
    juce::WeakReference<HardwareSync> self (this);
    const auto proposed = getBankFolderPreference().getChildFile ("Dizoda Bank.syx");

    // The bytes are copied into the callback, so a bank that arrives while the chooser is open
    // does not change what is saved.
    view.chooseBankFileToSave (proposed, [self, bankBytes] (const juce::File& file)
                               {
                                   if (self == nullptr || file == juce::File())
                                       return;

                                   if (! file.hasWriteAccess())
                                   {
                                       self->view.alert (errorTitle, "The destination is read-only.\nPlease select another destination.");
                                       // Asks again with the same bytes until a writable place is
                                       // chosen or the chooser gives back no file.
                                       self->exportThisBank (bankBytes);
                                       return;
                                   }

                                   self->saveBankTo (file, bankBytes); });
}

void HardwareSync::saveBankTo (const juce::File& file, const juce::MemoryBlock& bankBytes)
{
    if (! dizoda::createFileAndFillFromMemory (file, bankBytes.getData(), bankBytes.getSize()))
    {
        view.alert (errorTitle, "The bank could not be saved to \"" + file.getFullPathName() + "\".\nA file that was there before is unchanged.");
        return;
    }

    // Reached only after a successful save, so a folder that could not be written to is not
    // remembered.
    auto* prefs = processor.getPropertiesFile();
    prefs->setValue (bankFolderKey, file.getParentDirectory().getFullPathName());
    prefs->saveIfNeeded();
}

//==============================================================================
void HardwareSync::setAutoSend (bool on)
{
    autoSend = on;
    auto* prefs = processor.getPropertiesFile();
    prefs->setValue ("AutoSend", on ? 1 : 0);
    prefs->saveIfNeeded();
    // Switching on sends the slots that are already marked, without waiting for the next edit.
    // Switching off does not touch the queue: slots already in it still go out.
    autoSync();
}

void HardwareSync::autoSync()
{
    if (autoSend)
        sendModified();
}

void HardwareSync::sendModified()
{
    if (refuseEditWhileWriting())
        return;

    const auto modified = mirror.getModifiedSlots();

    if (modified.isEmpty() && sendQueue.empty())
    {
        // While the timer runs, the last slot is still within its interval, and endQueuedSending
        // decides whether the bank counts as synced.
        if (! timers->isTimerRunning (pacedSendTimer))
            bankSynced = true;

        return;
    }

    // Asked before anything is queued, so a refusal leaves the queue and the flags as they were.
    const auto why = whyInstrumentCannotBeReached();

    if (why.isNotEmpty())
    {
        view.alert (errorTitle, why + "\n\nThe modified presets of the hardware bank were not sent; they stay marked as modified.");
        return;
    }

    // A slot that is already waiting is not queued twice. storeSlot reads the file when its turn
    // comes, so an edit made in the meantime goes out with it.
    for (const int slot : modified)
        if (std::find (sendQueue.begin(), sendQueue.end(), slot) == sendQueue.end())
            sendQueue.push_back (slot);

    // One slot at a time: the next goes when the previous has had the time to cross a MIDI cable.
    if (! timers->isTimerRunning (pacedSendTimer))
    {
        // The first slot leaves at once and the timer paces the rest. False means the sending was
        // broken off and its queue emptied, so no timer may start.
        if (sendNextQueuedSlot())
            timers->startTimer (pacedSendTimer, pacedSendIntervalMs);
    }
}

bool HardwareSync::sendNextQueuedSlot()
{
    if (sendQueue.empty())
        return true;

    const int slot = sendQueue.front();

    switch (storeSlot (slot))
    {
        case StoreResult::sent:
            // The flag is lowered slot by slot, only after its own send was accepted, so a break
            // in the middle leaves the remaining slots marked.
            sendQueue.pop_front();
            mirror.setSlotModified (slot, false);
            break;

        case StoreResult::noPreset:
            // Its flag stays: what was meant for the slot never reached it.
            sendQueue.pop_front();
            unreadableQueuedSlots.addIfNotAlreadyThere (slot);
            break;

        case StoreResult::notSent:
        {
            const auto why = whyInstrumentCannotBeReached();
            // The rest is given up too, since the next slot would meet the same obstacle. The
            // flags stay set, so a later sendModified queues these slots again.
            sendQueue.clear();
            unreadableQueuedSlots.clear();
            timers->stopTimer (pacedSendTimer);
            // Slots count from 0 in the code and from 1 in this message: slot 0 is shown as 1.
            view.alert (errorTitle, (why.isNotEmpty() ? why : juce::String ("The preset of slot " + juce::String (slot + 1) + " could not be sent."))
                                        + "\n\nThe modified presets of the hardware bank that were not sent stay marked as modified.");
            rescanMirror();
            return false;
        }
    }

    return true;
}

void HardwareSync::endQueuedSending()
{
    timers->stopTimer (pacedSendTimer);

    // The bank counts as synced only when each queued slot had a preset to send; otherwise the
    // files left out are named and the list is emptied for the next run.
    if (unreadableQueuedSlots.isEmpty())
    {
        bankSynced = true;
    }
    else
    {
        juce::StringArray names;

        for (const int slot : unreadableQueuedSlots)
            names.add (bank::slotFileName (slot));

        unreadableQueuedSlots.clear();
        view.alert (errorTitle, "These files of the hardware bank are missing or could not be read, so their presets were not sent:\n"
                                    + names.joinIntoString (", ") + "\n\nThey stay marked as modified. Please check the folder "
                                    + mirror.getFolder().getFullPathName() + ".");
    }

    rescanMirror();
}

juce::String HardwareSync::whyInstrumentCannotBeReached() const
{
    // The text is also the test: callers take an empty result to mean that sending is possible.
    if (! processor.pluginInstanceIsActive)
        return "Another instance of Dizoda Editor is the one connected to the Dizoda: this one sends nothing to it.";

    if (! processor.isOutputOpen())
        return "No MIDI output is open.\nPlease choose the Dizoda's MIDI output on the setup page.";

    return {};
}

// The answers steer the queue: noPreset lets it go on with the next slot, notSent ends it. The
// file is examined before the connection, so an unreadable slot is reported as such even when no
// output is open.
HardwareSync::StoreResult HardwareSync::storeSlot (int slot)
{
    const auto file = mirror.getSlotFile (slot);

    if (! file.existsAsFile())
        return StoreResult::noPreset;

    const SysexReader reader (file);
    const auto text = protocol::storePresetText (reader, slot);

    if (text.isEmpty())
        return StoreResult::noPreset;

    if (whyInstrumentCannotBeReached().isNotEmpty())
        return StoreResult::notSent;

    const auto bytes = protocol::bytesFromText (text);

    if (bytes.isEmpty())
        return StoreResult::noPreset;

    return processor.sendMidiMessage (juce::MidiMessage (bytes.getData(), (int) bytes.getSize())) ? StoreResult::sent : StoreResult::notSent;
}

void HardwareSync::sendPresetToHardware (int row)
{
    const int slot = mirror.getRowSlot (row);

    // The modified flag is left as it is, whatever storeSlot answers; a row without a slot sends
    // nothing.
    if (slot >= 0)
        storeSlot (slot);
}

// True means the user has been told and the caller must leave without changing anything.
bool HardwareSync::refuseEditWhileWriting()
{
    if (! writing)
        return false;

    view.alert (errorTitle, busyWritingText);
    return true;
}

void HardwareSync::whenMirrorIsFree (std::function<void()> work)
{
    {
        const std::lock_guard<std::mutex> g (mirrorGate);

        // During a rewrite the work is stored and runs later, from mirrorWritten or the
        // destructor. Otherwise it runs here on the calling thread with the gate held, so it must
        // not call whenMirrorIsFree itself: the mutex cannot be locked twice.
        if (writing)
        {
            afterWriting.push_back (std::move (work));
            return;
        }

        // No rewrite starts while the change is made.
        work();
    }
}

void HardwareSync::sendToPanelSound (const SysexReader& preset) { processor.sendToPanelSound (preset); }

void HardwareSync::sendToPanelSound (const juce::File& presetFile) { processor.sendToPanelSound (SysexReader (presetFile)); }

//==============================================================================
void HardwareSync::sendProgramChange (int slot)
{
    processor.currentPreset = slot;
    activeSlot = slot;

    processor.sendBankSelectAndProgramChange (slot);

    view.activeRowsChanged (slot, -1);
}

void HardwareSync::loadAndSelectSlot (int slot)
{
    // The editor takes the preset first. The settled flag is then lowered and the timer started
    // before the program change leaves, so the flag is already down when the instrument gets it.
    loadSlotNow (slot);
    processor.programChangeSettled = false;
    processor.startTimer (engineProgramChangeTimer, programChangeSettleMs);
    sendProgramChange (slot);
}

void HardwareSync::loadHardwarePreset (int slot)
{
    // From another thread this returns before the preset has been loaded.
    if (juce::MessageManager::existsAndIsCurrentThread())
        loadSlotNow (slot);
    else
        post ([this, slot]
              { loadSlotNow (slot); });
}

void HardwareSync::loadSlotNow (int slot)
{
    activeSlot = slot;

    // Damaged slot files are not counted as present, so they stop here as well. activeSlot has
    // been set by then and names the slot all the same.
    if (! mirror.hasSlot (slot))
        return;

    processor.loadPreset (mirror.getSlotFile (slot), false);
    // Integer division gives the bank of 16 that the slot lies in: slot 37 gives 2.
    processor.parametersManager.setValue (PluginAudioProcessor::bankNumIndex, (float) (slot / 16));
    view.activeRowsChanged (slot, -1);
    libraryListChanged = true;
}

void HardwareSync::setRowActive (int row, int column)
{
    activeSlot = row;
    post ([this, row, column]
          { view.activeRowsChanged (row, column); });
}

void HardwareSync::setSelectorsRefresh()
{
    libraryListChanged = true;
    bankListChanged = true;
}

void HardwareSync::setCurrentPresetFile (const juce::File& file)
{
    const std::lock_guard<std::mutex> g (loadedFileLock);
    loadedPresetFile = file;
}

juce::File HardwareSync::getLoadedPresetFile() const
{
    // The copy is made under the lock, because a juce::File must not be read while another thread
    // assigns to it.
    const std::lock_guard<std::mutex> g (loadedFileLock);
    return loadedPresetFile;
}

//==============================================================================
bool HardwareSync::renameRow (int row, const juce::String& newName)
{
    if (refuseEditWhileWriting())
        return false;

    const auto legal = ZelkConverters::createLegalPresetName (newName);
    const auto* r = mirror.getRow (row);

    if (r == nullptr || legal.isEmpty())
        return false;

    bool renamed = false;

    if (r->file.existsAsFile() && r->file == getLoadedPresetFile())
    {
        // The editor works on this file: its current preset takes the name and is what the file receives.
        const int slot = r->slot;
        const auto file = r->file;
        {
            // Held over both steps, so code that takes the same lock cannot change or replace the
            // preset between the new name and the write.
            const juce::ScopedLock sl (processor.presetLock);

            if (processor.presetReader != nullptr)
            {
                processor.presetReader->setPresetName (legal);
                renamed = processor.presetReader->writePresetToFile (file);
            }
        }

        if (renamed)
            mirror.setSlotModified (slot, true);
    }
    else
    {
        // mirror.renameRow marks the slot itself; only the branch above has to do it here.
        renamed = mirror.renameRow (row, legal);
    }

    autoSync();
    // When the file was written through the processor, the row's own reader still has the old
    // name; reading the folder again brings the new one into the rows.
    rescanMirror();
    return renamed;
}

void HardwareSync::dropOnBank (const juce::String& description, int row)
{
    namespace drag = dizoda::drag;

    const auto kind = drag::kindOf (description);

    // Only the two kinds that change slot files are refused during a rewrite; other drops change
    // nothing and bring up no message.
    if ((kind == drag::Kind::presets || kind == drag::Kind::hardwareBank) && refuseEditWhileWriting())
        return;

    switch (drag::kindOf (description))
    {
        case drag::Kind::presets:
            if (! mirror.copyPresetsOverRows (drag::presetPaths (description), row).isEmpty())
                view.alert ("Error", copyFailedText);

            autoSync();
            break;

        case drag::Kind::hardwareBank:
        {
            const auto rows = drag::hardwareRows (description);

            // The plan is asked first, so a move that it refuses passes without a message, and the
            // alert is left for files that could not be written.
            if (! dizoda::slotswap::plan (rows, row, mirror.getNumRows()).refused && ! mirror.swapRows (rows, row))
                view.alert ("Error", copyFailedText);

            autoSync();
            break;
        }

        case drag::Kind::categories:
        case drag::Kind::other:
            break;
    }

    // Taken before the rescan, which builds new rows in which the same index may belong to another
    // slot. A drop outside the list gives -1.
    const int slot = mirror.getRowSlot (row);
    rescanMirror();

    // If the slot dropped on is the one in use, the editor still holds its former preset, so the
    // new contents are loaded.
    if (slot >= 0 && slot == activeSlot)
        loadSlotNow (slot);
}
