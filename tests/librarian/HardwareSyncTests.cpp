/*
 * Runs HardwareSync against a simulated instrument and checks what reaches the wire, the mirror
 * folder, the preferences and the page's display. In the tests built on a SyncRig, time stands
 * still: a timer does its work when the test fires it by its id, so long waits become counted
 * calls. A fetch goes pressGet, settle so that the globals can arrive, fire the connection check,
 * which asks for the bank if they did, then settle and pump until the mirror is written. Firing
 * the check before settling would make a present instrument look absent. The last test stands
 * apart and reads modified flags straight from a preferences value.
 */
#include "DragDescription.h"
#include "LibrarianTestSupport.h"
#include "MirrorWriter.h"

#include <algorithm>
#include <thread>

namespace dizoda::test
{
namespace
{
    // The mirror holds exactly what the instrument's slots hold.
    void expectMirrorEqualsInstrument (SyncRig& rig)
    {
        // An ASSERT in a helper leaves the helper but not the test that called it. The first slot
        // that differs ends this loop, and the caller goes on with its own checks.
        for (int slot = 0; slot < 256; ++slot)
        {
            const auto preset = rig.instrument->getStoredPreset (slot);
            // A stored preset is a 756-byte message: 23 bytes of header, 732 of preset data and
            // the end byte. Just the 732 bytes are compared, since the header also carries the
            // slot and may differ between file and instrument.
            const juce::MemoryBlock expected (static_cast<const char*> (preset.sysexData.getData()) + 23, 732);
            ASSERT_EQ (presetBytesOfFile (rig.mirrorFolder().getChildFile (bank::slotFileName (slot))), expected) << "slot " << slot;
        }
    }

    // Vectors of ints can be compared with EXPECT_EQ, and a failure prints the bytes as numbers.
    std::vector<int> bytesOf (const juce::MidiMessage& m) { return std::vector<int> (m.getRawData(), m.getRawData() + m.getRawDataSize()); }
} // namespace

// A silent instrument is recognised by the missing globals: the press asks for them, and the check
// one second later finds that none came.
TEST (HardwareSync, GetWithNoInstrumentSaysDisconnected)
{
    SyncRig rig;
    rig.instrument->setBehaviour (SimulatedInstrument::Behaviour::silent);

    rig.sync->pressGet();
    rig.settle();
    const auto sent = rig.instrument->getReceived();
    // The press itself sends two messages, notes off and then the globals request. The bank is not
    // asked for yet.
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_TRUE (sent[0].isAllNotesOff());
    EXPECT_TRUE (isRequest (sent[1], 0x04));

    EXPECT_EQ (rig.timers->running[HardwareSync::connectionCheckTimer], 1000);
    rig.fire (HardwareSync::connectionCheckTimer);

    EXPECT_TRUE (rig.sync->getDisplay().statusVisible);
    EXPECT_EQ (rig.sync->getDisplay().statusText, "HARDWARE DISCONNECTED");
    EXPECT_FALSE (rig.sync->getDisplay().progressVisible);
    EXPECT_FALSE (rig.timers->isTimerRunning (HardwareSync::dumpProgressTimer));
    // With no globals there is no bank request either, so no dump can arrive later for a fetch
    // that has already been given up.
    EXPECT_EQ (countRequests (rig.instrument->getReceived(), 0x03), 0);
}

TEST (HardwareSync, ALostInputPortShowsDisconnectedUntilTheInstrumentIsAskedAgain)
{
    // The setup page lost the instrument's input: the status says so through the display the page draws.
    SyncRig rig;
    rig.sync->pressGet();
    rig.settle();
    ASSERT_FALSE (rig.sync->getDisplay().statusVisible);
    // The count is taken after the fetch has settled, so the difference below belongs to the lost
    // input alone.
    const auto changesBefore = rig.view.displayChanges;

    rig.sync->showInputDisconnected();
    EXPECT_TRUE (rig.sync->getDisplay().statusVisible);
    EXPECT_EQ (rig.sync->getDisplay().statusText, "HARDWARE DISCONNECTED");
    // One change of state gives one notice to the view, although the status text and its
    // visibility both changed.
    EXPECT_EQ (rig.view.displayChanges, changesBefore + 1);
    EXPECT_FALSE (rig.sync->getDisplay().progressVisible);

    rig.sync->pressGet();
    rig.settle();
    EXPECT_FALSE (rig.sync->getDisplay().statusVisible);
}

// The whole successful path, from the press to the second globals request. It starts with a stale
// flag and a foreign file in the folder, to show what a fetch clears and what it leaves alone.
TEST (HardwareSync, FullBankDumpWritesTheMirror)
{
    SyncRig rig;
    // Left-overs of an earlier life: a modified flag, and a file of the musician's in the folder.
    rig.sync->getMirror().setSlotModified (12, true);
    const auto keep = rig.mirrorFolder().getChildFile ("readme.txt");
    ASSERT_TRUE (keep.replaceWithText ("mine"));

    rig.sync->pressGet();
    rig.settle();
    rig.fire (HardwareSync::connectionCheckTimer);
    EXPECT_TRUE (rig.sync->getDisplay().progressVisible);
    EXPECT_EQ (rig.sync->getMirror().getNumRows(), 0); // the table empties while the bank comes
    rig.settle();
    // The settled dump is not yet a written mirror, so the message loop is pumped until the sync
    // reports it, for ten seconds at most.
    ASSERT_TRUE (pumpUntil ([&]
                            { return rig.sync->isSynced(); },
                            10000));

    expectMirrorEqualsInstrument (rig);
    EXPECT_EQ (keep.loadFileAsString(), "mine");
    EXPECT_EQ (rig.sync->getMirror().getNumRows(), 256);
    EXPECT_TRUE (rig.sync->getMirror().isComplete());
    EXPECT_EQ (rig.sync->getMirror().getPresetName (200), "Slot 200");
    EXPECT_TRUE (rig.sync->getMirror().getModifiedSlots().isEmpty());
    // The flag set on slot 12 at the start has to be gone from the preferences too. Otherwise the
    // next start would read it back and mark a slot that matches the instrument.
    EXPECT_FALSE (HardwareBankMirror::readModifiedFlags (*rig.processor->getPropertiesFile())[12]);
    EXPECT_FALSE (rig.sync->getDisplay().progressVisible);
    EXPECT_FALSE (rig.sync->getDisplay().statusVisible);
    EXPECT_FALSE (rig.timers->isTimerRunning (HardwareSync::dumpProgressTimer));
    EXPECT_TRUE (rig.sync->hasWrittenBankDump());
    EXPECT_TRUE (rig.sync->bankListChanged.load());
    EXPECT_TRUE (rig.view.alerts.isEmpty());
    EXPECT_EQ (rig.sync->getHeldBank().getSize(), 203800u);

    // The globals are asked for again once the mirror is written.
    rig.settle();
    const auto sent = rig.instrument->getReceived();
    // One globals request comes from the press and one from the end of the fetch, with a single
    // bank request between them.
    EXPECT_EQ (countRequests (sent, 0x04), 2);
    EXPECT_EQ (countRequests (sent, 0x03), 1);
    const auto lastGlobals = std::find_if (sent.rbegin(), sent.rend(), [] (const auto& m)
                                           { return isRequest (m, 0x04); });
    const auto bankRequest = std::find_if (sent.rbegin(), sent.rend(), [] (const auto& m)
                                           { return isRequest (m, 0x03); });
    EXPECT_LT (lastGlobals, bankRequest); // (reverse order: the globals request came after the bank request)
}

// The ways a GET goes wrong, each ending with the mirror as it was and the page saying what happened.
TEST (HardwareSync, ScenarioTable)
{
    // One row of the table: beforeGet sets the instrument's behaviour after a first good globals
    // dump, afterCheck plays what arrives once the connection check has run, and the remaining
    // fields are the display expected at the end.
    struct Case
    {
        const char* what;
        std::function<void (SyncRig&)> beforeGet;
        std::function<void (SyncRig&)> afterCheck; // between the connection check and the end
        bool progressShown;
        bool statusShown;
        // Compared just when statusShown is set, so the text in the cancelled row has no effect on
        // the result.
        const char* statusText;
    };

    // Sends a bank cut to the given size, without being asked. The last byte kept is overwritten
    // with F7, so the message is a properly ended SysEx and its length is the one thing wrong with
    // it.
    auto injectDump = [] (SyncRig& rig, int size)
    {
        auto dump = makeSyntheticBank();
        dump.setSize ((size_t) size);
        static_cast<juce::uint8*> (dump.getData())[size - 1] = 0xf7;
        rig.instrument->sendRaw (bank::toMessage (dump));
        rig.settle();
    };

    // In the first row the instrument drops one byte from its dumps: the bank arrives as 203799
    // bytes instead of 203800, and the globals as 827. The other rows silence the instrument and
    // inject the dump by hand, so that its content and its moment are under the test's control.
    const Case cases[] = {
        { "globals of the wrong size: connected, the dump is asked for, the size is shown",
          [] (SyncRig& r)
          { r.instrument->setBehaviour (SimulatedInstrument::Behaviour::truncate, 0, 1); },
          {}, false, true, "INVALID SYSEX: 203799" },
        { "a dump of 100000 bytes",
          [] (SyncRig& r)
          { r.instrument->setBehaviour (SimulatedInstrument::Behaviour::silent); },
          [&] (SyncRig& r)
          { injectDump (r, 100000); },
          false, true, "INVALID SYSEX: 100000" },
        { "a dump of the right size without its end byte",
          [] (SyncRig& r)
          { r.instrument->setBehaviour (SimulatedInstrument::Behaviour::silent); },
          [] (SyncRig& r)
          {
              auto dump = makeSyntheticBank();
              // Index 203799 is the last byte of the 203800. The size is right, so the missing F7
              // is the reason for the refusal, and the status still reports the size.
              static_cast<juce::uint8*> (dump.getData())[203799] = 0x7e;
              r.instrument->sendRaw (bank::toMessage (dump));
              r.settle(); },
          false, true, "INVALID SYSEX: 203800" },
        { "cancelled, then a truncated dump: only a rescan",
          [] (SyncRig& r)
          { r.instrument->setBehaviour (SimulatedInstrument::Behaviour::silent); },
          [&] (SyncRig& r)
          {
              // The cancel has to settle before the dump is sent, so that the dump arrives when no
              // fetch is waiting for it. It must then leave no error on the page.
              r.processor->cancellGet();
              r.settle();
              injectDump (r, 100000); },
          false, false, "HARDWARE DISCONNECTED" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SyncRig rig;
        // The mirror starts complete, so a failed fetch that wrote or deleted even one file would
        // show in the comparison with this copy at the end.
        ASSERT_TRUE (bank::writeMirror (rig.mirrorFolder(), makeSyntheticBank()).isEmpty());
        const auto before = bank::buildBankFromMirror (rig.mirrorFolder());

        // The globals dump comes normally; the instrument's behaviour is set for what follows.
        rig.sync->pressGet();
        // Good globals arrive before the behaviour changes. That is why the silent rows pass the
        // connection check and go on to the dump, rather than ending as disconnected.
        rig.settle();
        c.beforeGet (rig);
        // The row is picked out by the first word of its description, so rewording that text would
        // skip these steps.
        if (juce::String (c.what).startsWith ("globals"))
        {
            // Ask again so the globals themselves come out short.
            rig.sync->pressGet();
            rig.settle();
            EXPECT_EQ (rig.sync->getInvalidDumpSize(), 827);
        }
        rig.fire (HardwareSync::connectionCheckTimer);

        if (juce::String (c.what).startsWith ("globals"))
        {
            EXPECT_TRUE (rig.sync->getDisplay().progressVisible);
            // Short globals still prove that an instrument is there, so the fetch goes on with
            // their size on display. This text has a space before the colon and the one for a bank
            // has none; both are compared exactly.
            EXPECT_EQ (rig.sync->getDisplay().statusText, "INVALID SYSEX : 827");
        }

        rig.settle();
        // The first row has no afterCheck, and calling an empty std::function would throw.
        if (c.afterCheck)
            c.afterCheck (rig);

        EXPECT_EQ (rig.sync->getDisplay().progressVisible, c.progressShown);
        EXPECT_EQ (rig.sync->getDisplay().statusVisible, c.statusShown);
        if (c.statusShown)
            EXPECT_EQ (rig.sync->getDisplay().statusText, c.statusText);
        EXPECT_FALSE (rig.timers->isTimerRunning (HardwareSync::dumpProgressTimer));
        EXPECT_FALSE (rig.sync->isSynced());
        // Rebuilding the bank from the files compares all slots at once with the copy taken before
        // the fetch.
        EXPECT_EQ (bank::buildBankFromMirror (rig.mirrorFolder()), before);
        EXPECT_EQ (rig.sync->getMirror().getNumRows(), 256); // rescanned again after the failure or cancel
    }
}

// Counts the calls up to the time-out of a plain GET, then plays the same time-out inside a
// restore, where the first one leads to another attempt.
TEST (HardwareSync, TimeOutSaysItFailedAndRestoreRetriesOnce)
{
    SyncRig rig;
    rig.sync->pressGet();
    rig.settle();
    // Silenced after the globals are in, so the check passes and the bank request gets no answer.
    rig.instrument->setBehaviour (SimulatedInstrument::Behaviour::silent);
    rig.fire (HardwareSync::connectionCheckTimer);

    // While no byte has been counted the bar has no percentage to show, just the word Loading.
    for (int call = 1; call <= 3; ++call)
        rig.fire (HardwareSync::dumpProgressTimer);
    EXPECT_FALSE (rig.sync->getDisplay().progressAsPercentage);
    EXPECT_EQ (rig.sync->getDisplay().progressText, "Loading");

    // The instrument is silent, so the engine's byte count is set by hand. 101900 of 203800 bytes
    // is exactly half, which the next call shows as 0.5.
    rig.processor->numBytesSoFar = 101900;
    rig.fire (HardwareSync::dumpProgressTimer);
    EXPECT_TRUE (rig.sync->getDisplay().progressAsPercentage);
    EXPECT_DOUBLE_EQ (rig.sync->getDisplay().progress, 0.5);
    EXPECT_EQ (rig.sync->getDisplay().statusText, "PROCESSING");

    // Three calls, then one with the byte count, then these 236 make 240, and the timer still
    // runs. Bytes that stop arriving do not keep the fetch alive: the next call ends it.
    for (int call = 5; call <= 240; ++call)
        rig.fire (HardwareSync::dumpProgressTimer);
    EXPECT_TRUE (rig.timers->isTimerRunning (HardwareSync::dumpProgressTimer));
    rig.fire (HardwareSync::dumpProgressTimer); // the 241st gives up

    EXPECT_FALSE (rig.timers->isTimerRunning (HardwareSync::dumpProgressTimer));
    EXPECT_FALSE (rig.sync->getDisplay().progressVisible);
    EXPECT_TRUE (rig.sync->getDisplay().statusVisible);
    EXPECT_EQ (rig.sync->getDisplay().statusText, "GET FAILED : NO BANK RECEIVED");

    // During a restore a time-out starts one more GET; a second time-out ends the restore for good.
    rig.instrument->setBehaviour (SimulatedInstrument::Behaviour::normal);
    ScratchFolder files;
    const auto bankFile = files.folder.getChildFile ("backup.syx");
    writeBytes (bankFile, makeBankOfPresets (*rig.instrument, [] (int s)
                                             { return s; }));
    // Restore asks the view for a file and does nothing more until answerLoad supplies one.
    rig.sync->restore();
    rig.view.answerLoad (bankFile);
    ASSERT_TRUE (rig.sync->isRestoring());

    // Silenced before the restore timer runs out, so the GET that follows the restore cannot
    // complete by itself.
    rig.instrument->setBehaviour (SimulatedInstrument::Behaviour::silent);
    // The loop runs from 0 up to and including restoreTicks, one call more than the constant,
    // because it is that extra call that starts the GET.
    for (int i = 0; i <= HardwareSync::restoreTicks; ++i)
        rig.fire (HardwareSync::restoreTimer);

    // The first pass times out the GET that the restore began, the second its one retry. The
    // second pass works only if the first really started a new GET.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // The instrument answers the connection check but never sends the bank.
        rig.instrument->sendRaw (rig.instrument->makeGlobalsDump());
        rig.settle();
        rig.fire (HardwareSync::connectionCheckTimer);
        for (int call = 0; call <= HardwareSync::dumpTimeOutTicks; ++call)
            rig.fire (HardwareSync::dumpProgressTimer);
        rig.settle();
    }

    EXPECT_FALSE (rig.sync->isRestoring());
    // A further GET would have started this timer again, so its being stopped shows that there is
    // no third attempt.
    EXPECT_FALSE (rig.timers->isTimerRunning (HardwareSync::connectionCheckTimer));
    EXPECT_EQ (rig.sync->getDisplay().statusText, "GET FAILED : NO BANK RECEIVED");
}

// A backup while connected: the bank is made ready first, and the save question comes when a
// separate timer fires.
TEST (HardwareSync, BackupExportsTheInstrumentsBank)
{
    SyncRig rig;
    ScratchFolder files;
    rig.sync->pressGet();
    rig.settle();
    rig.fire (HardwareSync::connectionCheckTimer);
    rig.settle();
    ASSERT_TRUE (pumpUntil ([&]
                            { return rig.sync->isSynced(); },
                            10000));
    ASSERT_TRUE (rig.sync->isConnected());

    rig.sync->backup();
    EXPECT_EQ (rig.sync->getDisplay().progressText, "Creating bank");
    rig.settle();
    // The export timer starts once the bank is ready, so its start is the sign to wait for. Firing
    // it hides the progress and proposes a file name.
    ASSERT_TRUE (pumpUntil ([&]
                            { return rig.timers->isTimerRunning (HardwareSync::exportAfterBackupTimer); },
                            10000));
    rig.fire (HardwareSync::exportAfterBackupTimer);
    EXPECT_FALSE (rig.sync->getDisplay().progressVisible);
    EXPECT_EQ (rig.view.proposedSave.getFileName(), "Dizoda Bank.syx");

    const auto target = files.folder.getChildFile ("My bank.syx");
    // The target already exists with other content, so the comparison below also shows that the
    // old text is fully replaced.
    ASSERT_TRUE (target.replaceWithText ("an older backup"));
    rig.view.answerSave (target);

    juce::MemoryBlock saved;
    ASSERT_TRUE (target.loadFileAsData (saved));
    EXPECT_EQ (saved, rig.sync->getHeldBank());
    EXPECT_EQ (bank::checkBank (saved), bank::BankCheck::ok);
    EXPECT_EQ (recordOf (saved, 99), juce::MemoryBlock (static_cast<const char*> (rig.instrument->getStoredPreset (99).sysexData.getData()) + 23, 732));
    // The folder of the chosen file, not the file itself, is remembered in the preferences.
    EXPECT_EQ (rig.processor->getPropertiesFile()->getValue ("CurrentWorkingDirectoryBank"), files.folder.getFullPathName());

    // A failed write keeps what was there and says so (here the name is taken by a folder holding a file).
    const auto blocked = files.folder.getChildFile ("blocked.syx");
    // Creating the inner file creates the folder blocked.syx around it. A folder that is not empty
    // cannot be replaced by a file, which makes the write fail.
    ASSERT_TRUE (blocked.getChildFile ("inside.txt").create());
    rig.sync->exportBank();
    rig.view.answerSave (blocked);
    EXPECT_TRUE (blocked.getChildFile ("inside.txt").existsAsFile());
    ASSERT_EQ (rig.view.alerts.size(), 1);
    EXPECT_TRUE (rig.view.alerts[0].startsWith ("Error : Zelk Dizoda / "));
}

// With no fetch made there is no held bank, so a backup has to be put together from the mirror's
// files, and that needs all 256 of them.
TEST (HardwareSync, BackupWithoutInstrumentBuildsTheBankFromTheMirror)
{
    SyncRig rig;
    ScratchFolder files;

    // Nothing to export yet.
    rig.sync->exportBank();
    ASSERT_EQ (rig.view.alerts.size(), 1);
    EXPECT_EQ (rig.view.alerts[0], "Error : Zelk Dizoda / Couldn't get hardware content.\nPlease try check your MIDI connection and try again.");

    // An incomplete mirror gives no backup.
    const auto synthetic = makeSyntheticBank();
    ASSERT_TRUE (bank::writeMirror (rig.mirrorFolder(), synthetic).isEmpty());
    rig.mirrorFolder().getChildFile ("005.syx").deleteFile();
    // The file was deleted behind the mirror's back, so the mirror has to rescan before it can
    // know that it is incomplete.
    rig.sync->getMirror().rescan();
    rig.sync->backup();
    // No save question was asked, so a bank with a gap cannot end up in a file.
    EXPECT_TRUE (rig.view.pendingSave == nullptr);

    // Writing the whole mirror again brings 005.syx back. The rescan after it is needed for the
    // same reason as above.
    ASSERT_TRUE (bank::writeMirror (rig.mirrorFolder(), synthetic).isEmpty());
    rig.sync->getMirror().rescan();
    rig.sync->backup();
    const auto target = files.folder.getChildFile ("from mirror.syx");
    rig.view.answerSave (target);

    juce::MemoryBlock saved;
    ASSERT_TRUE (target.loadFileAsData (saved));
    ASSERT_EQ (saved.getSize(), 203800u);
    EXPECT_EQ (0, std::memcmp (saved.getData(), bank::computerBankHeader, 23));
    // Both ends, the first slot of the upper half, and slot 5, whose file was missing a moment
    // ago.
    for (int slot : { 0, 5, 128, 255 })
        EXPECT_EQ (recordOf (saved, slot), recordOf (synthetic, slot)) << slot;
}

// Bad files must be turned away before anything is sent. A good one goes out whole, and after a
// waiting time a GET reads the instrument back into the mirror.
TEST (HardwareSync, RestoreChecksTheFileThenSendsItAndSyncsAgain)
{
    SyncRig rig;
    ScratchFolder files;
    rig.sync->pressGet();
    rig.settle();
    ASSERT_TRUE (rig.sync->isConnected());

    struct BadFile
    {
        const char* what;
        std::function<juce::MemoryBlock()> make;
        const char* alert;
    };
    // Each row fails a different check: the size, the first bytes, the end byte. The second and
    // third keep the right size, so that the later checks are reached and name their own reason.
    const BadFile bad[] = {
        { "a preset file", []
          { return juce::MemoryBlock (756, true); },
          "This is not a valid Dizoda bank file." },
        { "another maker's bank", []
          { auto b = makeSyntheticBank(); static_cast<juce::uint8*> (b.getData())[1] = 0x43; return b; },
          "This is not a valid Dizoda bank file: it does not begin as a Dizoda bank (F0 04 0C 01)." },
        { "a bank without its end byte", []
          { auto b = makeSyntheticBank(); static_cast<juce::uint8*> (b.getData())[203799] = 0; return b; },
          "This is not a valid Dizoda bank file: it does not end with F7." },
    };

    for (const auto& b : bad)
    {
        SCOPED_TRACE (b.what);
        // Cleared for each file, so that the one alert counted below belongs to this file.
        rig.view.alerts.clear();
        const auto file = files.folder.getChildFile (juce::String (b.what) + ".syx");
        writeBytes (file, b.make());
        const auto sentBefore = rig.instrument->getNumReceived();
        rig.sync->restore();
        rig.view.answerLoad (file);
        ASSERT_EQ (rig.view.alerts.size(), 1);
        EXPECT_EQ (rig.view.alerts[0], "Error : Zelk Dizoda / " + juce::String (b.alert));
        EXPECT_FALSE (rig.sync->isRestoring());
        EXPECT_FALSE (rig.timers->isTimerRunning (HardwareSync::restoreTimer));
        // The instrument has received nothing new: a refused file has no effect outside the
        // computer.
        EXPECT_EQ (rig.instrument->getNumReceived(), sentBefore);
    }

    // A good bank file: the instrument's slots in reverse order.
    const auto reversed = makeBankOfPresets (*rig.instrument, [] (int s)
                                             { return 255 - s; });
    // Read before the restore, while slot 255 still holds this preset. In the reversed file it
    // moves to slot 0, where the mirror must show its name at the end.
    const auto name0 = rig.instrument->getStoredPreset (255).getPresetName();
    const auto file = files.folder.getChildFile ("reversed.syx");
    writeBytes (file, reversed);
    rig.sync->restore();
    rig.view.answerLoad (file);
    EXPECT_TRUE (rig.sync->isRestoring());
    EXPECT_TRUE (rig.sync->getDisplay().progressVisible);
    EXPECT_EQ (rig.timers->running[HardwareSync::restoreTimer], 250);

    const auto sentBefore = rig.instrument->getNumReceived();
    rig.fire (HardwareSync::restoreTimer); // 250 ms: nothing yet
    EXPECT_EQ (rig.instrument->getNumReceived(), sentBefore);
    rig.fire (HardwareSync::restoreTimer); // 500 ms: the bank goes out
    ASSERT_TRUE (rig.instrument->waitForReceived (sentBefore + 1));
    // The bank goes out as one message, byte for byte the file's content.
    EXPECT_EQ (bytesOf (rig.instrument->getReceived().back()), bytesOf (bank::toMessage (reversed)));

    // A GET starts the connection check timer, so its number of starts tells whether the restore
    // has begun one.
    const int getsBefore = rig.timers->starts[HardwareSync::connectionCheckTimer];
    // Two calls have been made already and these 98 bring them to 100, which is still one too few.
    for (int i = 2; i < HardwareSync::restoreTicks; ++i)
        rig.fire (HardwareSync::restoreTimer);
    EXPECT_EQ (rig.timers->starts[HardwareSync::connectionCheckTimer], getsBefore);
    rig.fire (HardwareSync::restoreTimer); // the 101st call starts the GET
    EXPECT_EQ (rig.timers->starts[HardwareSync::connectionCheckTimer], getsBefore + 1);
    EXPECT_FALSE (rig.timers->isTimerRunning (HardwareSync::restoreTimer));
    rig.settle();
    rig.fire (HardwareSync::connectionCheckTimer);
    rig.settle();
    ASSERT_TRUE (pumpUntil ([&]
                            { return rig.sync->isSynced(); },
                            10000));

    EXPECT_EQ (rig.sync->getMirror().getPresetName (0), name0);
    expectMirrorEqualsInstrument (rig);
    EXPECT_FALSE (rig.sync->isRestoring()); // the restore is over: later time-outs start nothing
}

// The warning hangs on two things: globals have arrived, so an instrument is there, and the mirror
// is incomplete. The globals are requested from the engine directly, so no GET is running that
// would fill the mirror.
TEST (HardwareSync, IncompleteMirrorWarnsOnceAfterTheFirstGlobals)
{
    SyncRig rig;
    rig.processor->requestGlobal();
    rig.settle();
    EXPECT_EQ (rig.timers->running[HardwareSync::syncWarningTimer], 4000);
    rig.fire (HardwareSync::syncWarningTimer);
    EXPECT_EQ (rig.view.syncWarnings, 1);
    // The timer stops itself after one call. The second globals dump below must not start it
    // again.
    EXPECT_FALSE (rig.timers->isTimerRunning (HardwareSync::syncWarningTimer));

    rig.processor->requestGlobal();
    rig.settle();
    EXPECT_FALSE (rig.timers->isTimerRunning (HardwareSync::syncWarningTimer));
    EXPECT_EQ (rig.view.syncWarnings, 1);
}

// Slots are addressed by their file's name: store, select and load reach the slot the file is named after.
TEST (HardwareSync, SlotAddressing)
{
    SyncRig rig;
    ASSERT_TRUE (rig.get());
    ASSERT_TRUE (rig.sync->getMirror().isComplete());

    // Give five slots a new name on the computer, then take slot 100's file away: the rows after it move up.
    for (int slot : { 0, 127, 128, 200, 255 })
    {
        // A row is a position in the table and a slot is the number in the file's name. They agree
        // while all files are there and part after the deletion below: slot 127 moves to row 126
        // and slot 255 to row 254.
        const int row = rig.sync->getMirror().findRowOfSlot (slot);
        ASSERT_TRUE (rig.sync->renameRow (row, "Renamed " + juce::String (slot)));
        EXPECT_TRUE (rig.sync->getMirror().isSlotModified (slot));
    }
    ASSERT_TRUE (rig.mirrorFolder().getChildFile ("100.syx").deleteFile());
    rig.sync->getMirror().rescan();
    ASSERT_EQ (rig.sync->getMirror().getNumRows(), 255);

    // What a slot looks like on the wire. It is split in two parts below 128: slot 200 is 1 and
    // 72, since 128 + 72 = 200. The parts stand in the sixth and seventh bytes of the header (01
    // 48 in hex) and again in controller 32 and the program number.
    struct Case
    {
        int slot;
        const char* storeHeader;
        int cc32, program;
    };
    const Case cases[] = {
        { 0, "f0 04 0c 05 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01", 0, 0 },
        { 127, "f0 04 0c 05 01 00 7f 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01", 0, 127 },
        { 128, "f0 04 0c 05 01 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01", 1, 0 },
        { 200, "f0 04 0c 05 01 01 48 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01", 1, 72 },
        { 255, "f0 04 0c 05 01 01 7f 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01", 1, 127 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slot);
        const int row = rig.sync->getMirror().findRowOfSlot (c.slot);
        ASSERT_GE (row, 0);
        const auto from = (size_t) rig.instrument->getNumReceived();
        // This call takes a row and the next one a slot. For slot 200 the row is 199 here, so
        // mixing them up would store into the neighbouring slot.
        rig.sync->sendPresetToHardware (row);
        rig.sync->sendProgramChange (c.slot);
        rig.settle();

        const auto sent = rig.receivedSince (from);
        // One store message, then the three that select the slot: controller 0, controller 32 and
        // the program change, in that order.
        ASSERT_EQ (sent.size(), 4u);
        const auto store = bytesOf (sent[0]);
        ASSERT_EQ (store.size(), 756u);
        EXPECT_EQ (std::vector<int> (store.begin(), store.begin() + 23), hexBytes (c.storeHeader));
        // The new name was given on the computer alone, so finding it in the instrument shows that
        // the right file went to the right slot.
        EXPECT_EQ (rig.instrument->getStoredPreset (c.slot).getPresetName(), "Renamed " + juce::String (c.slot));

        EXPECT_EQ (bytesOf (sent[1]), bytesOf (juce::MidiMessage::controllerEvent (1, 0, 0)));
        EXPECT_EQ (bytesOf (sent[2]), bytesOf (juce::MidiMessage::controllerEvent (1, 32, c.cc32)));
        EXPECT_EQ (bytesOf (sent[3]), bytesOf (juce::MidiMessage::programChange (1, c.program)));
        EXPECT_EQ (rig.instrument->getCurrentSlot(), c.slot);
        EXPECT_EQ (rig.processor->currentPreset.load(), c.slot);
    }

    // The slot whose file is missing loads nothing and stores nothing; loading another slot loads its own file.
    const auto from = (size_t) rig.instrument->getNumReceived();
    rig.sync->loadHardwarePreset (100);
    // The slot becomes the active one even though it has no file, while the loaded preset stays
    // what it was.
    EXPECT_EQ (rig.sync->getActiveSlot(), 100);
    EXPECT_NE (rig.sync->getLoadedPresetFile().getFileName(), "100.syx");
    rig.sync->loadHardwarePreset (200);
    EXPECT_EQ (rig.sync->getLoadedPresetFile().getFileName(), "200.syx");
    {
        // The engine's preset reader is shared with other threads, so it is read under the
        // engine's own lock.
        const juce::ScopedLock sl (rig.processor->presetLock);
        EXPECT_EQ (rig.processor->presetReader->getPresetName(), "Renamed 200");
    }
    EXPECT_EQ (rig.processor->parametersManager.getValue (PluginAudioProcessor::bankNumIndex), 12.0f);
    rig.sync->loadHardwarePreset (256);
    rig.sync->loadHardwarePreset (-1);
    // 256 and -1 lie just outside the slots 0 to 255. After them no slot is active, and the preset
    // loaded last stays.
    EXPECT_EQ (rig.sync->getActiveSlot(), -1);
    EXPECT_EQ (rig.sync->getLoadedPresetFile().getFileName(), "200.syx");
    rig.settle();
    // Loading from the mirror is a matter of the computer alone: none of these calls sent the
    // instrument anything.
    EXPECT_EQ (rig.receivedSince (from).size(), 0u);
}

// Three changed slots go out as separate stores: the first at once, the others one for each call
// of the pacing timer.
TEST (HardwareSync, ModifiedSlotsGoOutOneAtATime)
{
    SyncRig rig;
    ASSERT_TRUE (rig.get());
    for (int slot : { 3, 200, 17 })
        ASSERT_TRUE (rig.sync->renameRow (rig.sync->getMirror().findRowOfSlot (slot), "New " + juce::String (slot)));

    const auto from = (size_t) rig.instrument->getNumReceived();
    rig.sync->sendModified();
    rig.settle();
    EXPECT_EQ (rig.receivedSince (from).size(), 1u); // only the first slot until the pacing timer fires
    EXPECT_EQ (rig.timers->running[HardwareSync::pacedSendTimer], HardwareSync::pacedSendIntervalMs);
    EXPECT_EQ (rig.sync->getNumSlotsWaitingToBeSent(), 2);

    // Pressing send again meanwhile queues nothing twice.
    rig.sync->sendModified();
    // The count stays at two, so neither the waiting slots nor the one already sent has been
    // queued again.
    EXPECT_EQ (rig.sync->getNumSlotsWaitingToBeSent(), 2);

    rig.fire (HardwareSync::pacedSendTimer);
    rig.fire (HardwareSync::pacedSendTimer);
    rig.settle();
    EXPECT_EQ (rig.receivedSince (from).size(), 3u);
    // The queue is empty by now. This further call sends nothing and stops the timer.
    rig.fire (HardwareSync::pacedSendTimer);
    EXPECT_FALSE (rig.timers->isTimerRunning (HardwareSync::pacedSendTimer));

    for (int slot : { 3, 17, 200 })
        EXPECT_EQ (rig.instrument->getStoredPreset (slot).getPresetName(), "New " + juce::String (slot));

    // The flags are down, in memory and in the preferences (as a restart would read them).
    EXPECT_TRUE (rig.sync->getMirror().getModifiedSlots().isEmpty());
    const auto stored = HardwareBankMirror::readModifiedFlags (*rig.processor->getPropertiesFile());
    EXPECT_TRUE (std::none_of (stored.begin(), stored.end(), [] (bool b)
                               { return b; }));
}

// With auto-send on, a drop both rearranges the mirror and stores the changed slots into the
// instrument. Slot 30 is loaded first, so that one of the drops touches the active preset.
TEST (HardwareSync, DropsOnTheBankWithAutoSend)
{
    SyncRig rig;
    ASSERT_TRUE (rig.get());
    rig.sync->setAutoSend (true);
    rig.sync->loadHardwarePreset (30);

    // Both names are noted before any drop, since they are what tells a swap from a refusal below.
    const auto name2 = rig.sync->getMirror().getPresetName (2);
    const auto name30 = rig.sync->getMirror().getPresetName (30);
    const auto from = (size_t) rig.instrument->getNumReceived();

    // Refused: row 2's preset would be lost.
    rig.sync->dropOnBank (drag::describeHardwareRows ({ 2, 30 }), 30);
    EXPECT_EQ (rig.sync->getMirror().getPresetName (2), name2);
    EXPECT_EQ (rig.sync->getMirror().getPresetName (30), name30);
    // The count runs from the start of the rig, so zero means that the refused drop queued nothing
    // for the instrument.
    EXPECT_EQ (rig.timers->starts[HardwareSync::pacedSendTimer], 0);

    // Row 2 onto the active row 30: both swapped, both stored into the instrument, the active slot reloaded.
    rig.sync->dropOnBank (drag::describeHardwareRows ({ 2 }), 30);
    EXPECT_EQ (rig.sync->getMirror().getPresetName (30), name2);
    EXPECT_EQ (rig.sync->getMirror().getPresetName (2), name30);
    {
        const juce::ScopedLock sl (rig.processor->presetLock);
        // The engine holds the preset that has just landed in the active slot, not the one that
        // was swapped away.
        EXPECT_EQ (rig.processor->presetReader->getPresetName(), name2);
    }
    rig.fire (HardwareSync::pacedSendTimer);
    rig.fire (HardwareSync::pacedSendTimer);
    rig.settle();
    // One store for each end of the swap. The refused drop above adds none, although the count
    // began before it.
    EXPECT_EQ (rig.receivedSince (from).size(), 2u);
    EXPECT_EQ (rig.instrument->getStoredPreset (30).getPresetName(), name2);
    EXPECT_EQ (rig.instrument->getStoredPreset (2).getPresetName(), name30);

    // A categories drag changes nothing; a library preset below the last row is refused with a message.
    rig.sync->dropOnBank (drag::describeCategoryRows ({ 1 }), 30);
    EXPECT_TRUE (rig.view.alerts.isEmpty());
    rig.sync->dropOnBank (drag::describePresets ({ rig.mirrorFolder().getChildFile ("001.syx").getFullPathName() }), -1);
    ASSERT_EQ (rig.view.alerts.size(), 1);
    EXPECT_TRUE (rig.view.alerts[0].startsWith ("Error / Couldn't copy file."));
}

// A program change from the instrument arrives on a thread that must not touch the page or load
// files. The test checks both halves: nothing happens on that thread, and the load follows once
// messages are pumped.
TEST (HardwareSync, MidiThreadCallsAreHandedToTheMessageThread)
{
    SyncRig rig;
    ASSERT_TRUE (rig.get());

    // The instrument switches program on its own: the engine calls in on the instrument's thread.
    std::thread player ([&]
                        { rig.instrument->sendProgramChange (0, 1, 5); });
    // Joining first means that the engine's calls are over when the next line looks. The message
    // loop has not run in between, so a file loaded by now would have been loaded on the wrong
    // thread.
    player.join();
    EXPECT_NE (rig.sync->getLoadedPresetFile().getFileName(), "133.syx"); // nothing loaded off the message thread
    // Bank 1 and program 5 make slot 1 * 128 + 5 = 133, hence the file name.
    ASSERT_TRUE (pumpUntil ([&]
                            { return rig.sync->getLoadedPresetFile().getFileName() == "133.syx"; }));
    ASSERT_FALSE (rig.view.activeSlots.empty());
    EXPECT_EQ (rig.view.activeSlots.back(), 133);
}
} // namespace dizoda::test

TEST (HardwareBankMirror, ModifiedFlagsAreReadThroughTheOutsideInputChecks)
{
    juce::TemporaryFile file (".prefs");
    juce::PropertiesFile::Options options;
    options.applicationName = "flags";
    // A negative delay turns off timed saving and doNotSave keeps the file unwritten, so the
    // values live in memory for this test.
    options.millisecondsBeforeSaving = -1;
    options.doNotSave = true;
    juce::PropertiesFile prefs (file.getFile(), options);

    // A slot's number is the attribute's name and its value is the flag. Slot 4 is listed with 0,
    // which has to read as not modified.
    prefs.setValue ("modifiedRows", "<ROWS 3=\"1\" 200=\"1\" 4=\"0\"/>");
    auto flags = HardwareBankMirror::readModifiedFlags (prefs);
    EXPECT_TRUE (flags[3]);
    EXPECT_TRUE (flags[200]);
    EXPECT_FALSE (flags[4]);

    // Found by fuzzing: JUCE's parser looped for ever on this value; it is refused and no slot is marked.
    prefs.setValue ("modifiedRows", "<ROWS 3=\"1\"><b=\"<?x?>y\"/></ROWS>");
    flags = HardwareBankMirror::readModifiedFlags (prefs);
    // Slot 3 is marked in the refused value as well, so a count of zero shows that the value is
    // dropped as a whole and not read up to the damaged part.
    EXPECT_EQ (std::count (flags.begin(), flags.end(), true), 0);
}
