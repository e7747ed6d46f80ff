#include "LibrarianTestSupport.h"
#include "MirrorWriter.h"

namespace dizoda::test
{
namespace
{
    juce::MemoryBlock bytesOfMessage (const juce::MidiMessage& m) { return juce::MemoryBlock (m.getRawData(), (size_t) m.getRawDataSize()); }

    int indexOfBank (const std::vector<juce::MidiMessage>& messages)
    {
        for (size_t i = 0; i < messages.size(); ++i)
            if (messages[i].getRawDataSize() == bank::bankSize)
                return (int) i;
        return -1;
    }

    // Every file of the mirror folder with its bytes.
    std::map<juce::String, juce::MemoryBlock> snapshotOf (const juce::File& folder)
    {
        std::map<juce::String, juce::MemoryBlock> files;

        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
            f.loadFileAsData (files[f.getFileName()]);

        return files;
    }

    // The instrument answers GET, then the musician chooses the bank file to restore.
    void startRestore (SyncRig& rig, const juce::File& bankFile)
    {
        rig.instrument->sendRaw (rig.instrument->makeGlobalsDump()); // the instrument is there
        ASSERT_TRUE (pumpUntil ([&]
                                { return rig.sync->isConnected(); },
                                10000));
        rig.sync->restore();
        rig.view.answerLoad (bankFile);
        ASSERT_TRUE (rig.sync->isRestoring());
        rig.fire (HardwareSync::restoreTimer);
        rig.fire (HardwareSync::restoreTimer); // the second call sends the bank
    }

    // The sync's own timers on the message thread, as the page runs them, except the restore's wait, whose 100
    // ticks are hurried so a whole restore takes seconds: the connection check, the dump's ticks and the sync
    // warning keep their own intervals.
    class HurriedRestoreTimers : public HardwareSync::Timers, private juce::MultiTimer
    {
    public:
        explicit HurriedRestoreTimers (HardwareSync& s)
            : sync (s) {}

        void startTimer (int id, int ms) override { juce::MultiTimer::startTimer (id, id == HardwareSync::restoreTimer ? 1 : ms); }
        void stopTimer (int id) override { juce::MultiTimer::stopTimer (id); }
        bool isTimerRunning (int id) const override { return juce::MultiTimer::isTimerRunning (id); }

    private:
        void timerCallback (int id) override { sync.timerCallback (id); }

        HardwareSync& sync;
    };
} // namespace

// The whole bank through the system's sender into a kernel-like port (events above its 14000-byte pool refused) at
// twenty times the cable's rate: every byte reaches the instrument in order, the GET waits until the bank has left
// and the instrument's answer rewrites the mirror.
TEST (BankRestore, TheWholeBankReachesTheInstrumentThenTheGetFollows)
{
    SyncRig rig (SyncRig::Link::cable, { 20 * DinRateLayer::bytesPerSecond, 20 * DinRateLayer::bytesPerSecond, false });
    ScratchFolder files;
    const auto restored = makeBankOfPresets (*rig.instrument, [] (int s)
                                             { return (s * 7 + 3) % 256; });
    const auto bankFile = files.folder.getChildFile ("restore.syx");
    writeBytes (bankFile, restored);
    const auto sentBefore = rig.instrument->getReceived().size();
    const int getsBefore = rig.timers->starts[HardwareSync::connectionCheckTimer];

    startRestore (rig, bankFile);
    ASSERT_TRUE (rig.sync->isSendingBank());

    // The Part's wait is over long before the bank has crossed: the GET does not start yet.
    for (int i = 2; i <= HardwareSync::restoreTicks; ++i)
        rig.fire (HardwareSync::restoreTimer);
    EXPECT_TRUE (rig.sync->isSendingBank());
    EXPECT_EQ (rig.timers->starts[HardwareSync::connectionCheckTimer], getsBefore);
    EXPECT_EQ (indexOfBank (rig.receivedSince (sentBefore)), -1);

    // Once the bank has left, the GET goes, behind it.
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! rig.sync->isSendingBank(); },
                            60000));
    EXPECT_EQ (rig.timers->starts[HardwareSync::connectionCheckTimer], getsBefore + 1);
    EXPECT_FALSE (rig.timers->isTimerRunning (HardwareSync::restoreTimer));
    ASSERT_TRUE (pumpUntil ([&]
                            { return countRequests (rig.receivedSince (sentBefore), 0x04) > 0; },
                            10000));

    const auto received = rig.receivedSince (sentBefore);
    const int at = indexOfBank (received);
    ASSERT_GE (at, 0);
    EXPECT_EQ (bytesOfMessage (received[(size_t) at]), restored);
    EXPECT_EQ (countRequests (std::vector<juce::MidiMessage> (received.begin(), received.begin() + at), 0x04), 0); // the GET came behind the bank

    ASSERT_TRUE (rig.instrument->waitUntilIdle (20000)); // the instrument has stored what it received

    for (int slot = 0; slot < 256; ++slot)
    {
        const auto stored = rig.instrument->getStoredPreset (slot).sysexData;
        ASSERT_EQ (juce::MemoryBlock (static_cast<const char*> (stored.getData()) + bank::headerSize, bank::presetBytes), recordOf (restored, slot)) << slot;
    }

    // The instrument answers the GET with the restored bank, and the mirror follows.
    ASSERT_TRUE (pumpUntil ([&]
                            { return rig.sync->isConnected(); },
                            10000));
    rig.fire (HardwareSync::connectionCheckTimer);
    ASSERT_TRUE (pumpUntil ([&]
                            { return rig.sync->isSynced() && ! rig.sync->isWriting(); },
                            60000));

    for (int slot = 0; slot < 256; ++slot)
        ASSERT_EQ (presetBytesOfFile (rig.mirrorFolder().getChildFile (bank::slotFileName (slot))), recordOf (restored, slot)) << slot;

    EXPECT_FALSE (rig.sync->isRestoring());
    EXPECT_TRUE (rig.view.alerts.isEmpty());
}

// A port that refuses the write: the progress window says the restore failed and why, no GET follows, and the
// mirror keeps every file as it was.
TEST (BankRestore, ARefusedWriteSaysSoAndLeavesTheMirror)
{
    SyncRig rig (SyncRig::Link::cable, { 20 * DinRateLayer::bytesPerSecond, 20 * DinRateLayer::bytesPerSecond, true });
    bank::writeMirror (rig.mirrorFolder(), makeSyntheticBank());
    rig.sync->getMirror().rescan();
    rig.sync->getMirror().setSlotModified (7, true);
    const auto before = snapshotOf (rig.mirrorFolder());
    ASSERT_EQ (before.size(), 256u);

    ScratchFolder files;
    const auto bankFile = files.folder.getChildFile ("restore.syx");
    writeBytes (bankFile, makeBankOfPresets (*rig.instrument, [] (int s)
                                             { return 255 - s; }));
    const int getsBefore = rig.timers->starts[HardwareSync::connectionCheckTimer];

    startRestore (rig, bankFile);
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! rig.sync->isSendingBank(); },
                            20000));

    const auto& display = rig.sync->getDisplay();
    EXPECT_TRUE (display.progressVisible);
    EXPECT_EQ (display.progressText, "Restore failed");
    EXPECT_TRUE (display.progressMessage.startsWith ("Restore failed: the bank could not be sent to the Dizoda"));
    EXPECT_TRUE (display.progressMessage.contains ("No such device")) << display.progressMessage;
    EXPECT_FALSE (rig.sync->isRestoring());
    EXPECT_FALSE (rig.timers->isTimerRunning (HardwareSync::restoreTimer));
    EXPECT_EQ (rig.timers->starts[HardwareSync::connectionCheckTimer], getsBefore);
    EXPECT_EQ (indexOfBank (rig.instrument->getReceived()), -1);

    EXPECT_TRUE (snapshotOf (rig.mirrorFolder()) == before);
    EXPECT_TRUE (rig.sync->getMirror().getModifiedSlots().contains (7));
}

// A restore as the first thing after the editor opens: the mirror is incomplete and no GET ran before it, and the
// instrument is slow to answer once it has the bank. The bank crosses a cable at sixty times the DIN rate, the
// sync's timers run by themselves (the restore's wait hurried), and the restore ends only once its own GET has
// fetched the restored bank into the mirror.
TEST (BankRestore, FromAnIncompleteMirrorWithNoGetBeforeTheGetFollowsAndFillsTheMirror)
{
    SyncRig rig (SyncRig::Link::cable, { 60 * DinRateLayer::bytesPerSecond, 60 * DinRateLayer::bytesPerSecond, false });
    rig.sync->setTimers (std::make_unique<HurriedRestoreTimers> (*rig.sync));
    rig.timers = nullptr;

    // Some slots on disk, not all of them.
    bank::writeMirror (rig.mirrorFolder(), makeSyntheticBank());
    for (int slot = 200; slot < 256; ++slot)
        rig.mirrorFolder().getChildFile (bank::slotFileName (slot)).deleteFile();
    rig.sync->getMirror().rescan();
    ASSERT_FALSE (rig.sync->getMirror().isComplete());

    ScratchFolder files;
    const auto restored = makeBankOfPresets (*rig.instrument, [] (int s)
                                             { return (s * 5 + 1) % 256; });
    const auto bankFile = files.folder.getChildFile ("restore.syx");
    writeBytes (bankFile, restored);

    // The instrument answers the editor's first request for its globals.
    rig.processor->requestGlobal();
    ASSERT_TRUE (pumpUntil ([&]
                            { return rig.sync->isConnected(); },
                            10000));
    rig.settle(); // the answers to the editor's first requests are in
    const auto sentBefore = rig.instrument->getReceived().size();

    // Taking in a whole bank keeps the instrument busy: it answers only 1.2 s after each request, longer than the
    // GET's one-second wait for an answer. (Through a real port the GET's requests can also wait behind the end of
    // the bank still in the system's output buffer once the bank has left the editor.)
    rig.instrument->setBehaviour (SimulatedInstrument::Behaviour::late, 1200);

    rig.sync->restore();
    rig.view.answerLoad (bankFile);
    ASSERT_TRUE (rig.sync->isRestoring());
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! rig.sync->isRestoring(); },
                            60000));

    const auto received = rig.receivedSince (sentBefore);
    const int at = indexOfBank (received);
    ASSERT_GE (at, 0);
    EXPECT_EQ (bytesOfMessage (received[(size_t) at]), restored);
    const std::vector<juce::MidiMessage> after (received.begin() + at, received.end());
    EXPECT_GT (countRequests (after, 0x03), 0);
    EXPECT_GT (countRequests (after, 0x04), 0);

    EXPECT_TRUE (rig.sync->isSynced());
    EXPECT_TRUE (rig.sync->getMirror().isComplete());
    for (int slot = 0; slot < 256; ++slot)
        ASSERT_EQ (presetBytesOfFile (rig.mirrorFolder().getChildFile (bank::slotFileName (slot))), recordOf (restored, slot)) << slot;

    const auto& display = rig.sync->getDisplay();
    EXPECT_FALSE (display.progressVisible) << display.progressMessage;
    EXPECT_FALSE (display.statusVisible) << display.statusText;
    EXPECT_TRUE (rig.view.alerts.isEmpty()) << rig.view.alerts.joinIntoString ("\n");
}

// The one whole-bank restore at the cable's own rate (65.2 s): the bank crosses at the pace of the line, the GET
// follows it, and the instrument's answer (sent back faster here, to keep the test short) fills the mirror.
TEST (DinRateSync, WholeBankRestoreEndToEnd)
{
    RecordingView view;
    SyncRig rig (SyncRig::Link::dinRate, { DinRateLayer::bytesPerSecond, 20 * DinRateLayer::bytesPerSecond, false });
    rig.replaceSync (std::make_unique<HardwareSync> (*rig.processor, rig.mirrorFolder(), view));

    ScratchFolder files;
    const auto restored = makeBankOfPresets (*rig.instrument, [] (int s)
                                             { return 255 - s; });
    const auto bankFile = files.folder.getChildFile ("restore.syx");
    writeBytes (bankFile, restored);

    rig.sync->pressGet(); // the connection check and a first GET
    ASSERT_TRUE (pumpUntil ([&]
                            { return rig.sync->isSynced() && ! rig.sync->isWriting(); },
                            60000));
    const auto sentBefore = rig.instrument->getReceived().size();

    rig.sync->restore();
    view.answerLoad (bankFile);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    double bankIn = 0.0;
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                if (bankIn == 0.0 && indexOfBank (rig.receivedSince (sentBefore)) >= 0)
                                    bankIn = juce::Time::getMillisecondCounterHiRes();
                                return bankIn != 0.0 && ! rig.sync->isRestoring(); },
                            150000));

    const double wire = DinRateLayer::wireSeconds (bank::bankSize);
    const double seconds = (bankIn - start) / 1000.0;
    EXPECT_GT (seconds, wire);
    EXPECT_LT (seconds, 0.5 + wire * 1.05);

    const auto received = rig.receivedSince (sentBefore);
    const int at = indexOfBank (received);
    ASSERT_GE (at, 0);
    EXPECT_EQ (bytesOfMessage (received[(size_t) at]), restored);
    EXPECT_GT (countRequests (std::vector<juce::MidiMessage> (received.begin() + at, received.end()), 0x04), 0);
    EXPECT_GT (countRequests (std::vector<juce::MidiMessage> (received.begin() + at, received.end()), 0x03), 0);

    for (int slot = 0; slot < 256; ++slot)
        ASSERT_EQ (presetBytesOfFile (rig.mirrorFolder().getChildFile (bank::slotFileName (slot))), recordOf (restored, slot)) << slot;

    EXPECT_FALSE (rig.sync->getDisplay().progressVisible);
    EXPECT_TRUE (view.alerts.isEmpty());
}
} // namespace dizoda::test
