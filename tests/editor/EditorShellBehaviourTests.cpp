// What the main editor does over time and on command: the start-up ticks, the change poll, the overlays, the
// commands of the header and the preset and category selectors.
#include "EditorFixture.h"

#include "BankFile.h"
#include "HardwareBank.h"
#include "HardwareBankMirror.h"
#include "HardwareSync.h"
#include "InstrumentProtocol.h"
#include "ParameterRows.h"
#include "PresetsDisplay.h"
#include "WarningWindow.h"

#include <BinaryData.h>
#include <atomic>
#include <thread>

using namespace dizoda;
using namespace dizoda::test;

namespace
{
// A preset made from the embedded init preset, with its own name and category.
SysexReader makePreset (const juce::String& name, int category = 0)
{
    SysexReader r;
    EXPECT_TRUE (r.fillPresetFromMemory (juce::MemoryBlock (BinaryData::Init_Preset_syx, (size_t) BinaryData::Init_Preset_syxSize)));
    r.setPresetName (name);
    r.setPresetCategory (category);
    // Name and category were set on the preset's fields; the message memory is rebuilt from them,
    // so the two agree whichever one a test goes on to use.
    r.fillMemoryFromPreset();
    return r;
}

// Returns the file it was given, so a test can write it and keep the handle in one statement. A
// failed write is reported but does not stop the test.
juce::File writePreset (const juce::File& file, const juce::String& name, int category = 0)
{
    auto r = makePreset (name, category);
    EXPECT_TRUE (r.writePresetToFile (file));
    return file;
}

// The main panel's knob of the given parameter name, or nullptr.
juce::Slider* mainPanelKnob (PluginAudioProcessorEditor& ed, const juce::String& name)
{
    // The first child with the name decides: if it is not a slider the cast gives nullptr, the
    // same answer as for a name that is not there.
    for (auto* child : ed.panelEditor->getChildren())
        if (child->getName() == name)
            return dynamic_cast<juce::Slider*> (child);
    return nullptr;
}

// Reads the file from disk anew on each call, so a test can poll it while waiting for a save to
// land.
juce::String presetNameIn (const juce::File& file)
{
    return SysexReader (file).getPresetName();
}

// Categories by position: 0 "MISC", 1 "BASS", 2 "LEAD".
void writeCategories (PluginAudioProcessor& p)
{
    p.categoriesFile.replaceWithText ("<CATEGORY><C Name=\"MISC\"/><C Name=\"BASS\"/><C Name=\"LEAD\"/></CATEGORY>");
}

// The editor with its own timers stopped: the tests drive every tick themselves.
PluginAudioProcessorEditor& openQuietEditor (EditorRig& rig)
{
    auto& ed = rig.openEditor();
    // The instance has just become the active one: the setup page's globals request was started at 20 ms.
    drainMessages();
    // Stopped only after the queue has been drained, because a message left over from the opening
    // could start a timer again.
    for (int id : { 1, 2, 3, 4, 5, 6, 7, 11 })
        ed.stopTimer (id);
    // The setup page runs this timer itself, so stopping the editor's own does not cover it. Its
    // request would otherwise turn up in the counts of a test.
    ed.panelSetup->stopTimer (PanelSetup::globalsRequestTimer);
    // What the opening has already sent is dealt with here, and then the messages that the answers
    // posted, so a count taken after this function starts from a quiet state.
    rig.settle();
    drainMessages();
    return ed;
}

// A left-button mouse event on a component, at a point in its own coordinates.
juce::MouseEvent buttonEvent (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    // One instant serves as both event time and press time, and one point as both current and
    // pressed position. With a click count of 1 and no drag, the event reads as a plain single
    // press.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at,
                             now, 1, false);
}

// A click as the button's own message delivers it.
void click (juce::Button& button)
{
    // triggerClick only posts a message; the button's handlers run when the queue is drained on
    // the next line. Without that a test would check the state from before the click.
    button.triggerClick();
    drainMessages();
}

// Messages as hex lines, for failure reports.
std::string describe (const std::vector<std::vector<int>>& messages)
{
    // Each message starts a new line and each byte takes two digits, so { 0xF0, 0x04 } becomes a
    // line holding "f0 04".
    std::string text;
    for (const auto& m : messages)
    {
        text += "\n ";
        for (int b : m)
            text += " " + juce::String::toHexString (b).paddedLeft ('0', 2).toStdString();
    }
    return text;
}

// Fires one timer by hand and stops it afterwards, since the handler may start its timer again and
// further ticks would then come by themselves. A test that wants to see the timer still running
// calls fireTimer directly.
void tick (EditorRig& rig, int id)
{
    rig.fireTimer (id);
    rig.editor()->stopTimer (id);
}

// Points the bank table at the processor's mirror folder (the librarian page fills it in its own time).
HardwareBank& useMirrorFolder (PluginAudioProcessor& p, PluginAudioProcessorEditor& ed)
{
    // The reference is to the table owned by the librarian page, so it is good only while the
    // editor is open.
    auto& bank = *ed.panelLibrarian->hardwareBank;
    bank.bankFolder = p.getHardwareBankFolder();
    bank.bankFolder.createDirectory();
    return bank;
}

// Records what the editor's dialogs were asked and answers as told.
struct DialogLog
{
    // The functions installed here hold a pointer to this log, so it must not move or go away
    // while the editor can still open a dialog.
    void install (PluginAudioProcessorEditor& ed)
    {
        // Only the text is kept. The function passed as third argument is not called, so whatever
        // should follow the closing of a message box does not run.
        ed.dialogs.showMessage = [this] (const juce::String&, const juce::String& text, std::function<void()>) { messages.add (text); };
        ed.dialogs.chooseFileToSave = [this] (const juce::String& title, const juce::File& start, const juce::String& pattern,
                                              std::function<void (juce::File)> chosen) {
            askedTitle = title;
            proposed = start;
            askedPattern = pattern;
            // Runs before the answer is handed over, which lets a test have the instrument's reply
            // arrive while the dialog is still open.
            if (whileOpen)
                whileOpen();
            // An empty answer plays the cancelled dialog: the editor's function is not called at
            // all.
            if (answer != juce::File())
                chosen (answer);
        };
        ed.dialogs.confirm = [this] (const juce::String&, const juce::String& question, std::function<void()> yes) {
            // The question is recorded whether or not it is agreed to, so a test can tell a
            // question that was declined from one that was not asked.
            questions.add (question);
            if (agree)
                yes();
        };
    }

    juce::StringArray messages, questions;
    juce::String askedTitle, askedPattern;
    juce::File proposed, answer;
    bool agree = false;
    std::function<void()> whileOpen; // what happens while a person would still be choosing the file
};

// Counts control changes on any channel whose controller is 99 or 98 (the parameter number) or 6
// or 38 (the data). One parameter change can therefore count as up to four, so the result is a
// number of messages and not of changes.
int countNrpnMessages (EditorRig& rig, size_t from)
{
    int n = 0;
    for (const auto& m : rig.received (from))
        if (m.size() == 3 && (m[0] & 0xF0) == 0xB0 && (m[1] == 99 || m[1] == 98 || m[1] == 6 || m[1] == 38))
            ++n;
    return n;
}

// Only the start of the message; the preset's data follow it, so counting works by this prefix.
const std::vector<int> presetToEditBuffer { 0xF0, 0x04, 0x0C, 0x04, 0x05 };
} // namespace

//==============================================================================
TEST (EditorStartup, TicksRequestAndWarnAsThePortsPreferenceAndRepliesSay)
{
    // Absent means that the preference has no value at all. The expectation below treats it like
    // on: only an explicit off silences the warning.
    enum class Warnings { absent, on, off };

    // Two port states, three preferences and two reply states make twelve cases, each with a rig
    // of its own, because the start-up count cannot be taken back within one editor.
    for (bool portsOpen : { true, false })
        for (auto warnings : { Warnings::absent, Warnings::on, Warnings::off })
            for (bool replied : { false, true })
            {
                SCOPED_TRACE (juce::String ("ports ") + (portsOpen ? "open" : "missing") + " warnings "
                              + juce::String ((int) warnings) + " replied " + (replied ? "1" : "0"));

                EditorRigOptions options;
                // The hook is used for its timing: it runs before the rig has its processor, so
                // the empty port layer is already in place when the processor looks for its ports.
                if (! portsOpen)
                    // The processor finds no port at all.
                    options.prepareDataFolder = [] (juce::File) {
                        MidiPortLayer::setLayerForNewProcessorsForTesting (std::make_shared<VirtualMidiPortLayer>());
                    };

                EditorRig rig (options);
                auto& p = rig.processor();
                EXPECT_EQ (p.holdsOpenMainPorts(), portsOpen);

                if (warnings == Warnings::absent)
                    rig.prefs().removeValue ("MidiPortWarnings");
                else
                    rig.prefs().setValue ("MidiPortWarnings", warnings == Warnings::on);

                auto& ed = openQuietEditor (rig);
                // With the ports missing the flag is exactly what the case says. With the ports
                // open an answer may already have come in during the opening, and that is kept:
                // the flag is then true even where replied is false.
                p.sysexReceived = replied || (portsOpen && p.sysexReceived);
                // Taken after the opening, so the requests that the opening itself sends are not
                // counted with those of the ticks.
                const auto before = rig.received().size();

                tick (rig, 1);
                rig.settle();
                EXPECT_EQ (rig.countReceived (currentNrpnRequest, before), portsOpen ? 1 : 0);
                // The mapping request must not go out together with the first one; it belongs to a
                // later tick.
                EXPECT_EQ (rig.countReceived (mappingRequest, before), 0);

                tick (rig, 1);
                tick (rig, 1);
                rig.settle();
                EXPECT_EQ (rig.countReceived (mappingRequest, before), portsOpen ? 1 : 0);
                EXPECT_EQ (rig.received (before).size(), portsOpen ? 2u : 0u) << "ticks 1 and 3 send one request each; got "
                                                                            << describe (rig.received (before));

                // Ticks 4 to 6 are the waiting time before the warning: even where it is due it
                // must not show yet.
                for (int i = 4; i <= 6; ++i)
                    tick (rig, 1);
                EXPECT_EQ (ed.noConnectionWindow, nullptr);

                tick (rig, 1);
                // Tick 7 decides, and the flag is read after it. The warning is due only without
                // ports, without a reply and with the preference absent or on, which leaves two of
                // the twelve cases.
                const bool due = ! portsOpen && warnings != Warnings::off && ! p.sysexReceived;
                ASSERT_EQ (ed.noConnectionWindow != nullptr, due);
                if (due)
                {
                    EXPECT_TRUE (ed.noConnectionWindow->isVisible());
                    EXPECT_TRUE (ed.noConnectionWindow->continueButton->isVisible()) << "the warning can be dismissed";

                    // The instrument answered after all: the warning goes.
                    ed.handleCommandMessage (103);
                    // Hidden but not destroyed: the window is still there to be asked.
                    EXPECT_FALSE (ed.noConnectionWindow->isVisible());
                }

                // Tick 8 ends the start-up. It is fired without the stop that tick() adds, because
                // the checks below are about what the handler leaves running.
                rig.fireTimer (1);
                EXPECT_EQ (ed.startupTick, 8);
                EXPECT_TRUE (ed.isTimerRunning (1));
                // A timer that is not running reports an interval of 0, so 50 and 60 also show
                // that both timers were started, although openQuietEditor had stopped them.
                EXPECT_EQ (ed.getTimerInterval (1), 50);
                EXPECT_EQ (ed.getTimerInterval (4), 60);
                // Stopped again so that neither timer does anything more while the rig is taken
                // down.
                ed.stopTimer (1);
                ed.stopTimer (4);
            }
}

TEST (EditorPoll, PicksUpChangesFromTheMidiThreadAndSendsNothing)
{
    EditorRig rig;
    auto& p = rig.processor();
    auto& ed = openQuietEditor (rig);
    // Eight is the count at which the start-up is over, so a tick of timer 1 now polls for changes
    // and sends no start-up requests.
    ed.startupTick = 8;

    // The instrument turns a knob: the value arrives on its own thread.
    const int index = p.getParameterIDFromName ("p_Mod_Wheel");
    const auto* row = ParameterRows::get().find (index);
    ASSERT_NE (row, nullptr);
    // Cleared first, as the opening may have set it; the wait below has to see the change made by
    // the knob and not an older one.
    p.parametersChanged = false;
    const auto before = rig.received().size();
    rig.link.host_.clear();

    rig.instrument().turnKnobNrpn (row->nrpnMsb, row->nrpnLsb, 64, 0);
    ASSERT_TRUE (pumpUntil ([&] { return p.parametersChanged.load(); }));
    rig.settle();
    // The engine may itself report the incoming value to the host. The count is therefore taken
    // after the value has arrived, so that it singles out what the poll's refresh would add.
    const auto hostChangesBefore = rig.link.host_.changesOf (index).size();

    tick (rig, 1);
    EXPECT_FALSE (p.parametersChanged) << "the poll took the change";
    rig.settle();
    EXPECT_EQ (rig.received (before).size(), 0u) << "the refresh sends nothing to the instrument";
    EXPECT_EQ (rig.link.host_.changesOf (index).size(), hostChangesBefore) << "nor to the host";

    // A tick without a change does nothing, and a change made during a refresh is not lost.
    p.parametersChanged = true;
    tick (rig, 1);
    EXPECT_FALSE (p.parametersChanged);
}

//==============================================================================
TEST (EditorOverlays, SyncWarningFollowsTheEditorAndPostsOneGetAll)
{
    EditorRig rig;
    auto& ed = openQuietEditor (rig);

    ed.warnAboutSync();
    // Kept only for comparing addresses. The second warning replaces the window this points to, so
    // it must not be dereferenced after that.
    auto* first = ed.warningWindow.get();
    ed.warnAboutSync();
    EXPECT_NE (ed.warningWindow.get(), first);
    EXPECT_EQ (ed.warningWindow->messageLabel->getText(),
               "The Editor and Dizoda are not synchronized.\nClick OK to get all presets from the hardware.");

    // 1.25 times the design size of 1440 x 852, set while the warning is already up, so the
    // overlay has to follow the resize.
    ed.setSize (1800, 1065);
    EXPECT_EQ (ed.warningWindow->getBounds(), ed.getLocalBounds()) << "the warning keeps covering the editor";

    int clicks = 0;
    // Stands in for the button's own action, so the click that the warning passes on shows up as a
    // number.
    ed.panelLibrarian->getAllPresetsButton->onClick = [&] { ++clicks; };
    ed.warningWindow->okButton->triggerClick();
    // The click on OK is itself a posted message and the one it causes comes after it, so the
    // count is waited for and not read at once.
    ASSERT_TRUE (pumpUntil ([&] { return clicks > 0; }));
    // A little more time, so that a second click still on its way would be counted too. Without it
    // the check for exactly one could pass too early.
    pumpMessages (20);
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (ed.warningWindow->isVisible());
    EXPECT_NE (ed.warningWindow, nullptr) << "hidden, still owned";
}

TEST (EditorOverlays, SyncWarningsOkButtonFollowsItsOverlayAndTakesTheClick)
{
    // The window shown at one size and then resized, the smallest the container allows among them: the button
    // keeps its place in proportion, and a click where a musician sees it reaches it.
    struct Case
    {
        juce::Point<int> shownAt, resizedTo;
    };

    const Case cases[] = {
        { { 1440, 852 }, { 720, 426 } },
        { { 720, 426 }, { 1440, 852 } },
        { { 1440, 852 }, { 1800, 1065 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shownAt.toString() + " -> " + c.resizedTo.toString());
        EditorRig rig;
        auto& ed = openQuietEditor (rig);
        // The size has to be set before the warning is made: the case is about a button placed for
        // one size and then moved to another.
        ed.setSize (c.shownAt.x, c.shownAt.y);
        ed.warnAboutSync();
        ed.setSize (c.resizedTo.x, c.resizedTo.y);

        auto& overlay = *ed.warningWindow;
        auto& ok = *overlay.okButton;
        ASSERT_EQ (overlay.getBounds(), ed.getLocalBounds());
        // For an overlay of 720 x 426 this gives x 340, y 209 and width 50. The height would be 29
        // but is held to 24. All three final sizes reach that upper limit; the lower one of 20
        // only matters for overlays up to about 500 wide.
        const juce::Rectangle<int> expected (overlay.proportionOfWidth (0.4722f), overlay.proportionOfHeight (0.49f),
                                             overlay.proportionOfWidth (0.07f), juce::jlimit (20, 24, overlay.proportionOfWidth (0.04f)));
        EXPECT_EQ (ok.getBounds(), expected);

        // The press lands on the button, through the editor's own hit test, and the button's own handlers click it.
        const auto centre = ed.getLocalPoint (&ok, ok.getLocalBounds().getCentre());
        // getComponentAt returns the deepest component at the point that accepts the hit. Anything
        // lying over the button, or a button still at its old place, would give another component
        // here.
        ASSERT_EQ (ed.getComponentAt (centre), &ok);

        int clicks = 0;
        ed.panelLibrarian->getAllPresetsButton->onClick = [&] { ++clicks; };
        const auto at = ok.getLocalBounds().getCentre().toFloat();
        // Button declares its mouse handlers protected, while they are public in Component.
        // Calling through the base reference compiles and still reaches the button's own versions,
        // because they are virtual.
        juce::Component& pressed = ok; // the handlers a press on it reaches
        pressed.mouseDown (buttonEvent (ok, at));
        pressed.mouseUp (buttonEvent (ok, at));
        ASSERT_TRUE (pumpUntil ([&] { return clicks > 0; }));
        EXPECT_EQ (clicks, 1);
        EXPECT_FALSE (overlay.isVisible());
    }
}

TEST (EditorOverlays, SecondInstanceIsCoveredAndSilentFirstIsUnaffected)
{
    // The order matters: the first rig's editor must be open and active before the second one
    // opens, since the later one is expected to give way.
    EditorRig first;
    auto& ed1 = openQuietEditor (first);
    ASSERT_TRUE (first.processor().pluginInstanceIsActive);

    EditorRig second;
    // Taken before the second editor opens, so the zero checked further down covers its opening as
    // well as its buttons.
    const auto before = second.received().size();
    auto& ed2 = second.openEditor();
    DialogLog dialogs;
    // Installed so that a dialog opened by one of the clicks below is answered by the log and does
    // not appear on screen.
    dialogs.install (ed2);
    second.settle();

    EXPECT_FALSE (second.processor().pluginInstanceIsActive);
    ASSERT_NE (ed2.noConnectionWindow, nullptr);
    EXPECT_EQ (ed2.noConnectionWindow->messageLabel->getText(), "Dizoda Editor is already running");
    // Unlike the warning about missing ports, this overlay offers no way to carry on.
    EXPECT_FALSE (ed2.noConnectionWindow->continueButton->isVisible());
    // This editor was opened without openQuietEditor, so a timer found stopped here was not
    // stopped by the test.
    for (int id : { 1, 4, 5, 11 })
        EXPECT_FALSE (ed2.isTimerRunning (id)) << id;

    // Its buttons and ticks send nothing; the instrument's answer does not uncover it.
    click (*ed2.randomize_k);
    click (*ed2.save_k);
    // The same command takes the missing-port warning away in the start-up test; this overlay has
    // to stay.
    ed2.handleCommandMessage (103);
    second.settle();
    pumpMessages (20);
    EXPECT_EQ (second.received (before).size(), 0u);
    EXPECT_TRUE (ed2.noConnectionWindow->isVisible());

    EXPECT_TRUE (first.processor().pluginInstanceIsActive);
    EXPECT_EQ (ed1.noConnectionWindow, nullptr);
    const auto firstBefore = first.received().size();
    // The first editor is still at the beginning of its start-up, so its next tick should send the
    // NRPN request as if no second instance existed.
    tick (first, 1);
    first.settle();
    EXPECT_EQ (first.countReceived (currentNrpnRequest, firstBefore), 1);

    second.screenshotShowing ("editor-inactive-instance", *second.editor(), 1); // the overlay covers the rest
}

TEST (EditorOverlays, AMessageOnTheHandOverPipeMakesThePluginEditorGiveWayButTheProbeDoesNot)
{
    EditorRig rig;
    auto& ed = openQuietEditor (rig);
    // Without the pipe there is nothing for the peer to connect to, so the test stops here with a
    // clear reason.
    ASSERT_TRUE (ed.handOverPipeCreated);
    // The quiet editor has its timers stopped, and the checks at the end need running ones to show
    // that giving way stops them. At 60000 ms they run but do not fire during the test.
    ed.startTimer (PluginAudioProcessorEditor::startupTimer, 60000);
    ed.startTimer (PluginAudioProcessorEditor::hoverTimer, 60000);

    // The other end of the pipe. It only sends, so the three callbacks that the base class asks
    // for do nothing.
    struct Peer : pipe::PipeConnection
    {
        Peer() : pipe::PipeConnection (CallbackThread::readerThread, PluginAudioProcessorEditor::handOverMagic) {}
        // Disconnects in the derived destructor, while the overrides still exist. The connection
        // calls back on its reader thread, which must not find a half-destroyed object.
        ~Peer() override { disconnect(); }
        void connectionMade() override {}
        void connectionLost() override {}
        void messageReceived (const juce::MemoryBlock&) override {}
    } peer;

    // The standalone's probe: an empty frame. The editor stays as it is.
    ASSERT_TRUE (peer.connectToPipe (PluginAudioProcessorEditor::handOverPipeName, 1000));
    ASSERT_TRUE (peer.sendMessage ({}));
    // Nothing is expected to happen, so there is no condition to wait for; the pause gives an
    // unwanted reaction time to show.
    pumpMessages (100);
    EXPECT_TRUE (rig.processor().pluginInstanceIsActive);
    EXPECT_EQ (ed.noConnectionWindow, nullptr);

    // Any message with something in it: the editor gives way for good.
    ASSERT_TRUE (peer.sendMessage (juce::MemoryBlock ("quit", 4)));
    ASSERT_TRUE (pumpUntil ([&] { return ed.showsInactiveOverlay; }));
    // The overlay and the inactive flag go together: the same state as a second instance has from
    // the start.
    EXPECT_FALSE (rig.processor().pluginInstanceIsActive);
    ASSERT_NE (ed.noConnectionWindow, nullptr);
    EXPECT_TRUE (ed.noConnectionWindow->isVisible());
    EXPECT_EQ (ed.noConnectionWindow->messageLabel->getText(), "Dizoda Editor is already running");
    EXPECT_FALSE (ed.noConnectionWindow->continueButton->isVisible());
    EXPECT_FALSE (ed.isTimerRunning (PluginAudioProcessorEditor::startupTimer));
    EXPECT_FALSE (ed.isTimerRunning (PluginAudioProcessorEditor::hoverTimer));

    // A second message leaves the same overlay.
    auto* overlay = ed.noConnectionWindow.get();
    ASSERT_TRUE (peer.sendMessage (juce::MemoryBlock ("again", 5)));
    pumpMessages (100);
    // The same address means that the overlay was neither replaced nor built a second time.
    EXPECT_EQ (ed.noConnectionWindow.get(), overlay);
}

//==============================================================================
TEST (EditorCommands, SaveWritesWhatTheInstrumentSendsOrSaysItCouldNot)
{
    EditorRig rig;
    auto& p = rig.processor();
    auto& ed = openQuietEditor (rig);
    DialogLog dialogs;
    dialogs.install (ed);

    // The library file is made the current preset file, which is where Save writes. Its old name
    // shows later whether the write took place.
    const auto file = writePreset (p.presetsLibraryFolder.getChildFile ("User/Mine.syx"), "Old");
    ed.panelLibrarian->setCurrentPresetFile (file);
    rig.instrument().setEditBuffer (makePreset ("From Instrument"));

    click (*ed.save_k);
    // Save is done in two steps: the click asks the instrument for its edit buffer, and the file
    // is written when the answer arrives. The test therefore polls the file on disk.
    ASSERT_TRUE (pumpUntil ([&] { return presetNameIn (file) == "From Instrument"; }));
    EXPECT_FALSE (ed.saveAwaitingDump);
    EXPECT_TRUE (dialogs.messages.isEmpty());

    // A silent instrument: the time-out reports it and the file stays as it was.
    rig.instrument().setBehaviour (SimulatedInstrument::Behaviour::silent);
    click (*ed.save_k);
    // Stopped and then fired by hand, so the test does not wait for the time-out and the handler
    // cannot run a second time, which would spoil the count of one message.
    ed.stopTimer (PluginAudioProcessorEditor::saveTimer);
    rig.settle();
    rig.fireTimer (PluginAudioProcessorEditor::saveTimer);
    ASSERT_EQ (dialogs.messages.size(), 1);
    EXPECT_TRUE (dialogs.messages[0].contains ("nothing was saved"));
    // The name from the first save is still there, so the failed one left the file's contents
    // alone.
    EXPECT_EQ (presetNameIn (file), "From Instrument");
}

TEST (EditorCommands, SaveIntoAnActiveSlotStoresItInTheInstrumentWhateverAutoSendSays)
{
    for (bool autoSend : { true, false })
    {
        SCOPED_TRACE (autoSend ? "AutoSend on" : "AutoSend off");
        EditorRig rig;
        auto& p = rig.processor();
        auto& ed = openQuietEditor (rig);
        auto& bank = useMirrorFolder (p, ed);
        // The sync object and the button hold the setting separately, and the button is set
        // without a notification, so the test has to bring both to the same value.
        ed.panelLibrarian->getSync().setAutoSend (autoSend);
        ed.panelLibrarian->autoSendButton->setToggleState (autoSend, juce::dontSendNotification);
        const auto slotFile = writePreset (bank.bankFolder.getChildFile (bank::slotFileName (5)), "Slot Five");
        // This is what sends Save to the slot: the test sets no current preset file, so the active
        // row alone names the target.
        bank.activeRow = 5;
        rig.instrument().setEditBuffer (makePreset ("Saved Here"));
        rig.settle();
        // Counted only after the opening and the setup have settled, so the store messages found
        // later come from the click.
        const auto before = rig.received().size();

        click (*ed.save_k);
        ASSERT_TRUE (pumpUntil ([&] { return rig.instrument().getStoredPreset (5).getPresetName() == "Saved Here"; }))
            << describe (rig.received (before));

        EXPECT_EQ (presetNameIn (slotFile), "Saved Here");
        // The row's modified mark and the mirror's list of modified slots are separate: the row
        // stays marked although the list is empty once the slot has been stored.
        EXPECT_TRUE (bank.rowModified[5]);
        EXPECT_EQ (bank.activeRow, 5);

        // One store message for slot 5 (bank 0, program 5), carrying what the instrument had sent.
        rig.settle();
        const std::vector<int> storeSlotFive { 0xF0, 0x04, 0x0C, 0x05, 0x01, 0x00, 0x05 };
        EXPECT_EQ (rig.countReceived (storeSlotFive, before), 1) << describe (rig.received (before));
        // The shorter prefix matches a store into any slot. Exactly one of these, together with
        // exactly one for slot 5 above, rules out a store elsewhere.
        EXPECT_EQ (rig.countReceived ({ 0xF0, 0x04, 0x0C, 0x05, 0x01 }, before), 1) << "no other slot is stored";
        EXPECT_TRUE (ed.panelLibrarian->getSync().getMirror().getModifiedSlots().isEmpty()) << "the slot counts as sent";

        // The musician's setting is left as it was.
        EXPECT_EQ (ed.panelLibrarian->getSync().getAutoSend(), autoSend);
        EXPECT_EQ (ed.panelLibrarian->autoSendButton->getToggleState(), autoSend);
        EXPECT_EQ (rig.prefs().getIntValue ("AutoSend"), autoSend ? 1 : 0);
    }
}

TEST (EditorCommands, SaveAsWritesTheLegalNameThroughItsOwnQuestions)
{
    struct Case
    {
        const char* chosen;
        const char* written; // nullptr: refused
        bool asks;           // the target exists and is not the file the dialog asked about
    };

    // The last ".syx" is set aside, a dot left in the name becomes an underscore, a character
    // outside ASCII is dropped, and ".syx" is added. "Existing.x.syx" thus ends as
    // "Existing_x.syx", a file the dialog never asked about, so the editor asks itself. ".syx"
    // leaves no name and is refused.
    const Case cases[] = {
        { "Lead.syx", "Lead.syx", false },
        { "my.sound", "my_sound.syx", false },
        { "Existing.x.syx", "Existing_x.syx", true },
        { ".syx", nullptr, false },
        { "Bass\xc3\xa9.syx", "Bass.syx", false },
    };

    for (const auto& c : cases)
        for (bool agree : { true, false })
        {
            SCOPED_TRACE (juce::String (c.chosen) + (agree ? " agree" : " decline"));
            EditorRig rig;
            auto& p = rig.processor();
            auto& ed = openQuietEditor (rig);
            DialogLog dialogs;
            dialogs.install (ed);
            dialogs.agree = agree;
            // The instrument's answer to the request sent as the dialog opens comes in before anyone has chosen a file.
            dialogs.whileOpen = [&rig] { rig.settle(); };

            const auto folder = p.presetsLibraryFolder.getChildFile ("User");
            // Written in every case, not only in the one that runs into it, so the folder always
            // holds exactly one preset file before the click.
            writePreset (folder.getChildFile ("Existing_x.syx"), "Was Here");
            // The table holds raw UTF-8 bytes. A juce::String made from a plain char pointer
            // expects ASCII, so the encoding is named here.
            const juce::String chosenName = juce::CharPointer_UTF8 (c.chosen);
            // The log answers inside the click, so the chosen file has to be set before the button
            // is pressed.
            dialogs.answer = folder.getChildFile (chosenName);

            click (*ed.saveAs_k);
            EXPECT_EQ (dialogs.askedTitle, "Save preset as ");
            EXPECT_EQ (dialogs.askedPattern, "*.syx");

            if (c.written == nullptr)
            {
                EXPECT_EQ (dialogs.messages.size(), 1);
                // The one file is the Existing_x.syx written above, so the refusal created
                // nothing.
                EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.syx").size(), 1);
                continue;
            }

            const auto target = folder.getChildFile (c.written);
            EXPECT_EQ (dialogs.questions.size(), c.asks ? 1 : 0);
            // Without a question the file is always written; with one, only if it is agreed to.
            // Declining leaves "Was Here" in the existing file.
            const bool written = ! c.asks || agree;
            const auto name = juce::String (c.written).upToLastOccurrenceOf (".syx", false, false);
            // The preset takes the name of the file as written and not as typed: "my.sound"
            // becomes "my_sound" in both places.
            EXPECT_EQ (presetNameIn (target), written ? name : juce::String ("Was Here"));
            if (written)
            {
                // The folder of a successful save is remembered.
                EXPECT_EQ (rig.prefs().getValue ("CurrentWorkingDirectory"), folder.getFullPathName());
                EXPECT_EQ (rig.processor().presetReader->getPresetName(), name) << "the written file is the current preset";
            }
        }
}

TEST (EditorCommands, SaveAsProposesTheCurrentNameAndReportsAFailedWrite)
{
    EditorRig rig;
    auto& ed = openQuietEditor (rig);
    DialogLog dialogs;
    dialogs.install (ed);
    // Silent, so that no edit buffer comes back and replaces the preset whose name is to be
    // proposed.
    rig.instrument().setBehaviour (SimulatedInstrument::Behaviour::silent);

    rig.processor().loadPreset (makePreset ("Lead|Pad"), false);
    // No answer has been set in the log yet, so this dialog counts as cancelled and only the
    // proposal is of interest.
    click (*ed.saveAs_k);
    // A character that is not allowed in file names is replaced and not dropped: "|" becomes "!".
    EXPECT_EQ (dialogs.proposed.getFileName(), "Lead!Pad");

    // A folder where the file should go cannot be written over.
    const auto folder = rig.processor().presetsLibraryFolder.getChildFile ("User");
    folder.getChildFile ("Blocked.syx").createDirectory();
    dialogs.answer = folder.getChildFile ("Blocked.syx");
    click (*ed.saveAs_k);
    // The cancelled dialog above reported nothing, so the single message belongs to the failed
    // write.
    ASSERT_EQ (dialogs.messages.size(), 1);
    EXPECT_TRUE (dialogs.messages[0].contains ("nothing was saved"));
}

TEST (EditorCommands, RandomizeStaysInEachRowsRangeKeepsExcludedRowsAndSendsOnePreset)
{
    EditorRig rig;
    auto& p = rig.processor();
    auto& ed = openQuietEditor (rig);
    const auto& rows = ParameterRows::get();

    for (int seed : { 1, 2, 3 })
    {
        SCOPED_TRACE (seed);
        // A fixed seed makes each round repeatable, so a value out of range can be produced again
        // from the seed in the trace.
        ed.random.setSeed (seed);
        // A copy and not a reference: randomizing changes the current preset, and the old values
        // are needed for comparison.
        const SysexReader before (*p.presetReader);
        const auto sent = rig.received().size();

        click (*ed.randomize_k);
        rig.settle();

        const SysexReader after (*p.presetReader);
        int changed = 0;

        for (int i = 0; i < p.getNumParameters(); ++i)
        {
            // An index may have no row, and a row with a structureId below 1 has no place in the
            // preset. Neither has a value to compare.
            const auto* row = rows.find (i);
            if (row == nullptr || row->structureId < 1)
                continue;

            const int value = after.preset[row->structureId];
            // Arpeggiator and performance rows, output and keyboard settings; the ratchet count (164), the CV and
            // gate output routing (167..186) and the external-input maps (187..190) are randomized.
            const bool kept = (i <= 12) || i == 14 || i == 15 || i == 125 || (i >= 147 && i <= 166 && i != 164);

            if (kept)
                EXPECT_EQ (value, (int) before.preset[row->structureId]) << "row " << i << " is left alone";
            else
            {
                // The limits are stored as fractions-capable numbers and the preset holds whole
                // ones, so the limits are rounded before the comparison.
                EXPECT_GE (value, juce::roundToInt (row->min)) << "row " << i;
                EXPECT_LE (value, juce::roundToInt (row->max)) << "row " << i;
                changed += value != (int) before.preset[row->structureId] ? 1 : 0;
            }
        }

        // A row may draw the value it already had, so the test asks for a good number of changes
        // and not for a change in every randomized row.
        EXPECT_GT (changed, 50);
        EXPECT_EQ (rig.countReceived (presetToEditBuffer, sent), 1) << "one preset message";
        // The new values reach the instrument inside the one preset message, so a control change
        // per parameter would send them twice.
        EXPECT_EQ (countNrpnMessages (rig, sent), 0) << "no per-parameter echo";
    }
}

TEST (EditorCommands, InitLoadsTheInitPresetAndAsksLaterWithoutBlocking)
{
    EditorRig rig;
    auto& p = rig.processor();
    auto& ed = openQuietEditor (rig);
    // Another sound is loaded first, so the name found after the click can only come from the init
    // preset.
    rig.processor().loadPreset (makePreset ("Something"), false);
    const auto before = rig.received().size();

    // The click returns with the request left to a timer: the pause before it does not hold the message thread.
    // The button's handler is called straight, so no message loop runs that could let the timer fire already.
    ed.buttonClicked (ed.initPreset_k.get());
    EXPECT_TRUE (ed.isTimerRunning (PluginAudioProcessorEditor::initTimer)) << "the message thread is not held";

    // Nothing runs the message loop here, so the request can only be waiting on its timer.
    rig.instrument().waitUntilIdle();
    // The preset is loaded and sent within the handler itself; only the request for the edit
    // buffer is put off.
    EXPECT_EQ (p.presetReader->getPresetName(), "Init Preset");
    EXPECT_EQ (rig.countReceived (presetToEditBuffer, before), 1);
    EXPECT_EQ (rig.countReceived (editBufferRequest, before), 0) << "asked only after the pause";

    // pumpUntil runs the message loop, which lets the timer fire for the first time.
    ASSERT_TRUE (pumpUntil ([&] { return rig.countReceived (editBufferRequest, before) == 1; }));
    // The timer is good for one request and must stop itself, or the editor would go on asking.
    EXPECT_FALSE (ed.isTimerRunning (PluginAudioProcessorEditor::initTimer));
    EXPECT_EQ (ed.presetSelector_k->label->getText(), "Init Preset");
}

TEST (EditorCommands, CaptureAsksForTheGlobalsThenTheEditBufferAndTakesBoth)
{
    EditorRig rig;
    auto& p = rig.processor();
    auto& ed = openQuietEditor (rig);
    rig.instrument().setEditBuffer (makePreset ("On The Panel", 2));
    rig.instrument().setFirmwareVersion (3, 1, 4);
    // A value set on the instrument alone, so that finding it in the preferences later proves that
    // the globals were taken over.
    rig.instrument().setGlobalWord (SimulatedInstrument::receiveChannelWord, 6);
    rig.settle();
    const auto before = rig.received().size();

    click (*ed.captureHardwareSettings_k);
    // Waits for the effects of both answers, the preset name from the edit buffer and the version
    // from the globals, because either one alone would leave the other still on its way.
    ASSERT_TRUE (pumpUntil ([&] { return p.presetReader->getPresetName() == "On The Panel" && rig.prefs().getValue ("FirmwareVersion") == "3.1.4"; }));

    // The two requests, globals first.
    rig.settle();
    // Positions of the first message of each kind in the order of arrival; -1 means that none was
    // seen.
    int globalsAt = -1, editBufferAt = -1, n = 0;
    for (const auto& m : rig.received (before))
    {
        // The size is compared first because std::equal reads as many bytes as the request has,
        // which would run past the end of a shorter message.
        if (m.size() >= globalsRequest.size() && std::equal (globalsRequest.begin(), globalsRequest.end(), m.begin()))
            globalsAt = globalsAt < 0 ? n : globalsAt;
        if (m.size() >= editBufferRequest.size() && std::equal (editBufferRequest.begin(), editBufferRequest.end(), m.begin()))
            editBufferAt = editBufferAt < 0 ? n : editBufferAt;
        ++n;
    }
    EXPECT_EQ (rig.countReceived (globalsRequest, before), 1);
    EXPECT_EQ (rig.countReceived (editBufferRequest, before), 1);
    // Needed beside the order check below: a missing globals request leaves -1, which would also
    // count as coming before the edit buffer request.
    EXPECT_GE (globalsAt, 0);
    EXPECT_LT (globalsAt, editBufferAt) << describe (rig.received (before));

    // The instrument's settings are the preferences now, and its sound the current preset.
    EXPECT_EQ (rig.prefs().getValue ("midi_channel_in"), "6");
    EXPECT_EQ (p.presetReader->getPresetCategory(), 2);
    EXPECT_EQ (rig.countReceived (presetToEditBuffer, before), 0) << "nothing is sent back";
}

TEST (EditorCommands, RenameWritesTheFileFirstAndMarksASlotOnlyWhenWritten)
{
    EditorRig rig;
    auto& p = rig.processor();
    auto& ed = openQuietEditor (rig);
    DialogLog dialogs;
    dialogs.install (ed);
    // Silent, so that no answer replaces the presets loaded here and the names checked are those
    // that were typed.
    rig.instrument().setBehaviour (SimulatedInstrument::Behaviour::silent);

    // A library file: its preset takes the name, the file keeps its own.
    const auto file = writePreset (p.presetsLibraryFolder.getChildFile ("User/keep.syx"), "Before");
    p.loadPreset (file, false);
    ed.panelLibrarian->setCurrentPresetFile (file);
    // With the synchronous notification the label's listeners run inside this call, so file and
    // preset can be checked straight away.
    ed.presetSelector_k->label->setText ("After", juce::sendNotificationSync);
    EXPECT_EQ (presetNameIn (file), "After");
    EXPECT_EQ (p.presetReader->getPresetName(), "After");

    // A hardware slot: marked modified once its file holds the name; a missing slot file marks nothing.
    auto& bank = useMirrorFolder (p, ed);
    // With the selector folder set to the mirror folder the selector stands for the hardware bank,
    // and a rename then concerns the active row.
    rig.prefs().setValue ("PresetSelectorFolder", bank.bankFolder.getFullPathName());
    const auto slotFile = writePreset (bank.bankFolder.getChildFile (bank::slotFileName (3)), "Slot");
    p.loadPreset (slotFile, false);
    ed.panelLibrarian->setCurrentPresetFile (slotFile);
    bank.activeRow = 3;
    ed.presetSelector_k->label->setText ("Renamed", juce::sendNotificationSync);
    EXPECT_EQ (presetNameIn (slotFile), "Renamed");
    EXPECT_TRUE (bank.rowModified[3]);

    bank.activeRow = 4; // no file for slot 4
    ed.presetSelector_k->label->setText ("Nowhere", juce::sendNotificationSync);
    EXPECT_FALSE (bank.rowModified[4]);
    // One message for all three renames: the first two were written without complaint and only the
    // one without a file is reported.
    EXPECT_EQ (dialogs.messages.size(), 1);
}

TEST (EditorCommands, PageButtonsShowTheirPagesAndPrepareOnce)
{
    EditorRig rig;
    auto& ed = openQuietEditor (rig);

    // The shown list is complete: a page that is not in it has to be hidden. The panel text is
    // what the preference must hold after the click.
    struct Case
    {
        juce::ImageButton* button;
        std::vector<juce::Component*> shown;
        const char* panel;
    };

    const Case cases[] = {
        { ed.showSequencer_k.get(), { ed.panelEditor.get(), ed.panelSequencer.get() }, "Sequencer" },
        { ed.showSetup_k.get(), { ed.panelEditor.get(), ed.panelSetup.get() }, "Setup" },
        { ed.showMapping_k.get(), { ed.panelEditor.get(), ed.panelMapping.get() }, "Mapping" },
        { ed.showLibrarian_k.get(), { ed.panelEditor.get(), ed.panelExtended.get(), ed.panelLibrarian.get() }, "Librarian" },
        { ed.showEditor_k.get(), { ed.panelEditor.get(), ed.panelExtended.get() }, "Editor" },
    };

    // The second round goes through pages that have already been prepared, so showing them again
    // has to give the same result as the first time.
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.panel);
            // Reset before each click, so a name left over from an earlier one cannot pass for the
            // one this click should write.
            rig.prefs().setValue ("currentPanel", "none");
            c.button->triggerClick();
            drainMessages();
            EXPECT_TRUE (c.button->getToggleState());
            EXPECT_EQ (rig.prefs().getValue ("currentPanel"), c.panel);

            // All six pages are looked at after each click, so one left visible by the previous
            // page is found as well.
            for (juce::Component* page : { (juce::Component*) ed.panelEditor.get(), (juce::Component*) ed.panelExtended.get(),
                                           (juce::Component*) ed.panelSequencer.get(), (juce::Component*) ed.panelSetup.get(),
                                           (juce::Component*) ed.panelMapping.get(), (juce::Component*) ed.panelLibrarian.get() })
                EXPECT_EQ (page->isVisible(), std::find (c.shown.begin(), c.shown.end(), page) != c.shown.end()) << page->getName();
        }

    EXPECT_TRUE (ed.panelSequencer->firstShowingDone);
    EXPECT_TRUE (ed.panelSetup->styleApplied);
    EXPECT_TRUE (ed.panelMapping->styleApplied);
}

//==============================================================================
TEST (EditorSelectors, RefillListsOnlyWholePresetFilesInNaturalOrder)
{
    EditorRig rig;
    auto& p = rig.processor();
    auto& ed = openQuietEditor (rig);
    writeCategories (p);

    const auto folder = p.presetsLibraryFolder.getChildFile ("User");
    writePreset (folder.getChildFile ("a10.syx"), "Ten", 2);
    writePreset (folder.getChildFile ("A1.syx"), "One", 1);
    // An empty preset name in a whole file: it must still be listed, under a replacement text.
    writePreset (folder.getChildFile ("a2.syx"), "", 1);
    writePreset (folder.getChildFile (".syx"), "Hidden Name");
    folder.getChildFile ("x.syx").createDirectory();
    {
        // A whole preset with one byte too many. Its content is readable, so it is the size that
        // has to keep it out of the list.
        juce::MemoryBlock longer (BinaryData::Init_Preset_syx, (size_t) BinaryData::Init_Preset_syxSize);
        longer.append ("\xF7", 1);
        folder.getChildFile ("long.syx").replaceWithData (longer.getData(), longer.getSize());
    }
    rig.prefs().setValue ("PresetSelectorFolder", folder.getFullPathName());
    // With no loaded file there is no category to follow, so the refill has to show all presets.
    ed.panelLibrarian->setCurrentPresetFile (juce::File());

    ed.updateCategoryAndPresetSelectorsV1();

    // Three of the six entries remain: the file with no name before its extension, the folder and
    // the file that is too long are left out.
    ASSERT_EQ (p.selectorPresets.size(), 3);
    EXPECT_EQ (p.selectorPresets[0]->getFile().getFileName(), "A1.syx");
    // Numbers in the names count as numbers and case is ignored. A plain text order would put a10
    // before a2.
    EXPECT_EQ (p.selectorPresets[1]->getFile().getFileName(), "a2.syx");
    EXPECT_EQ (p.selectorPresets[2]->getFile().getFileName(), "a10.syx");
    EXPECT_EQ (ed.presetSelector_k->selector->getNumItems(), 3);
    EXPECT_EQ (ed.presetSelector_k->selector->getItemText (1), "(no name)");
    EXPECT_EQ (ed.categorySelector_k->getText(), "ALL") << "no loaded file: all presets";
    // ALL and the two categories that the three listed presets use. MISC has no listed preset and
    // therefore no entry.
    EXPECT_EQ (ed.categorySelector_k->getNumItems(), 3);
    EXPECT_EQ (ed.categorySelector_k->getItemText (1), "BASS");
    EXPECT_EQ (ed.categorySelector_k->getItemId (2), 3);
    EXPECT_FALSE (ed.panelLibrarian->selectorsNeedUpdate);

    // A category chosen while a preset file is loaded filters the list and keeps the unfiltered ids.
    ed.panelLibrarian->setCurrentPresetFile (folder.getChildFile ("a2.syx"));
    // Id 2 is BASS, the category of A1.syx and a2.syx; a10.syx is in LEAD and drops out.
    ed.categorySelector_k->setSelectedId (2, juce::sendNotificationSync);
    ASSERT_EQ (ed.presetSelector_k->selector->getNumItems(), 2);
    EXPECT_EQ (ed.presetSelector_k->selector->getItemId (0), 1);
    EXPECT_EQ (ed.presetSelector_k->selector->getItemId (1), 2);

    // The arrows stop at the ends.
    ed.categorySelector_k->setSelectedItemIndex (0, juce::dontSendNotification);
    // The increment arrow moves towards the top of the list: pressed on the first entry it stays
    // at 0, and below the decrement arrow stays at the last one.
    click (*ed.categoryIncrement_k);
    drainMessages();
    EXPECT_EQ (ed.categorySelector_k->getSelectedItemIndex(), 0);
    ed.categorySelector_k->setSelectedItemIndex (2, juce::dontSendNotification);
    click (*ed.categoryDecrement_k);
    drainMessages();
    EXPECT_EQ (ed.categorySelector_k->getSelectedItemIndex(), 2);

    rig.screenshotShowing ("editor-selectors", *rig.editor());
}

TEST (EditorSelectors, HardwareBankChoiceUsesTheSlotOfTheMirrorFile)
{
    EditorRig rig;
    auto& p = rig.processor();
    auto& ed = openQuietEditor (rig);
    auto& bank = useMirrorFolder (p, ed);

    // The gaps make position and slot differ. The five files get the ids 1 to 5 but hold the slots
    // 0, 2, 3, 16 and 200, so a slot worked out from the id would be wrong: id 4 is slot 16.
    for (int slot : { 0, 2, 3, 16, 200 }) // slot 1 is missing
        writePreset (bank.bankFolder.getChildFile (bank::slotFileName (slot)), "Slot " + juce::String (slot));
    rig.prefs().setValue ("PresetSelectorFolder", bank.bankFolder.getFullPathName());

    ed.updateCategoryAndPresetSelectorsV1();
    ASSERT_EQ (p.selectorPresets.size(), 5);
    // The channel counts from 1, while the status bytes below need it from 0, hence the channel -
    // 1.
    const int channel = protocol::channelFromPreference (rig.prefs().getIntValue ("midi_channel_in", 0));

    for (auto [id, slot] : { std::pair { 1, 0 }, std::pair { 2, 2 }, std::pair { 4, 16 }, std::pair { 5, 200 } })
    {
        SCOPED_TRACE (id);
        // Set to no row, so that each choice has to set the row itself.
        bank.activeRow = -1;
        rig.settle();
        const auto before = rig.received().size();

        // Sets the choice and calls the listener directly, as the selector would after a pick,
        // without opening its menu.
        ed.presetSelector_k->currentId = id;
        ed.changeListenerCallback (ed.presetSelector_k.get());
        EXPECT_EQ (bank.activeRow, slot);
        EXPECT_FALSE (p.programChangeSettled);

        // The instrument is told to select the slot (bank select, then program change) and gets no preset.
        rig.settle();
        // Slot 200 as an example: controller 0 carries 200 / 16384 = 0, controller 32 carries 200
        // / 128 = 1, and the program is 200 % 128 = 72.
        const std::vector<std::vector<int>> expected {
            { 0xB0 + channel - 1, 0, slot / 16384 },
            { 0xB0 + channel - 1, 32, slot / 128 },
            { 0xC0 + channel - 1, slot % 128 },
        };
        // The whole list is compared, so a preset message or anything else beyond these three
        // would fail here.
        EXPECT_EQ (rig.received (before), expected) << describe (rig.received (before));
        EXPECT_EQ (rig.instrument().getCurrentSlot(), slot);
    }

    // The library mode: the chosen file is loaded and sent.
    const auto folder = p.presetsLibraryFolder.getChildFile ("User");
    writePreset (folder.getChildFile ("Pick.syx"), "Picked");
    // Moving the selector folder away from the mirror folder is what switches from slots to
    // library files.
    rig.prefs().setValue ("PresetSelectorFolder", folder.getFullPathName());
    ed.updateCategoryAndPresetSelectorsV1();
    const auto before = rig.received().size();
    ed.presetSelector_k->currentId = 1;
    ed.changeListenerCallback (ed.presetSelector_k.get());
    rig.settle();
    EXPECT_EQ (p.presetReader->getPresetName(), "Picked");
    EXPECT_EQ (rig.countReceived (presetToEditBuffer, before), 1);
    EXPECT_EQ (rig.instrument().getEditBuffer().getPresetName(), "Picked");
}

TEST (EditorSelectors, CategoryLabelOpensTheSelectorsMenuOnlyStrictlyInside)
{
    EditorRig rig;
    auto& p = rig.processor();
    auto& ed = openQuietEditor (rig);
    writeCategories (p);

    const auto folder = p.presetsLibraryFolder.getChildFile ("User");
    // One preset for each category, so that choosing one later leaves exactly one entry in the
    // preset list.
    writePreset (folder.getChildFile ("a.syx"), "Misc", 0);
    writePreset (folder.getChildFile ("b.syx"), "Bass", 1);
    writePreset (folder.getChildFile ("c.syx"), "Lead", 2);
    rig.prefs().setValue ("PresetSelectorFolder", folder.getFullPathName());
    ed.panelLibrarian->setCurrentPresetFile (folder.getChildFile ("a.syx"));
    ed.updateCategoryAndPresetSelectorsV1();
    ASSERT_GE (ed.categorySelector_k->getNumItems(), 3);
    const int numCategories = ed.categorySelector_k->getNumItems();

    // Relative to the editor, as are the points of the cases made from it.
    const auto label = ed.categorySelectorLabel_l->getBounds();

    struct Case
    {
        const char* where;
        juce::Point<int> at;
        bool opens;
    };

    // Only points strictly between the edges open the menu. For the label's design-size rectangle
    // of 663, 50, 192 x 24 that means 664, 51 does, while x 663, y 50, x 855 and y 74 do not.
    const Case cases[] = {
        { "inside", label.getCentre(), true },
        { "just inside the top left", label.getTopLeft().translated (1, 1), true },
        { "left edge", { label.getX(), label.getCentreY() }, false },
        { "top edge", { label.getCentreX(), label.getY() }, false },
        { "right edge", { label.getRight(), label.getCentreY() }, false },
        { "bottom edge", { label.getCentreX(), label.getBottom() }, false },
        { "elsewhere", { 5, 5 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        // Emptied for each case so that the size tells whether this press opened a menu, with the
        // answer 0 so that the menu is dismissed and the next case starts from the same selection.
        rig.menusShown.clear();
        rig.menuAnswer = 0;

        // The label and the selector let presses through: the editor gets them.
        auto* target = ed.getComponentAt (c.at);
        ASSERT_NE (target, nullptr);
        // The point is converted because an event's position is relative to the component that
        // receives it, which need not be the editor.
        target->mouseDown (buttonEvent (*target, target->getLocalPoint (&ed, c.at).toFloat()));
        ASSERT_EQ (rig.menusShown.size(), c.opens ? 1u : 0u);

        if (! c.opens)
            continue;

        // A copy of the selector's items, the current one ticked.
        std::vector<std::pair<int, juce::String>> items;
        int ticked = 0;
        for (juce::PopupMenu::MenuItemIterator it (rig.menusShown[0]); it.next();)
        {
            items.emplace_back (it.getItem().itemID, it.getItem().text);
            if (it.getItem().isTicked)
                ticked = it.getItem().itemID;
        }
        ASSERT_EQ (items.size(), (size_t) numCategories);
        // Ids are compared as well as texts, since the answer of the menu is an id and is used to
        // select the category.
        for (int i = 0; i < numCategories; ++i)
            EXPECT_EQ (items[(size_t) i], std::make_pair (ed.categorySelector_k->getItemId (i), ed.categorySelector_k->getItemText (i)));
        EXPECT_EQ (ticked, ed.categorySelector_k->getSelectedId());
    }

    // Dismissed: nothing changes. A choice selects that category, which filters the preset list.
    const auto shownBefore = ed.categorySelector_k->getText();
    rig.menuAnswer = 0;
    ed.mouseDown (buttonEvent (ed, label.getCentre().toFloat()));
    drainMessages();
    EXPECT_EQ (ed.categorySelector_k->getText(), shownBefore);

    // Looked up by its text, because the ids follow from which categories are in the list.
    int leadId = 0;
    for (int i = 0; i < numCategories; ++i)
        if (ed.categorySelector_k->getItemText (i) == "LEAD")
            leadId = ed.categorySelector_k->getItemId (i);
    ASSERT_GT (leadId, 0);
    rig.menuAnswer = leadId;
    ed.mouseDown (buttonEvent (ed, label.getCentre().toFloat()));
    // Waits for both the selection and the filtered list, as the list is refilled only in
    // consequence of the selection.
    ASSERT_TRUE (pumpUntil ([&] { return ed.categorySelector_k->getSelectedId() == leadId && ed.presetSelector_k->selector->getNumItems() == 1; }));
    EXPECT_EQ (ed.presetSelector_k->selector->getItemText (0), "Lead");
    // "Lead" comes from c.syx, the third file of the folder, and keeps that number although it is
    // now the only entry.
    EXPECT_EQ (ed.presetSelector_k->selector->getItemId (0), 3) << "the unfiltered id";
}

TEST (EditorSelectors, APresetLoadIsAnnouncedToTheSelectorsAndThePages)
{
    // What the category selector shows after the engine announces a loaded preset.
    struct Case
    {
        const char* name;
        const char* shownBefore;
        bool fromFile; // the preset comes from a file (which becomes the loaded file) or from memory
        const char* shownAfter;
    };

    // A shown category follows the loaded file, so BASS becomes LEAD, while ALL stays. A preset
    // from memory does not match the loaded file, so no category of the list fits and ALL is
    // shown.
    const Case cases[] = {
        { "a file, a category shown", "BASS", true, "LEAD" },
        { "a file, all shown", "ALL", true, "ALL" },
        { "from memory, unlike the loaded file", "BASS", false, "ALL" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorRig rig;
        auto& p = rig.processor();
        auto& ed = openQuietEditor (rig);
        writeCategories (p);
        // Silent, so that no edit buffer from the instrument is announced beside the load under
        // test.
        rig.instrument().setBehaviour (SimulatedInstrument::Behaviour::silent);

        const auto folder = p.presetsLibraryFolder.getChildFile ("User");
        const auto bassFile = writePreset (folder.getChildFile ("bass.syx"), "Low", 1);
        const auto leadFile = folder.getChildFile ("lead.syx");
        auto lead = makePreset ("High", 2);
        const int cutoff = p.getParameterIDFromName ("p_Filter_Cutoff");
        const auto* row = ParameterRows::get().find (cutoff);
        ASSERT_NE (row, nullptr);
        lead.preset[row->structureId] = 1234;
        // The value was put into the fields only; without this the file would be written without
        // it.
        lead.fillMemoryFromPreset();
        ASSERT_TRUE (lead.writePresetToFile (leadFile));

        p.loadPreset (bassFile, false);
        // The announcement of the first load has to be over before the state below is set up, or
        // it would overwrite it.
        drainMessages();
        ed.categorySelector_k->setText (c.shownBefore, juce::dontSendNotification);
        // The flag and the timer are put into the state that the announcement has to change, so
        // that finding them changed proves it arrived.
        ed.panelLibrarian->selectorsNeedUpdate = false;
        ed.panelLibrarian->stopTimer (PanelLibrarian::rowRepaintTimer);
        const auto before = rig.received().size();

        if (c.fromFile)
            p.loadPreset (leadFile, false);
        else
            p.loadPreset (lead, false);

        // The timer being started again is the sign that the announcement has been handled; the
        // checks after it rely on that.
        ASSERT_TRUE (pumpUntil ([&] { return ed.panelLibrarian->isTimerRunning (PanelLibrarian::rowRepaintTimer); }));
        EXPECT_EQ (ed.categorySelector_k->getText(), c.shownAfter);
        EXPECT_TRUE (ed.panelLibrarian->selectorsNeedUpdate) << "the next selector tick refills";
        // Still set would mean that the next poll refreshes the pages a second time.
        EXPECT_FALSE (p.parametersChanged) << "the pages are up to date already";

        const auto* knob = mainPanelKnob (ed, "p_Filter_Cutoff");
        ASSERT_NE (knob, nullptr);
        EXPECT_NEAR (knob->getValue(), 1234.0, 0.5) << "the main panel shows the loaded sound";

        rig.settle();
        EXPECT_TRUE (rig.received (before).empty()) << "a load without echo sends nothing" << describe (rig.received (before));

        // The next selector tick refills the selectors.
        tick (rig, PluginAudioProcessorEditor::selectorTimer);
        EXPECT_FALSE (ed.panelLibrarian->selectorsNeedUpdate);
    }
}

// An instrument on a quick link, with the editor's thread slowed down: the edit buffer it sends back in answer to
// the opening editor's request reaches the engine before the editor's start-up is over. The editor still takes that
// sound in when it is announced: the main panel shows it and the category selector says it is unlike the loaded
// file (the quiet editor never reaches the start-up's own later refresh, so only the announcement can show it).
TEST (EditorSelectors, AnEditBufferThatComesBackAtOnceIsShownByTheOpeningEditor)
{
    EditorRig rig;
    auto& p = rig.processor();
    writeCategories (p);
    rig.instrument().setEditBuffer (makePreset ("Quick", 2));
    const auto* cutoff = ParameterRows::get().find (p.getParameterIDFromName ("p_Filter_Cutoff"));
    ASSERT_NE (cutoff, nullptr);
    // Set apart from the name, so the knob has a value that can be recognised.
    rig.instrument().setEditBufferField (cutoff->structureId, 1234);

    // The answer comes from a thread of its own, as MIDI input does, and is in before the request's send returns.
    auto& layer = *rig.link.layer;
    const auto input = rig.instrument().getInputIdentifier();
    // Made once in advance and copied into the sink, so the answer does not need the instrument
    // while a send is in progress.
    const auto dump = rig.instrument().makeEditBufferDump();
    std::atomic<int> answered { 0 };
    // Has to be in place before the editor opens, since the request is sent during the opening.
    // The layer and the counter are held by reference and must outlive the sends.
    layer.setOutputSink (rig.instrument().getOutputIdentifier(), [&layer, &answered, input, dump] (const juce::MidiMessage& m)
                         {
                             const auto* d = m.getRawData();
                             // Lets through only messages longer than the request's known
                             // beginning that also start with it. The length check comes first and
                             // keeps std::equal within the message.
                             if (m.getRawDataSize() <= (int) editBufferRequest.size()
                                 || ! std::equal (editBufferRequest.begin(), editBufferRequest.end(), d))
                                 return;
                             // The answer comes in on another thread, but the join holds the
                             // sender until it has been taken in, so it is there before the send
                             // returns.
                             std::thread midiInput ([&layer, input, dump] { layer.inject (input, dump); });
                             midiInput.join();
                             ++answered; });

    auto& ed = openQuietEditor (rig);
    ASSERT_EQ (answered.load(), 1) << "the opening editor asks for the edit buffer once";
    // The engine already has the sound at this point; what remains open is whether the editor
    // shows it.
    EXPECT_EQ (p.presetReader->getPresetName(), "Quick");

    // The editor learns of the sound through the announcement, which needs the message loop, so
    // the text is waited for.
    EXPECT_TRUE (pumpUntil ([&] { return ed.categorySelector_k->getText() == "ALL"; }, 10000))
        << "the category selector shows \"" << ed.categorySelector_k->getText() << "\"";

    const auto* knob = mainPanelKnob (ed, "p_Filter_Cutoff");
    ASSERT_NE (knob, nullptr);
    EXPECT_NEAR (knob->getValue(), 1234.0, 0.5) << "the main panel shows the instrument's sound";
}
