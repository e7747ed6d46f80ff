// The message thread never stalls: an open editor, left alone and with the instrument talking to it, leaves the
// message thread free within 10 ms at every turn (a watchdog measures how long it slept while a turn was waiting).
#include "EditorFixture.h"
#include "InstrumentProtocol.h"
#include "StandInHandler.h"
#include "support/MessageThreadWatchdog.h"

using namespace dizoda;
using namespace dizoda::test;

namespace
{
struct WatchdogCase
{
    Variant variant;
    bool instrumentTalks;
};

// Turns knobs on the instrument from a thread of its own, as a musician at the instrument would, until stopped.
class KnobTurner
{
public:
    explicit KnobTurner (SimulatedInstrument& instrument)
        : thread ([this, &instrument] {
              for (int i = 0; ! stopping; ++i)
              {
                  instrument.turnKnobNrpn (3, 125, (i * 7) % 128, i % 128); // "p_F_EG_Delay"
                  if (i % 4 == 0)
                      instrument.sendPitchWheel ((i * 331) % 16384);
                  std::this_thread::sleep_for (std::chrono::milliseconds (10));
              }
          })
    {
    }

    ~KnobTurner()
    {
        stopping = true;
        thread.join();
    }

private:
    std::atomic<bool> stopping { false };
    std::thread thread;
};
} // namespace

TEST (MessageThread, NeverSleepsLongerThanTenMillisecondsWhileTheEditorRuns)
{
    const WatchdogCase cases[] = {
        { Variant::plugin, false },
        { Variant::plugin, true },
        { Variant::standalone, false },
        { Variant::standalone, true },
    };

    for (const auto& c : cases)
    {
        const auto name = juce::String (toString (c.variant)) + (c.instrumentTalks ? ", instrument talking" : ", idle");
        SCOPED_TRACE (name);

        EditorRigOptions options;
        options.variant = c.variant;
        EditorRig rig (options);
        auto& editor = rig.openEditor();
        ASSERT_EQ (editor.isStandaloneEditor(), c.variant == Variant::standalone);

        // The first seconds: the start-up requests and their answers, the change poll and, in the standalone,
        // the hand-over probe once a second (no plug-in editor is open).
        MessageThreadWatchdog watchdog;
        {
            std::optional<KnobTurner> turner;
            if (c.instrumentTalks)
                turner.emplace (rig.instrument());

            MessageThreadWatchdog::runMessageLoop (3500);
        }
        watchdog.stop();

        const auto f = watchdog.figures();
        std::printf ("[ watchdog ] %s: %d turns, longest gap %.1f ms, longest sleep within a gap %.1f ms (kernel call %ld), "
                     "longest timed or I/O wait %.1f ms, longest lock wait %.1f ms\n",
                     name.toRawUTF8(), f.turns, f.longestGapMs, f.longestSleepMs, f.sleepSyscall, f.longestWaitMs, f.longestLockWaitMs);

        if (! f.measuresSleep)
            GTEST_SKIP() << "the kernel does not count the message thread's times here";

        EXPECT_GT (f.turns, 100);
        EXPECT_LT (f.longestWaitMs, 10.0) << "the message thread waited in kernel call " << f.waitSyscall;

        // The pages followed the instrument meanwhile.
        if (c.instrumentTalks)
        {
            auto& delay = dynamic_cast<juce::Slider&> (*editor.panelExtended->findControl ("p_F_EG_Delay"));
            EXPECT_TRUE (pumpUntil ([&] { return delay.getValue() != 0.0 && delay.getValue() == rig.processor().parametersManager.getValue (108); }));
        }
    }
}

TEST (MessageThread, StandaloneProbeHandsOverToAPluginEditorWithoutWaitingForIt)
{
    EditorRigOptions options;
    options.variant = Variant::standalone;
    EditorRig rig (options);
    auto& editor = rig.openEditor();
    for (int id : { 1, 2, 3, 4, 5, 6, 7, 11 })
        editor.stopTimer (id);

    // No plug-in editor: the probe's ticks find nothing and change nothing.
    for (int i = 0; i < 3; ++i)
        rig.fireTimer (PluginAudioProcessorEditor::probeTimer);
    EXPECT_TRUE (rig.messagesShown.empty());
    EXPECT_FALSE (editor.showsInactiveOverlay);

    // A plug-in editor's end of the pipe appears: a later tick hands over, shows why the standalone quits and
    // asks it to quit once the message is closed.
    struct PluginEnd : pipe::PipeConnection
    {
        PluginEnd() : pipe::PipeConnection (CallbackThread::readerThread, PluginAudioProcessorEditor::handOverMagic) {}
        ~PluginEnd() override { disconnect(); }
        void connectionMade() override {}
        void connectionLost() override {}
        void messageReceived (const juce::MemoryBlock&) override {}
    } pluginEnd;
    ASSERT_TRUE (pluginEnd.createPipe (PluginAudioProcessorEditor::handOverPipeName, 50));

    EXPECT_TRUE (pumpUntil ([&] {
        rig.fireTimer (PluginAudioProcessorEditor::probeTimer);
        return ! rig.messagesShown.empty();
    }));
    ASSERT_EQ (rig.messagesShown.size(), 1u);
    EXPECT_EQ (rig.messagesShown[0], "Warning : Zelk Dizoda: Editor Plug-in has been loaded,\n The Standalone will now quit.");
    EXPECT_EQ (rig.quitRequests, 1);
    EXPECT_TRUE (editor.showsInactiveOverlay);
}

TEST (MessageThread, NeverWaitsForAPortHandlerThatAttachesLate)
{
    // A plug-in editor whose processor reaches the instrument through the port handler's pipe: the handler is
    // late, so the probe gives up on it, then it attaches while the editor runs. Meanwhile the editor's start-up
    // requests go out, and the setup page asks for the globals on the message thread every 100 ms as it does while
    // it waits for an answer. No send may wait for the handler or for room in the pipe.
    EditorRig rig;
    const auto pipeName = pipe::makeUniquePipeName();
    const auto probeWas = pipeProbeMs();
    setPipeProbeMsForTesting (300);
    std::atomic<int> unreachable { 0 };
    ASSERT_TRUE (rig.processor().startPipeTransportInBackground (pipeName, {}, [&] { ++unreachable; }));
    setPipeProbeMsForTesting (probeWas);

    auto& editor = rig.openEditor();
    ASSERT_FALSE (editor.isStandaloneEditor());

    struct GlobalsRequests : juce::Timer
    {
        explicit GlobalsRequests (PluginAudioProcessor& p) : processor (p) { startTimer (100); }
        ~GlobalsRequests() override { stopTimer(); }
        void timerCallback() override { processor.requestGlobal(); }
        PluginAudioProcessor& processor;
    };

    MessageThreadWatchdog watchdog;
    std::optional<test::StandInHandler> handler;
    {
        GlobalsRequests requests (rig.processor());
        MessageThreadWatchdog::runMessageLoop (1800); // the probe gives up at 300 ms
        // The stand-in handler is made on a thread of its own: making its pipe (a socket and a rename in the pipe
        // folder) is the test's work, not the editor's, and on a loaded disk it can take longer than the bound.
        std::thread maker ([&] { handler.emplace (pipeName); });
        MessageThreadWatchdog::runMessageLoop (1700);
        maker.join();
        ASSERT_TRUE (handler->created);
    }
    watchdog.stop();

    const auto f = watchdog.figures();
    std::printf ("[ watchdog ] plugin through a late port handler: %d turns, longest gap %.1f ms, longest sleep within a gap %.1f ms "
                 "(kernel call %ld), longest timed or I/O wait %.1f ms, longest lock wait %.1f ms\n",
                 f.turns, f.longestGapMs, f.longestSleepMs, f.sleepSyscall, f.longestWaitMs, f.longestLockWaitMs);

    EXPECT_EQ (unreachable.load(), 1);

    // What was sent once the handler was there reached it.
    const auto request = "midi " + protocol::requestGlobalText().toLowerCase();
    EXPECT_TRUE (pumpUntil ([&] { return ! handler->receivedStartingWith (request).empty(); }));

    if (! f.measuresSleep)
        GTEST_SKIP() << "the kernel does not count the message thread's times here";

    EXPECT_GT (f.turns, 100);
    EXPECT_LT (f.longestWaitMs, 10.0) << "the message thread waited in kernel call " << f.waitSyscall;
}

// Every page-button click saves the preferences ("currentPanel"). The disk here is made slow (each write of the
// preferences file is held 40 ms once its temporary file is complete, where the sync to a loaded disk takes its
// time): the clicks still never make the message thread wait, and the file ends with the last page shown.
TEST (MessageThread, PageButtonClicksSaveThePreferencesWithoutWaitingForTheDisk)
{
    std::atomic<int> writes { 0 };
    PreferencesFile::setWriteInterruptionForTests ([&writes] (const juce::File&)
                                                   {
        ++writes;
        std::this_thread::sleep_for (std::chrono::milliseconds (40));
        return true; });

    for (const auto variant : { Variant::plugin, Variant::standalone })
    {
        SCOPED_TRACE (toString (variant));
        EditorRigOptions options;
        options.variant = variant;
        EditorRig rig (options);
        auto& editor = rig.openEditor();
        MessageThreadWatchdog::runMessageLoop (500);

        juce::Button* const buttons[] = { editor.showSequencer_k.get(), editor.showSetup_k.get(), editor.showMapping_k.get(),
                                          editor.showLibrarian_k.get(), editor.showEditor_k.get() };
        const char* const panels[] = { "Sequencer", "Setup", "Mapping", "Librarian", "Editor" };
        const int writesBefore = writes;

        // A click every 60 ms, through each button's own click message, for about three seconds.
        struct Clicker : juce::Timer
        {
            void timerCallback() override { buttons[(size_t) (clicks++ % 5)]->triggerClick(); }
            std::vector<juce::Button*> buttons;
            int clicks = 0;
        } clicker;
        clicker.buttons.assign (std::begin (buttons), std::end (buttons));

        MessageThreadWatchdog watchdog;
        clicker.startTimer (60);
        MessageThreadWatchdog::runMessageLoop (3000);
        clicker.stopTimer();
        watchdog.stop();
        drainMessages();

        const auto f = watchdog.figures();
        std::printf ("[ watchdog ] page clicks, %s: %d clicks, %d writes, %d turns, longest gap %.1f ms, longest timed or I/O wait %.1f ms "
                     "(kernel call %ld), longest lock wait %.1f ms\n",
                     toString (variant), clicker.clicks, writes - writesBefore, f.turns, f.longestGapMs, f.longestWaitMs, f.sleepSyscall,
                     f.longestLockWaitMs);

        EXPECT_GE (clicker.clicks, 10);
        EXPECT_GE (writes - writesBefore, 1);

        // The last page shown is what the file holds once its writer is done.
        const auto lastPanel = juce::String (panels[(clicker.clicks - 1) % 5]);
        EXPECT_EQ (rig.prefs().getValue ("currentPanel"), lastPanel);
        EXPECT_TRUE (rig.prefs().flush()) << rig.prefs().getLastSaveError();
        EXPECT_EQ (PreferencesFile::readFile (rig.prefs().getFile()).values["currentPanel"], lastPanel);

        if (! f.measuresSleep)
        {
            PreferencesFile::setWriteInterruptionForTests ({});
            GTEST_SKIP() << "the kernel does not count the message thread's times here";
        }

        EXPECT_GT (f.turns, 100);
        EXPECT_LT (f.longestWaitMs, 10.0) << "the message thread waited in kernel call " << f.waitSyscall;
    }

    PreferencesFile::setWriteInterruptionForTests ({});
}
