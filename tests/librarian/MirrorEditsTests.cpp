// No edit of the hardware-bank mirror is lost: while the mirror is rewritten from a bank dump, edits are refused
// with a message and a preset the instrument stores meanwhile waits and then reaches its file; sending the modified
// slots clears a slot's flag only once its bytes went out.
#include "DragDescription.h"
#include "LibrarianTestSupport.h"
#include "MirrorWriter.h"

#include <thread>

namespace dizoda::test
{
namespace
{
    const char* const busyAlert = "Error : Zelk Dizoda / The Dizoda's bank is being written to disk.";

    std::set<int> asSet (const juce::Array<int>& a) { return std::set<int> (a.begin(), a.end()); }

    std::set<int> storedFlags (PluginAudioProcessor& processor)
    {
        std::set<int> slots;
        const auto flags = HardwareBankMirror::readModifiedFlags (*processor.getPropertiesFile());

        for (int slot = 0; slot < (int) flags.size(); ++slot)
            if (flags[(size_t) slot])
                slots.insert (slot);

        return slots;
    }
} // namespace

TEST (MirrorEdits, WhileTheMirrorIsWrittenEditsAreRefusedAndAStoredPresetWaits)
{
    SyncRig rig;
    ASSERT_TRUE (rig.get());
    auto& mirror = rig.sync->getMirror();
    const int row5 = mirror.findRowOfSlot (5);
    const auto name5 = mirror.getPresetName (row5);

    // A preset file of the library, for a drop on the bank.
    const auto libraryPreset = rig.processor->getDataFolderPaths().presetsLibraryFolder.getChildFile ("Dropped.syx");
    {
        SysexReader dropped;
        dropped.setPresetName ("Dropped");
        ASSERT_TRUE (dropped.writePresetToFile (libraryPreset));
    }

    // The musician stores a new sound into slot 40 on the instrument after the bank was read.
    auto stored = rig.instrument->getStoredPreset (40);
    stored.setPresetName ("Stored Meanwhile");
    stored.fillMemoryFromPreset();
    rig.instrument->setStoredPreset (40, stored);
    const auto storedDump = rig.instrument->makeStoredPresetDump (40);

    // The held bank is written into the mirror again (the page's command for a complete dump).
    rig.sync->handleCommand (204);
    ASSERT_TRUE (rig.sync->isWriting());
    EXPECT_EQ (rig.sync->getDisplay().progressMessage, "Writing to disk...");
    EXPECT_TRUE (rig.sync->getDisplay().progressVisible);
    EXPECT_FALSE (rig.sync->getDisplay().cancelAllowed);

    // A cancel that reaches the page meanwhile leaves the writer's window up.
    rig.sync->handleCommand (201);
    EXPECT_TRUE (rig.sync->getDisplay().progressVisible);

    // Rename, drop and send are refused, each with the reason.
    EXPECT_FALSE (rig.sync->renameRow (row5, "Lost Rename"));
    rig.sync->dropOnBank (drag::describePresets ({ libraryPreset.getFullPathName() }), mirror.findRowOfSlot (7));
    rig.sync->sendModified();
    ASSERT_EQ (rig.view.alerts.size(), 3);
    for (const auto& a : rig.view.alerts)
        EXPECT_TRUE (a.startsWith (busyAlert)) << a;

    // The instrument reports the preset it stored, on its own thread: the file waits for the writer.
    std::thread midi ([&]
                      { rig.processor->handleIncomingMidiMessage (nullptr, storedDump); });
    midi.join();
    EXPECT_NE (SysexReader (rig.mirrorFolder().getChildFile ("040.syx")).getPresetName(), "Stored Meanwhile");

    ASSERT_TRUE (pumpUntil ([&]
                            { return ! rig.sync->isWriting(); }));
    drainMessages();

    // The stored preset came after the bank and wins; nothing refused reached a file or a flag.
    EXPECT_EQ (SysexReader (rig.mirrorFolder().getChildFile ("040.syx")).getPresetName(), "Stored Meanwhile");
    EXPECT_EQ (mirror.getPresetName (row5), name5);
    EXPECT_EQ (SysexReader (rig.mirrorFolder().getChildFile ("007.syx")).getPresetName(), rig.instrument->getStoredPreset (7).getPresetName());
    EXPECT_TRUE (mirror.getModifiedSlots().isEmpty());
    EXPECT_TRUE (rig.sync->getDisplay().cancelAllowed);
    EXPECT_FALSE (rig.sync->getDisplay().progressVisible);

    // Once written, the same edits go through.
    EXPECT_TRUE (rig.sync->renameRow (row5, "After Writing"));
    EXPECT_EQ (asSet (mirror.getModifiedSlots()), std::set<int> ({ 5 }));
}

TEST (MirrorEdits, SendingClearsOnlyTheFlagsOfSlotsThatWentOut)
{
    struct Case
    {
        const char* what;
        std::function<void (SyncRig&)> beforeSending, afterFirstSlot;
        std::set<int> stored, stillModified;
        const char* alertStart;
        const char* alertNames; // a text the alert must hold, or nullptr
    };

    const auto makeInactive = [] (SyncRig& rig)
    { rig.processor->pluginInstanceIsActive = false; };

    const Case cases[] = {
        { "all sent", {}, {}, { 3, 17, 200 }, {}, nullptr, nullptr },
        { "inactive instance", makeInactive, {}, {}, { 3, 17, 200 }, "Error : Zelk Dizoda / Another instance of Dizoda Editor", nullptr },
        { "instance made inactive after the first slot", {}, makeInactive, { 3 }, { 17, 200 }, "Error : Zelk Dizoda / Another instance of Dizoda Editor",
          nullptr },
        { "missing file", [] (SyncRig& rig)
          { ASSERT_TRUE (rig.mirrorFolder().getChildFile ("017.syx").deleteFile()); },
          {}, { 3, 200 }, { 17 }, "Error : Zelk Dizoda / These files of the hardware bank are missing or could not be read", "017.syx" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SyncRig rig;
        ASSERT_TRUE (rig.get());
        auto& mirror = rig.sync->getMirror();

        for (int slot : { 3, 200, 17 })
            ASSERT_TRUE (rig.sync->renameRow (mirror.findRowOfSlot (slot), "New " + juce::String (slot)));

        if (c.beforeSending)
            c.beforeSending (rig);

        rig.sync->sendModified();
        rig.settle();

        if (c.afterFirstSlot)
            c.afterFirstSlot (rig);

        for (int ticks = 0; rig.timers->isTimerRunning (HardwareSync::pacedSendTimer) && ticks < 10; ++ticks)
            rig.fire (HardwareSync::pacedSendTimer);

        rig.settle();

        for (int slot : { 3, 17, 200 })
            EXPECT_EQ (rig.instrument->getStoredPreset (slot).getPresetName() == "New " + juce::String (slot), c.stored.count (slot) > 0)
                << "slot " << slot;

        EXPECT_EQ (asSet (mirror.getModifiedSlots()), c.stillModified);
        EXPECT_EQ (storedFlags (*rig.processor), c.stillModified);
        EXPECT_EQ (rig.sync->getNumSlotsWaitingToBeSent(), 0);
        EXPECT_FALSE (rig.timers->isTimerRunning (HardwareSync::pacedSendTimer));

        if (c.alertStart == nullptr)
        {
            EXPECT_TRUE (rig.view.alerts.isEmpty()) << rig.view.alerts.joinIntoString ("\n");
        }
        else
        {
            ASSERT_EQ (rig.view.alerts.size(), 1) << rig.view.alerts.joinIntoString ("\n");
            EXPECT_TRUE (rig.view.alerts[0].startsWith (c.alertStart)) << rig.view.alerts[0];
            EXPECT_TRUE (rig.view.alerts[0].contains ("stay marked as modified")) << rig.view.alerts[0];

            if (c.alertNames != nullptr)
                EXPECT_TRUE (rig.view.alerts[0].contains (c.alertNames)) << rig.view.alerts[0];
        }
    }
}

TEST (MirrorEdits, WithNoOutputOpenTheFlagsStayAndTheMusicianIsTold)
{
    // No instrument port at all: the processor opens no output.
    ScopedTempHome home;
    auto layer = std::make_shared<VirtualMidiPortLayer>();
    MidiPortLayer::setLayerForNewProcessorsForTesting (layer);
    auto processor = std::make_unique<PluginAudioProcessor>();
    RecordingView view;
    auto sync = std::make_unique<HardwareSync> (*processor, processor->getHardwareBankFolder(), view);
    auto t = std::make_unique<ManualTimers>();
    auto* timers = t.get();
    sync->setTimers (std::move (t));
    sync->setAutoSend (false);

    {
        SysexReader nine;
        nine.setPresetName ("Nine");
        ASSERT_TRUE (nine.writePresetToFile (processor->getHardwareBankFolder().getChildFile ("009.syx")));
    }
    sync->getMirror().rescan();
    ASSERT_TRUE (sync->renameRow (sync->getMirror().findRowOfSlot (9), "Kept"));
    ASSERT_FALSE (processor->isOutputOpen());

    sync->sendModified();
    EXPECT_EQ (asSet (sync->getMirror().getModifiedSlots()), std::set<int> ({ 9 }));
    EXPECT_FALSE (timers->isTimerRunning (HardwareSync::pacedSendTimer));
    ASSERT_EQ (view.alerts.size(), 1);
    EXPECT_TRUE (view.alerts[0].startsWith ("Error : Zelk Dizoda / No MIDI output is open.")) << view.alerts[0];

    // The auto-send after an edit tells it the same way.
    sync->setAutoSend (true);
    EXPECT_EQ (view.alerts.size(), 2);
    EXPECT_EQ (asSet (sync->getMirror().getModifiedSlots()), std::set<int> ({ 9 }));

    sync.reset();
    processor.reset();
    MidiPortLayer::setLayerForNewProcessorsForTesting (nullptr);
}
} // namespace dizoda::test
