/*
 * Runs the firmware update state machine end to end against a simulated MIDI instrument and checks
 * what a recording window is told. A test writes an archive if it needs one, puts the simulator
 * behind the shared MIDI selector, scripts its reactions and then starts the engine. The engine
 * works on its own thread and its calls reach the window through the message thread, so a test
 * sees progress only while it pumps messages. Simulator and selector share one scaled clock, which
 * shrinks long waits to milliseconds. The last three tests replace the built-in machine with a
 * five-state one that needs no archive.
 */
#include "UpdaterBinaryData.h"
#include "UpdaterTestSupport.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using namespace updater_test;
using dizoda::test::pumpUntil;

namespace
{
// Time runs 100 times faster: the 45 s time-out takes 450 ms, a 1 s inquiry wait 10 ms.
constexpr double speed = 100.0;

// Keeps both history and latest values: states, oldStates and texts grow with each call, while
// fields, visibility and the button members hold the last update. Entry i of oldStates belongs to
// entry i of states. Assigning a fresh object clears everything for another run.
class RecordingWindow : public FirmwareUpdaterCallback
{
public:
    std::vector<juce::String> states, oldStates, texts;
    std::map<juce::String, juce::String> fields;
    std::map<juce::String, bool> visibility;
    juce::String buttonText;
    bool buttonEnabled = false;
    double progress = 0.0;
    int progressCalls = 0;
    // Time of the latest call that went through touch(). The fixture's reach() compares it with
    // the current time to decide that a state's instructions have finished arriving.
    double lastCall = 0.0;

    void touch() { lastCall = juce::Time::getMillisecondCounterHiRes(); }

    void stateChanged (juce::String oldName, juce::String newName) override
    {
        touch();
        oldStates.push_back (oldName);
        states.push_back (newName);
    }
    void updateTextField (juce::String name, juce::String text, bool visible) override
    {
        touch();
        fields[name] = text;
        visibility[name] = visible;
        texts.push_back (text);
    }
    // The button's name is dropped, so buttonText and buttonEnabled describe whichever button was
    // updated last. A state that sets up two buttons leaves the second one's values here.
    void updateButton (juce::String, juce::String text, bool enabled) override
    {
        touch();
        buttonText = text;
        buttonEnabled = enabled;
    }
    // The prefix keeps printed lines apart from text fields in the shared texts list, so shown()
    // must be given "print:hello" to find a printed "hello". Printing does not call touch(), so it
    // does not prolong the quiet period that reach() waits for.
    void print (juce::String text, bool) override { texts.push_back ("print:" + text); }
    void downloadingProgress (double p) override
    {
        touch();
        progress = p;
        ++progressCalls;
    }

    // Searches the whole history, so it also finds a state the machine has already left, which
    // current() would miss.
    bool visited (const juce::String& name) const { return std::find (states.begin(), states.end(), name) != states.end(); }
    juce::String current() const { return states.empty() ? juce::String() : states.back(); }
    bool shown (const juce::String& text) const { return std::find (texts.begin(), texts.end(), text) != texts.end(); }
};

juce::String builtInDocument()
{
    // The size is passed along with the pointer, so the embedded data needs no terminating zero.
    return juce::String::fromUTF8 (UpdaterBinaryData::StateMachines_xml, UpdaterBinaryData::StateMachines_xmlSize);
}

// The engine is declared last and so is destroyed first, because it holds a raw pointer to the
// window. TearDown() ends it earlier still, before the selector loses its simulator.
class UpdateEngine : public ::testing::Test
{
protected:
    TemporaryHome home;
    juce::File archives = home.folder.getChildFile ("archives");
    // One clock serves both simulator and selector, so their times stay in proportion. A test that
    // wants another speed must replace it before useInstrument(), which hands it to both.
    std::shared_ptr<ScaledClock> clock = std::make_shared<ScaledClock> (speed);
    std::shared_ptr<SimulatedInstrument> sim;
    RecordingWindow window;
    std::unique_ptr<FirmwareUpdater> engine;

    void SetUp() override
    {
        archives.createDirectory();
        vfu_log_enable ("Dizoda");
        FirmwareUpdater::setApplicationFileForSearch (juce::File ("/nonexistent/updater-program"));
    }

    void TearDown() override
    {
        // The order matters: the engine's thread uses the selector and must be gone before the
        // environment is taken away, and the log is stopped last. The selector is static and
        // outlives the test, so clearing it keeps this simulator from reaching the next one.
        engine.reset();
        FirmwareUpdater::_MIDISelector.setEnvironment (nullptr, nullptr, nullptr);
        vfu_log_stop();
    }

    // Must run before scriptDizodaUpdate() and startEngine(), since it creates the simulator they
    // depend on. The meaning of the version bytes depends on the family: for 000C they are the p
    // number, major, minor and patch, so { 0, 1, 2, 0 } is 1.2.0.
    void useInstrument (juce::uint16 family, std::vector<int> versionBytes)
    {
        sim = std::make_shared<SimulatedInstrument> (family, clock);
        sim->otherInputs = { "Keyboard In" };
        sim->otherOutputs = { "Keyboard Out" };
        sim->setVersionBytes (versionBytes);
        // The static selector may still hold ports chosen by an earlier test or loop pass, so it
        // is reset before it gets the new simulator.
        FirmwareUpdater::_MIDISelector.reset();
        FirmwareUpdater::_MIDISelector.setEnvironment (sim, clock, std::make_shared<AsyncMessageThreadCaller>());
    }

    // An ASSERT in a void helper leaves the helper, not the test. If the firmware cannot be
    // selected, the engine exists but was never started, and the test goes on until a later check
    // fails.
    void startEngine (const juce::String& device = "Dizoda", const juce::String& xml = builtInDocument(), const juce::String& version = "1.3.2")
    {
        juce::StringArray paths { archives.getFullPathName() };
        engine = std::make_unique<FirmwareUpdater> (xml, device, false, &window, paths, false);
        // An empty version skips the selection, which lets the small machine run without an
        // archive. A version is chosen before start(), so the thread begins with its firmware
        // already set.
        if (version.isNotEmpty())
        {
            ASSERT_TRUE (engine->selectFirmware (version));
        }
        engine->start();
    }

    // Waits until the machine has entered the state and run its instructions.
    bool reach (const juce::String& state, int timeoutMs = 4000)
    {
        // Looks at the current state, not the history, so a state that passes between two looks is
        // missed. For such short-lived states the tests ask visited() instead.
        if (! pumpUntil ([&]
                         { return window.current() == state; },
                         timeoutMs))
        {
            juce::String path;
            for (auto& s : window.states)
                path << s << " | ";
            juce::StringArray all, lines;
            all.addLines (log());
            // Drops the lines that repeat with each poll or percentage step, so that the 5000
            // characters kept below show the events leading up to the failure.
            for (auto& line : all)
                if (! line.contains ("Inquiry Request") && ! line.contains ("Scanning MIDI input") && ! line.contains ("%%"))
                    lines.add (line);
            // ADD_FAILURE records the failure without ending anything. The false returned
            // afterwards is what makes the caller's ASSERT_TRUE stop the test.
            ADD_FAILURE() << "states: " << path << "\nlog:\n"
                          << lines.joinIntoString ("\n").getLastCharacters (5000);
            return false;
        }
        // The state's instructions reach the window one after the other; they are done once it is quiet.
        pumpUntil ([&]
                   { return juce::Time::getMillisecondCounterHiRes() - window.lastCall > 30.0; },
                   1000);
        return true;
    }

    // Reads the file anew on each call, so a condition given to pumpUntil sees lines written since
    // its last try.
    juce::String log() { return vfu_log_file ("Dizoda").loadFileAsString(); }

    // The instrument's part of a whole Dizoda update: after each part it does what the real one does.
    void scriptDizodaUpdate (const std::vector<ArchiveEntry>& parts, std::vector<int> newVersion)
    {
        // The engine leaves a part's last two bytes unsent, so a part of 1200 bytes counts as
        // complete at 1198. newVersion is captured by value because the callback runs long after
        // this function has returned. Mode and version are set before the unplugging, so the
        // instrument comes back already running its new firmware.
        sim->expectPart (2, (int) parts[0].data.getSize() - 2, [this, newVersion]
                         {
            sim->setMode (SimulatedInstrument::Mode::normal);
            sim->setVersionBytes (newVersion);
            sim->unplugFor (3000); });
        // Byte 1 is what the selector reports as panelErased, so the end of part 3 makes the
        // instrument look ready for the panel download. Part 4 sets the byte back to 0, the
        // ordinary state.
        sim->expectPart (3, (int) parts[1].data.getSize() - 2, [this]
                         { sim->setPanelStateByte (1); });
        sim->expectPart (4, (int) parts[2].data.getSize() - 2, [this]
                         {
            sim->setPanelStateByte (0);
            sim->unplugFor (3000); });
    }

    // The user's part: on the steps text, restart the instrument into its bootloader.
    void restartIntoBootloader()
    {
        // The mode changes before the instrument disappears, so its first answer after returning
        // comes from the bootloader. At speed 100 the 15 s absence lasts about 150 ms.
        sim->setMode (SimulatedInstrument::Mode::bootloader);
        sim->unplugFor (15000);
    }
};
} // namespace

TEST_F (UpdateEngine, WholeDizodaUpdate)
{
    const auto parts = dizodaParts ("1.3.2", 1200, 300, 1500);
    writeFile (archives.getChildFile ("dizoda-1.3.2.vfw"), makeFirmwareArchive ("dizoda-1.3.2.sha", parts));
    useInstrument (0x000C, { 0, 1, 2, 0 });
    scriptDizodaUpdate (parts, { 0, 1, 3, 2 });

    startEngine();
    ASSERT_TRUE (reach ("Idle, device detected"));
    EXPECT_EQ (window.oldStates.front(), "none");
    EXPECT_EQ (window.fields["InstalledVersion"], "1.2.0");
    EXPECT_TRUE (window.fields["InstructionsField"].contains ("follow these steps"));

    restartIntoBootloader();
    ASSERT_TRUE (reach ("Download complete", 8000)) << window.current();
    // The state change and its text reach the window as separate calls, so the text is waited for
    // rather than read at once.
    EXPECT_TRUE (pumpUntil ([&]
                            { return window.fields["InstructionsField"] == "Installation successful."; },
                            1000));
    EXPECT_EQ (window.fields["InstalledVersion"], "1.3.2");

    const std::vector<juce::String> path { "Waiting for erase", "DSP download", "Waiting for reattach, DSP", "Waiting for reattach, DSP check", "Panel erase", "Panel download", "Waiting for reattach, panel", "Download complete" };
    auto it = window.states.begin();
    for (auto& step : path)
    {
        // Each search starts at the previous hit, which checks the order while allowing other
        // states in between. Once a step is missing, the iterator stays at the end and all later
        // steps are reported as well.
        it = std::find (it, window.states.end(), step);
        EXPECT_NE (it, window.states.end()) << step;
    }

    // Every part went out but its last two bytes.
    EXPECT_EQ (sim->getPartBytesReceived (2), 1198);
    EXPECT_EQ (sim->getPartBytesReceived (3), 298);
    EXPECT_EQ (sim->getPartBytesReceived (4), 1498);
    EXPECT_TRUE (log().contains ("Scan all ports"));
    EXPECT_TRUE (log().contains ("Send 'dizoda-fw2-1.3.2.syx' : 0 %%"));
}

TEST_F (UpdateEngine, CancelMidwayEndsTheTransfer)
{
    // 76800 bytes keep the first part under way long enough for the click to land in the middle.
    // The test clicks after more than 2000 bytes have arrived and then checks that the full 76798
    // never did.
    auto parts = dizodaParts ("1.3.2", 256 * 300, 300, 1500);
    writeFile (archives.getChildFile ("dizoda-1.3.2.vfw"), makeFirmwareArchive ("dizoda-1.3.2.sha", parts));
    useInstrument (0x000C, { 0, 1, 2, 0 });
    scriptDizodaUpdate (parts, { 0, 1, 3, 2 });

    startEngine();
    ASSERT_TRUE (reach ("Idle, device detected"));
    restartIntoBootloader();
    ASSERT_TRUE (pumpUntil ([&]
                            { return sim->getPartBytesReceived (2) > 2000; },
                            4000));
    EXPECT_EQ (window.current(), "DSP download");
    EXPECT_EQ (window.buttonText, "Cancel");
    EXPECT_TRUE (window.buttonEnabled);

    engine->buttonClicked ("InstallCancel");
    ASSERT_TRUE (reach ("Update cancelled"));
    EXPECT_LT (sim->getPartBytesReceived (2), 256 * 300 - 2);
    EXPECT_TRUE (log().contains ("Exit to _pendingState = 'Update cancelled' !!!"));
    EXPECT_EQ (window.fields["InstructionsField"], "Update cancelled.");

    // After its five seconds the machine starts over.
    ASSERT_TRUE (reach ("Idle, no device", 2000));
    EXPECT_FALSE (window.visited ("Panel erase"));
}

TEST_F (UpdateEngine, UnpluggedDuringTheTransfer)
{
    auto parts = dizodaParts ("1.3.2", 256 * 40, 300, 1500);
    writeFile (archives.getChildFile ("dizoda-1.3.2.vfw"), makeFirmwareArchive ("dizoda-1.3.2.sha", parts));
    useInstrument (0x000C, { 0, 1, 3, 2 });
    // Fires after 2000 of the part's 10240 bytes, so the connection breaks in mid-transfer. The
    // instrument already reports 1.3.2, the archive's own version, so a matching version number
    // alone must not pass for success.
    sim->expectPart (2, 2000, [this]
                     { sim->setUnplugged (true); });

    startEngine();
    ASSERT_TRUE (reach ("Idle, device detected"));
    restartIntoBootloader();
    ASSERT_TRUE (reach ("Error, no device", 6000)) << window.current();
    EXPECT_TRUE (log().contains ("Connection break !!!"));
    EXPECT_FALSE (window.visited ("Panel erase"));
    EXPECT_FALSE (window.shown ("Installation successful."));
    EXPECT_EQ (window.fields["InstructionsField"], "The installation failed.  The Dizoda cannot be detected.  Reconnect it to try again.");
}

TEST_F (UpdateEngine, InstrumentStaysInItsBootloader)
{
    auto parts = dizodaParts ("1.3.2");
    writeFile (archives.getChildFile ("dizoda-1.3.2.vfw"), makeFirmwareArchive ("dizoda-1.3.2.sha", parts));
    // No reaction to the parts is scripted, so nothing moves the simulator out of bootloader mode
    // once the first part has arrived. That is what leads to the error state expected below.
    useInstrument (0x000C, { 0, 1, 2, 0 });

    startEngine();
    ASSERT_TRUE (reach ("Idle, device detected"));
    restartIntoBootloader();
    ASSERT_TRUE (reach ("Error, bootloader detected", 6000)) << window.current();
    EXPECT_TRUE (window.visited ("DSP download"));
    EXPECT_EQ (window.fields["InstructionsField"], "The installation failed.  To try the installation again, click the Install button.");
    EXPECT_EQ (window.buttonText, "Install");
    EXPECT_TRUE (window.buttonEnabled);
    EXPECT_FALSE (window.visited ("Panel erase"));
}

TEST_F (UpdateEngine, AMissingPartNeverEndsInSuccess)
{
    // A re-install of the version the instrument already has, from an archive without its last part.
    auto parts = dizodaParts ("1.3.2");
    const std::vector<ArchiveEntry> withoutLast { parts[0], parts[1] };
    writeFile (archives.getChildFile ("dizoda-1.3.2.vfw"), makeFirmwareArchive ("dizoda-1.3.2.sha", withoutLast));
    useInstrument (0x000C, { 0, 1, 3, 2 });
    // Scripted from the full set of parts although the archive holds two. The callback for part 4
    // is therefore in place but must never fire, which the final count of 0 bytes confirms.
    scriptDizodaUpdate (parts, { 0, 1, 3, 2 });

    startEngine();
    ASSERT_TRUE (reach ("Idle, device detected"));
    restartIntoBootloader();
    // The missing part can end the panel download before this thread looks, so it asks whether it was entered.
    ASSERT_TRUE (pumpUntil ([&]
                            { return window.visited ("Panel download"); },
                            6000))
        << window.current();
    ASSERT_TRUE (pumpUntil ([&]
                            { return log().contains ("Firmware part 'dizoda-fw4-1.3.2.syx' is missing"); },
                            4000));
    ASSERT_TRUE (pumpUntil ([&]
                            { return window.current() != "Panel download"; },
                            4000));
    // Given time to go wherever it goes, it never claims success.
    dizoda::test::pumpMessages (600);
    EXPECT_FALSE (window.visited ("Download complete"));
    EXPECT_FALSE (window.shown ("Installation successful."));
    EXPECT_EQ (sim->getPartBytesReceived (4), 0);
}

TEST_F (UpdateEngine, ArchiveOlderThanTheInstrument)
{
    // The instrument keeps its newer firmware rather than take an older one.
    auto parts = dizodaParts ("1.3.2");
    writeFile (archives.getChildFile ("dizoda-1.3.2.vfw"), makeFirmwareArchive ("dizoda-1.3.2.sha", parts));
    useInstrument (0x000C, { 0, 1, 4, 0 });
    // The first part is taken, but the instrument returns with 1.4.0 instead of the archive's
    // 1.3.2. The update has to stop at this mismatch, before the panel is erased.
    scriptDizodaUpdate (parts, { 0, 1, 4, 0 });

    startEngine();
    ASSERT_TRUE (reach ("Idle, device detected"));
    EXPECT_EQ (window.fields["InstalledVersion"], "1.4.0");
    restartIntoBootloader();
    ASSERT_TRUE (reach ("Error, device detected", 6000)) << window.current();
    EXPECT_TRUE (window.fields["InstructionsField"].contains ("The installation failed.  Try the installation again"));
    EXPECT_FALSE (window.visited ("Panel erase"));
}

TEST_F (UpdateEngine, NeverComingBackEndsInErrorNoDevice)
{
    auto parts = dizodaParts ("1.3.2");
    writeFile (archives.getChildFile ("dizoda-1.3.2.vfw"), makeFirmwareArchive ("dizoda-1.3.2.sha", parts));
    useInstrument (0x000C, { 0, 1, 2, 0 });
    // Unplugs at the very end of the part, unlike the test that breaks the connection midway. The
    // transfer itself succeeds, so the machine gets as far as waiting for the instrument and
    // leaves that state through the time-out.
    sim->expectPart (2, (int) parts[0].data.getSize() - 2, [this]
                     { sim->setUnplugged (true); });

    startEngine();
    ASSERT_TRUE (reach ("Idle, device detected"));
    restartIntoBootloader();
    ASSERT_TRUE (reach ("Waiting for reattach, DSP", 6000));
    // 45 seconds (scaled) without an answer.
    ASSERT_TRUE (reach ("Error, no device", 3000)) << window.current();
}

// One row for each model that updates with a single part. The archive prefix is a column of its
// own because it need not be the device name in lower case: Vaelun uses "vaelu".
struct OtherModel
{
    juce::String device;
    juce::uint16 family;
    juce::String prefix;
    // All three rows mean 1.3.2 in their family's own encoding. Family 000B lists p number, major,
    // minor and patch; 0008 gives 4 + 1 * 128 = 132 in the first two bytes and 0006 gives the same
    // 132 in the last two.
    std::vector<int> newVersionBytes;
    // Number of bytes at the end of the part that are not sent: with 2, a part of 2000 bytes is
    // complete at 1998.
    int trailing;
    juce::String success;
};

TEST_F (UpdateEngine, OtherModelsEraseAndTransfer)
{
    for (auto& model : std::vector<OtherModel> { { "Vaelun", 0x000B, "vaelu", { 0, 1, 3, 2 }, 2, "Update successful." },
                                                 { "Brellow", 0x0008, "brellow", { 4, 1, 0, 0 }, 0, "Update completed successfully." },
                                                 { "Quenby", 0x0006, "quenby", { 0, 0, 4, 1 }, 0, "Update completed successfully." } })
    {
        SCOPED_TRACE (model.device.toStdString());
        // The window is cleared in place because each engine is given its address. No engine may
        // be running at this point, which the reset at the end of the previous pass ensures.
        window = RecordingWindow();
        const std::vector<ArchiveEntry> parts { { model.prefix + "-fw-1.3.2.syx", makePart (1, 2000) } };
        writeFile (archives.getChildFile (model.prefix + "-1.3.2.vfw"), makeFirmwareArchive (model.prefix + "-1.3.2.sha", parts));

        useInstrument (model.family, { 0, 0, 0, 0 });
        // These models start out in the bootloader, so the update begins with a click on Install
        // and not with a restart of the instrument.
        sim->setMode (SimulatedInstrument::Mode::bootloader);
        sim->expectPart (1, 2000 - model.trailing, [this, v = model.newVersionBytes]
                         {
            sim->setMode (SimulatedInstrument::Mode::normal);
            sim->setVersionBytes (v); });

        startEngine (model.device);
        ASSERT_TRUE (reach ("Idle, bootloader detected"));
        EXPECT_EQ (window.buttonText, "Install");
        engine->buttonClicked ("InstallCancel");
        ASSERT_TRUE (reach ("Firmware erase"));
        ASSERT_TRUE (reach ("Download complete", 6000)) << window.current();
        // Each pass creates a new simulator, so the count starts from zero and a second erase
        // within one update would show.
        EXPECT_EQ (sim->getEraseCount(), 1);
        EXPECT_TRUE (window.visited ("Firmware download"));
        EXPECT_EQ (sim->getPartBytesReceived (1), 2000 - model.trailing);
        EXPECT_TRUE (pumpUntil ([&]
                                { return window.fields["InstructionsField"] == model.success; },
                                1000))
            << window.fields["InstructionsField"];
        // Ends the thread before its archives are deleted and before the next pass swaps the
        // simulator in the static selector.
        engine.reset();
        archives.deleteRecursively();
        archives.createDirectory();
    }
}

//==============================================================================
namespace
{
// No state polls, so instrument replies do not move this machine; GotoState, clicks and waits do.
// Start goes straight to Second, one click leads to Erasing, another to Waiting, and four scaled
// seconds later it enters Long. The wait in Long is 100000 s, still 1000 s of real time at speed
// 100, so the machine is sure to be there when a test interrupts it.
const juce::String smallMachine (
    "<FirmwareUpdaters><FirmwareUpdater deviceName=\"Dizoda\" communicationMode=\"MIDI\" MIDIDeviceID=\"000C\" fileNamePattern=\"d\" "
    "initialState=\"Start\" timeout=\"45\" timeoutState=\"Start\">"
    "<State name=\"Start\" pollingMode=\"none\">"
    "<GotoState state=\"Second\"/><TextField name=\"InstructionsField\" text=\"after goto ?(version)\"/><Print text=\"hello\"/></State>"
    "<State name=\"Second\" pollingMode=\"none\">"
    "<Button name=\"InstallCancel\" text=\"Go\" state=\"enabled\" gotoState=\"Erasing\"/>"
    "<Button name=\"Other\" text=\"x\" state=\"disabled\"/></State>"
    "<State name=\"Erasing\" pollingMode=\"none\">"
    "<Button name=\"InstallCancel\" text=\"Stop\" state=\"enabled\" gotoState=\"Waiting\"/><SendSysEx messageKind=\"erase\"/>"
    "<TextField name=\"InstructionsField\" text=\"erase done\"/></State>"
    "<State name=\"Waiting\" pollingMode=\"none\"><Wait time=\"4.0\"/><GotoState state=\"Long\"/></State>"
    "<State name=\"Long\" pollingMode=\"none\"><Wait time=\"100000\"/></State>"
    "</FirmwareUpdater></FirmwareUpdaters>");
} // namespace

TEST_F (UpdateEngine, InstructionsRunInOrderAndClicksMoveTheMachine)
{
    clock = std::make_shared<ScaledClock> (10.0); // the erase wait lasts one real second here
    useInstrument (0x000C, { 0, 1, 2, 0 });
    startEngine ("Dizoda", smallMachine, "");
    ASSERT_TRUE (reach ("Second"));
    EXPECT_EQ (window.oldStates[0], "none");
    EXPECT_EQ (window.oldStates[1], "Start");
    // The list goes on after its GotoState; the version is the one of the last inquiry (none yet).
    EXPECT_EQ (window.fields["InstructionsField"], "after goto Unknown");
    EXPECT_TRUE (window.shown ("print:hello"));

    // A button without a target changes nothing; the one with a target moves the machine.
    engine->buttonClicked ("Other");
    dizoda::test::pumpMessages (50);
    EXPECT_EQ (window.current(), "Second");
    engine->buttonClicked ("InstallCancel");
    ASSERT_TRUE (reach ("Erasing"));

    // The erase wait (10 s, one second here) ends early on a click.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    engine->buttonClicked ("InstallCancel");
    ASSERT_TRUE (reach ("Waiting"));
    // The full erase wait would take 1000 ms, so staying under 500 shows that the click cut it
    // short. The limit also has to cover the quiet period at the end of reach(). The text after
    // the erase still arrives, so a click ends the wait but not the rest of the list.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 500.0);
    EXPECT_TRUE (window.shown ("erase done"));
    ASSERT_TRUE (reach ("Long"));
}

TEST_F (UpdateEngine, StopsCleanlyWhileWaitingOnTheMessageThread)
{
    useInstrument (0x000C, { 0, 1, 2, 0 });
    startEngine ("Dizoda", smallMachine, "");

    // The message thread does not run: the worker waits on its first call to the window.
    juce::Thread::sleep (50);
    EXPECT_TRUE (engine->isThreadRunning());
    auto start = juce::Time::getMillisecondCounterHiRes();
    // Destroying the engine must not depend on the message thread, which is the thread running
    // this line. If the worker could not give up its pending call, the two would wait for each
    // other.
    engine.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
    dizoda::test::pumpMessages (20); // the abandoned call finds nothing to do
    EXPECT_TRUE (window.states.empty());

    // The advanced-mode restart stops it the same way, here in the middle of a long wait.
    window = RecordingWindow();
    startEngine ("Dizoda", smallMachine, "");
    ASSERT_TRUE (reach ("Second"));
    engine->buttonClicked ("InstallCancel");
    ASSERT_TRUE (reach ("Erasing"));
    engine->buttonClicked ("InstallCancel");
    ASSERT_TRUE (reach ("Long", 2000));
    start = juce::Time::getMillisecondCounterHiRes();
    engine->setAdvancedMode (true);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
    EXPECT_TRUE (engine->isAdvancedMode());
    // After the restart the machine runs through Start into Second, so Start is the last entry but
    // one. Just before, the history ends with Waiting, Long, and the check cannot match early. The
    // size test comes first because the subtraction is unsigned and would wrap on a shorter list.
    ASSERT_TRUE (pumpUntil ([&]
                            { return window.states.size() >= 2 && window.states[window.states.size() - 2] == "Start"; },
                            2000));
    EXPECT_EQ (window.oldStates[window.oldStates.size() - 2], "none");

    // The same value restarts nothing.
    const auto entries = window.states.size();
    engine->setAdvancedMode (true);
    dizoda::test::pumpMessages (50);
    EXPECT_EQ (window.states.size(), entries);
}

TEST_F (UpdateEngine, PortSelectionStartsTheMachineOver)
{
    useInstrument (0x000C, { 0, 1, 2, 0 });
    startEngine ("Dizoda", smallMachine, "");
    ASSERT_TRUE (reach ("Second"));
    juce::String name ("Dizoda MIDI 1");
    EXPECT_EQ (engine->selectMidiOutputName (name), 1);
    // The first run left two entries, Start and Second, so a third one means that the selection
    // restarted the machine. Its old state "none" tells a restart from an ordinary move to Start.
    ASSERT_TRUE (pumpUntil ([&]
                            { return window.states.size() >= 3; },
                            2000));
    EXPECT_EQ (window.states[2], "Start");
    EXPECT_EQ (window.oldStates[2], "none");
    EXPECT_EQ (FirmwareUpdater::_MIDISelector.getSelectedOutputName(), "Dizoda MIDI 1");
    EXPECT_EQ (engine->getAvailableMidiOutputs(), juce::StringArray ({ "Keyboard Out", "Dizoda MIDI 1" }));
}
