// The setup page on a real editor and processor with the simulated instrument: its controls, what an edit sends,
// the refresh from the instrument's settings and its guards, the port lists, the editor options and the actions.
#include "EditorFixture.h"
#include "HardwareBank.h"
#include "PanelSetupLayout.h"
#include "SetupPortLists.h"
#include "StandInHandler.h"

namespace layout = dizoda::setup_layout;
using namespace dizoda::test;

namespace
{
juce::String hexOf (const std::vector<int>& bytes)
{
    juce::StringArray out;
    for (auto b : bytes)
        out.add (juce::String::toHexString (b).paddedLeft ('0', 2).toUpperCase());
    return out.joinIntoString (" ");
}

// The setup page shown in an editor whose dialogs the test answers.
struct SetupPage : ::testing::Test
{
    void SetUp() override { open(); }

    void open (std::function<void (dizoda::PreferencesFile&)> beforeOpening = {})
    {
        rig.prefs().setValue ("currentPanel", "Setup");
        if (beforeOpening)
            beforeOpening (rig.prefs());

        rig.openEditor();
        // The editor's own start-up requests would otherwise mix with what a test sends.
        rig.editor()->stopTimer (PluginAudioProcessorEditor::startupTimer);
        page = rig.editor()->panelSetup.get();
        ASSERT_NE (page, nullptr);
        ASSERT_TRUE (page->isVisible());

        rig.editor()->dialogs.showMessage = [this] (const juce::String& title, const juce::String& text, std::function<void()> closed)
        {
            alerts.add (title + ": " + text);
            closed();
        };
        rig.editor()->dialogs.askOkCancel = [this] (const juce::String& title, const juce::String& text, std::function<void (bool)> answered)
        {
            alerts.add (title + ": " + text);
            answered (answerOk);
        };

        rig.processor().portAlert = [this] (const juce::String& text) { alerts.add ("Error: " + text); };

        // Showing the page asked the instrument for its settings; once its answer is in, the page shows it. The
        // recall is made here rather than left to the editor's timer, so no test meets it half-way.
        ASSERT_TRUE (pumpUntil ([this] { return rig.countReceived (globalsRequest) > 0; }));
        ASSERT_TRUE (pumpUntil ([this] { return rig.prefs().getBoolValue ("HardwareIsConnected", false); }));
        rig.settle();
        drainMessages();

        // The editor's start-up requests and the page's own globals request are not what these tests look at.
        rig.editor()->stopTimer (PluginAudioProcessorEditor::startupTimer);
        rig.editor()->stopTimer (PluginAudioProcessorEditor::recallTimer);
        page->stopTimer (PanelSetup::globalsRequestTimer);
        // A request that one of them sent while the messages above were handled is answered now, not in the
        // middle of a test (its settings dump would overwrite the preferences a test has just set), and the
        // refresh the answer asks for is stopped too.
        rig.settle();
        drainMessages();
        rig.editor()->stopTimer (PluginAudioProcessorEditor::recallTimer);
        page->recallSettingsFromPrefs();
        page->stopTimer (PanelSetup::globalsRequestTimer);
    }

    // What the instrument received from `from` on, as hex texts, only messages that begin with `prefix`.
    juce::StringArray sentSince (size_t from, const juce::String& prefix = "F0 04 0C 23")
    {
        rig.settle();
        juce::StringArray texts;
        for (const auto& m : rig.received (from))
            if (hexOf (m).startsWith (prefix))
                texts.add (hexOf (m));
        return texts;
    }

    size_t mark() { rig.settle(); return rig.received().size(); }

    void endGracePeriod() { page->timerCallback (PanelSetup::graceTimer); }

    EditorRig rig;
    PanelSetup* page = nullptr;
    juce::StringArray alerts;
    bool answerOk = true;
};
} // namespace

TEST_F (SetupPage, BuildsItsControlsInOrderAtTheirPlaces)
{
    const auto controls = page->getControlsInOrder();
    ASSERT_EQ (page->getNumChildComponents(), layout::numControls);

    for (int i = 0; i < layout::numControls; ++i)
    {
        auto* c = controls[(size_t) i];
        ASSERT_NE (c, nullptr) << layout::controls[i].member;
        EXPECT_EQ (page->getChildComponent (i), c) << layout::controls[i].member << " out of order";
        EXPECT_EQ (c->getName(), layout::controls[i].componentName) << layout::controls[i].member;
        EXPECT_TRUE (c->isVisible() && c->isEnabled()) << layout::controls[i].member;
    }

    // At another size every control keeps its proportions, and the two labels' fonts follow their height.
    for (auto size : { juce::Point<int> (1440, 328), juce::Point<int> (720, 164), juce::Point<int> (2000, 455) })
    {
        page->setSize (size.x, size.y);
        for (int i = 0; i < layout::numControls; ++i)
            EXPECT_EQ (controls[(size_t) i]->getBounds(), layout::boundsAt (layout::controls[i], size.x, size.y)) << layout::controls[i].member;
        EXPECT_EQ (page->firmwareLabel->getFont().getHeight(), (float) page->firmwareLabel->getHeight());
        EXPECT_EQ (page->editorVersionLabel->getFont().getHeight(), (float) page->editorVersionLabel->getHeight());
    }

    EXPECT_EQ (page->editorVersionLabel->getText(), "Editor 1.1.0");
    EXPECT_EQ (page->editorVersionLabel->getTooltip(), "Software v1.1.0");

    // A new page starts from a disconnected instrument.
    rig.prefs().setValue ("HardwareIsConnected", true);
    PanelSetup fresh (&rig.processor());
    EXPECT_FALSE (rig.prefs().getBoolValue ("HardwareIsConnected", true));

    // Toggles toggle; the restore button and the arrows do not, and the arrows repeat while held.
    EXPECT_TRUE (page->noteCalibrationButton->getClickingTogglesState());
    EXPECT_TRUE (page->menu_wrap->getClickingTogglesState());
    EXPECT_FALSE (page->restoreDefaultButton->getClickingTogglesState());
    EXPECT_FALSE (page->pressureMaxUpButton->getClickingTogglesState());
    EXPECT_TRUE (page->pressureMaxUpButton->getTriggeredOnMouseDown());

    // The instrument's own tuning scales and contrast range.
    EXPECT_EQ (page->tuning_scale->getNumItems(), 31);
    EXPECT_EQ (page->tuning_scale->getItemText (30), "30");
    EXPECT_EQ (page->lcd_contrast->getMaximum(), 100.0);
}

// The page makes each control from its row of the layout table: the row's kind must be what the musician gets.
TEST_F (SetupPage, EveryControlIsMadeAsItsKindInTheLayoutTableSays)
{
    const auto controls = page->getControlsInOrder();

    for (int i = 0; i < layout::numControls; ++i)
    {
        const auto& row = layout::controls[i];
        auto* c = controls[(size_t) i];
        auto* slider = dynamic_cast<juce::Slider*> (c);
        auto* button = dynamic_cast<juce::ImageButton*> (c);
        SCOPED_TRACE (row.member);

        switch (row.kind)
        {
            case layout::Kind::choiceWidget:
                ASSERT_NE (dynamic_cast<ChoiceWidget*> (c), nullptr);
                EXPECT_EQ (slider->getMinimum(), 0.0);
                EXPECT_EQ (slider->getInterval(), 1.0);
                EXPECT_GE (slider->getMaximum(), 1.0);
                break;
            case layout::Kind::linearSlider:
            case layout::Kind::numericSlider:
            case layout::Kind::varianceSlider:
                ASSERT_NE (slider, nullptr);
                EXPECT_EQ (slider->getSliderStyle(),
                           row.kind == layout::Kind::linearSlider ? juce::Slider::LinearHorizontal : juce::Slider::RotaryVerticalDrag);
                EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::NoTextBox);
                EXPECT_EQ (dynamic_cast<SetupVarianceSlider*> (c) != nullptr, row.kind == layout::Kind::varianceSlider);
                break;
            case layout::Kind::list:
                ASSERT_NE (dynamic_cast<juce::ComboBox*> (c), nullptr);
                EXPECT_FALSE (dynamic_cast<juce::ComboBox*> (c)->isTextEditable());
                break;
            case layout::Kind::toggle:
            case layout::Kind::actionButton: // of these, the note calibration toggles and the restore does not
            case layout::Kind::arrowUp:
            case layout::Kind::arrowDown:
            {
                ASSERT_NE (button, nullptr);
                const bool isArrow = row.kind == layout::Kind::arrowUp || row.kind == layout::Kind::arrowDown;
                EXPECT_EQ (button->getTriggeredOnMouseDown(), isArrow);
                if (row.kind != layout::Kind::actionButton)
                    EXPECT_EQ (button->getClickingTogglesState(), row.kind == layout::Kind::toggle);
                break;
            }
            case layout::Kind::label:
                ASSERT_NE (dynamic_cast<juce::Label*> (c), nullptr);
                EXPECT_FALSE (dynamic_cast<juce::Label*> (c)->isEditable());
                break;
        }
    }

    // Each arrow shows the image of its own direction.
    EXPECT_FALSE (page->pressureMinUpButton->getNormalImage().isNull());
    EXPECT_NE (page->pressureMinUpButton->getNormalImage(), page->pressureMinDownButton->getNormalImage());
    EXPECT_EQ (page->pressureMinUpButton->getNormalImage(), page->pressureSlewUpButton->getNormalImage());
}

TEST_F (SetupPage, EditsReachTheInstrumentAsExactBytes)
{
    struct Case
    {
        const char* what;
        std::function<void (PanelSetup&)> edit;
        const char* bytes;
    };

    const Case cases[] = {
        { "pressure_min 200", [] (PanelSetup& p) { p.pressure_min->setValue (200, juce::sendNotificationSync); }, "F0 04 0C 23 22 01 48 00 F7" },
        { "pressure_max 16383", [] (PanelSetup& p) { p.pressure_max->setValue (16383, juce::sendNotificationSync); }, "F0 04 0C 23 23 7F 7F 00 F7" },
        { "pitch_variance_int 400", [] (PanelSetup& p) { p.pitch_variance_int->setValue (400, juce::sendNotificationSync); }, "F0 04 0C 23 35 03 10 00 F7" },
        { "led_brightness 255", [] (PanelSetup& p) { p.led_brightness->setValue (255, juce::sendNotificationSync); }, "F0 04 0C 23 32 01 7F 00 F7" },
        { "knob_mode 2", [] (PanelSetup& p) { p.knob_mode->setValue (2, juce::sendNotificationSync); }, "F0 04 0C 23 00 00 02 00 F7" },
        { "local_ctl_keys on", [] (PanelSetup& p) { p.local_ctl_keys->setToggleState (true, juce::sendNotificationSync); }, "F0 04 0C 23 1F 00 01 00 F7" },
        { "local_ctl_keys off", [] (PanelSetup& p) { p.local_ctl_keys->setToggleState (false, juce::sendNotificationSync); }, "F0 04 0C 23 1F 00 00 00 F7" },
        { "midi_channel_out 16", [] (PanelSetup& p) { p.midi_channel_out->setSelectedId (16, juce::sendNotificationSync); }, "F0 04 0C 23 19 00 0F 00 F7" },
        { "midi_channel_in ALL", [] (PanelSetup& p) { p.midi_channel_in->setSelectedId (17, juce::sendNotificationSync); }, "F0 04 0C 23 18 00 10 00 F7" },
        { "tuning_scale 30", [] (PanelSetup& p) { p.tuning_scale->setSelectedId (31, juce::sendNotificationSync); }, "F0 04 0C 23 29 00 1E 00 F7" },
    };

    for (const auto& c : cases)
    {
        const auto from = mark();
        c.edit (*page);
        EXPECT_EQ (sentSince (from), juce::StringArray (c.bytes)) << c.what;
    }
}

TEST_F (SetupPage, ChannelsAreStoredAsTheInstrumentStoresThemAndAllNeverMeansChannelOne)
{
    page->midi_channel_in->setSelectedId (16, juce::sendNotificationSync); // "16"
    EXPECT_EQ (rig.prefs().getValue ("midi_channel_in"), "15");

    page->midi_channel_in->setSelectedId (17, juce::sendNotificationSync); // "ALL"
    EXPECT_EQ (rig.prefs().getValue ("midi_channel_in"), "16");

    page->midi_channel_out->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (rig.prefs().getValue ("midi_channel_out"), "2");

    // The engine's own channel messages then go out on channel 16, not 1.
    const auto from = mark();
    rig.processor().createCCMidiMessage (7, 100);
    rig.settle();
    const auto got = rig.instrument().getReceived();
    ASSERT_GT (got.size(), from);
    EXPECT_EQ (got.back().getChannel(), 16);

    // A refresh shows "ALL" again from what was stored.
    endGracePeriod();
    page->recallSettingsFromPrefs();
    EXPECT_EQ (page->midi_channel_in->getText(), "ALL");
}

TEST_F (SetupPage, EditorOptionsAreStored)
{
    page->EchoMIDIFromHost->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (rig.prefs().getValue ("EchoMIDIFromHost"), "1");
    page->EchoMIDIFromHost->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (rig.prefs().getValue ("EchoMIDIFromHost"), "0");

    page->knobBehaviorCombo->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (rig.prefs().getValue ("KnobBehavior"), "Rotary");
    page->knobBehaviorCombo->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (rig.prefs().getValue ("KnobBehavior"), "Vertical");
}

TEST_F (SetupPage, AStoredKnobBehaviourTheListDoesNotOfferIsShownAndKept)
{
    rig.closeEditor();
    open ([] (dizoda::PreferencesFile& prefs) { prefs.setValue ("KnobBehavior", "Horizontal"); });

    EXPECT_EQ (page->knobBehaviorCombo->getText(), "Horizontal");
    EXPECT_EQ (page->knobBehaviorCombo->getSelectedId(), 0);
    EXPECT_EQ (rig.prefs().getValue ("KnobBehavior"), "Horizontal");
}

TEST_F (SetupPage, NoRefreshDuringADragOrTheGracePeriodThenTheMirrorShows)
{
    auto& prefs = rig.prefs();
    prefs.setValue ("FirmwareVersion", "1.0.3");
    prefs.setValue ("pressure_max", 5000);
    prefs.setValue ("menu_wrap", juce::var (0));
    prefs.setValue ("poly_voice_max", 7);

    // A slider edit starts the grace period: a refresh changes nothing, not even the firmware label.
    page->firmwareLabel->setText ("before", juce::dontSendNotification);
    page->pressure_max->setValue (9000, juce::sendNotificationSync);
    page->menu_wrap->setToggleState (true, juce::dontSendNotification);
    page->recallSettingsFromPrefs();
    EXPECT_EQ (page->pressure_max->getValue(), 9000.0);
    EXPECT_TRUE (page->menu_wrap->getToggleState());
    EXPECT_EQ (page->firmwareLabel->getText(), "before");

    endGracePeriod();
    page->recallSettingsFromPrefs();
    EXPECT_EQ (page->pressure_max->getValue(), 5000.0);
    EXPECT_FALSE (page->menu_wrap->getToggleState());
    EXPECT_EQ (page->poly_voice_max->getText(), "8");
    EXPECT_EQ (page->firmwareLabel->getText(), "Firmware 1.0.3");

    // While a slider is held nothing changes, lists and toggles included.
    page->sliderDragStarted (page->pressure_min.get());
    prefs.setValue ("menu_wrap", 1);
    prefs.setValue ("poly_voice_max", 2);
    page->recallSettingsFromPrefs();
    EXPECT_FALSE (page->menu_wrap->getToggleState());
    EXPECT_EQ (page->poly_voice_max->getText(), "8");

    page->sliderDragEnded (page->pressure_min.get());
    page->recallSettingsFromPrefs();
    EXPECT_TRUE (page->menu_wrap->getToggleState());
    EXPECT_EQ (page->poly_voice_max->getText(), "3");

    // A toggle edit is not protected: a refresh before the instrument's echo snaps it back.
    page->menu_wrap->setToggleState (false, juce::sendNotificationSync);
    page->recallSettingsFromPrefs();
    EXPECT_TRUE (page->menu_wrap->getToggleState());
}

TEST_F (SetupPage, RecallFollowsTheMirrorAndTheFirmwareText)
{
    struct Case
    {
        const char* firmware;
        const char* label;
        const char* tooltip;
        bool controlsRefreshed;
    };

    const Case cases[] = {
        { "1.0.3", "Firmware 1.0.3", "Firmware v1.0.3", true },
        { "disconnected", "Disconnected", "Hardware disconnected", true },
        { "Invalid sysex: 12", "Firmware Invalid sysex: 12", "Invalid sysex: 12", false },
    };

    for (const auto& c : cases)
    {
        auto& prefs = rig.prefs();
        prefs.setValue ("FirmwareVersion", c.firmware);
        prefs.setValue ("pressure_slew", 99999); // out of range: the slider's limit
        prefs.removeValue ("poly_voice_max"); // absent: the first item
        prefs.removeValue ("tune_pot_edit"); // absent: the toggle keeps its state
        prefs.setValue ("tuning_scale", 40); // no such item: nothing selected

        page->pressure_slew->setValue (1, juce::dontSendNotification);
        page->poly_voice_max->setSelectedId (9, juce::dontSendNotification);
        page->tune_pot_edit->setToggleState (true, juce::dontSendNotification);
        page->tuning_scale->setSelectedId (2, juce::dontSendNotification);

        const auto from = mark();
        const auto before = prefs.getAllProperties();
        page->recallSettingsFromPrefs();

        EXPECT_EQ (page->firmwareLabel->getText(), c.label) << c.firmware;
        EXPECT_EQ (page->firmwareLabel->getTooltip(), c.tooltip) << c.firmware;
        EXPECT_EQ (page->pressure_slew->getValue(), c.controlsRefreshed ? 16383.0 : 1.0) << c.firmware;
        EXPECT_EQ (page->poly_voice_max->getText(), c.controlsRefreshed ? "1" : "9") << c.firmware;
        EXPECT_TRUE (page->tune_pot_edit->getToggleState()) << c.firmware;
        EXPECT_EQ (page->tuning_scale->getSelectedId(), c.controlsRefreshed ? 0 : 2) << c.firmware;
        EXPECT_EQ (page->tuning_scale->getText(), c.controlsRefreshed ? "" : " 1") << c.firmware;

        // A refresh sends nothing and writes no preference.
        EXPECT_TRUE (sentSince (from, "").isEmpty()) << c.firmware;
        EXPECT_EQ (prefs.getAllProperties(), before) << c.firmware;
    }
}

namespace
{
int idOf (const juce::ComboBox& list, const juce::String& text)
{
    for (int i = 0; i < list.getNumItems(); ++i)
        if (list.getItemText (i) == text)
            return list.getItemId (i);
    return 0;
}

bool looksRed (const juce::ComboBox& list) { return dynamic_cast<ComboboxQuartzMonoFontRed*> (&list.getLookAndFeel()) != nullptr; }

// Ports A and B (inputs) and C (an output) beside the instrument's own, announced as the engine's port watch does.
struct WithPorts : SetupPage
{
    void SetUp() override
    {
        SetupPage::SetUp();
        inputA = rig.link.layer->addInput ("A");
        inputB = rig.link.layer->addInput ("B");
        outputC = rig.link.layer->addOutput ("C");
        rescan();
    }

    void rescan()
    {
        rig.processor().rescanMidiPorts();
        rig.sendCommand (104);
    }

    void choose (juce::ComboBox& list, const juce::String& text)
    {
        list.setSelectedId (idOf (list, text), juce::sendNotificationSync);
        drainMessages();
    }

    juce::String inputA, inputB, outputC;
};
} // namespace

TEST_F (WithPorts, ListsHoldThePortsAndTheKeyboardListBeginsWithNone)
{
    EXPECT_GT (idOf (*page->midiInputCombo, "A"), 0);
    EXPECT_EQ (idOf (*page->midiInputCombo, "B"), idOf (*page->midiInputCombo, "A") + 1);
    EXPECT_EQ (idOf (*page->kbControllerCombo, "None"), 1);
    EXPECT_EQ (idOf (*page->kbControllerCombo, "A"), idOf (*page->midiInputCombo, "A") + 1);
    EXPECT_GT (idOf (*page->midiOutputCombo, "C"), 0);
    EXPECT_EQ (idOf (*page->midiOutputCombo, "A"), 0);
}

TEST_F (WithPorts, AnUnpluggedInputKeepsItsNameInRedAndTheHardwareShowsDisconnected)
{
    const auto from = mark();
    choose (*page->midiInputCombo, "B");
    EXPECT_EQ (rig.prefs().getValue ("DefaultMidiInput"), "B");
    EXPECT_EQ (rig.countReceived (editBufferRequest, from), 1);
    EXPECT_FALSE (looksRed (*page->midiInputCombo));

    rig.link.layer->removeInput (inputB);
    rescan();

    EXPECT_EQ (page->midiInputCombo->getText(), "B");
    EXPECT_EQ (page->midiInputCombo->getSelectedId(), 0);
    EXPECT_TRUE (looksRed (*page->midiInputCombo));
    EXPECT_EQ (page->firmwareLabel->getText(), "Disconnected");
    auto& status = *rig.editor()->panelLibrarian->hardwareBank->statusLabel;
    EXPECT_TRUE (status.isVisible());
    EXPECT_EQ (status.getText(), "HARDWARE DISCONNECTED");
}

TEST_F (WithPorts, TheMainInputTakesAPortFromTheKeyboardController)
{
    choose (*page->kbControllerCombo, "A");
    EXPECT_EQ (rig.prefs().getValue ("KbControllerInput"), "A");

    const auto from = mark();
    choose (*page->midiInputCombo, "A");
    ASSERT_TRUE (pumpUntil ([&] { return page->kbControllerCombo->getText() == "None"; }));

    EXPECT_EQ (alerts, juce::StringArray ("Warning: MIDI port was already selected as KB Controller.\nThis will replace the KB Controller input."));
    EXPECT_EQ (rig.prefs().getValue ("DefaultMidiInput"), "A");
    EXPECT_EQ (rig.prefs().getValue ("KbControllerInput"), "None");
    EXPECT_EQ (rig.countReceived (editBufferRequest, from), 1);
}

TEST_F (WithPorts, TheKeyboardControllerCannotTakeTheMainInput)
{
    choose (*page->midiInputCombo, "A");

    const auto from = mark();
    choose (*page->kbControllerCombo, "A");
    ASSERT_TRUE (pumpUntil ([&] { return page->kbControllerCombo->getText() == "None"; }));

    EXPECT_EQ (alerts, juce::StringArray ("Warning: MIDI port already selected as MIDI input."));
    EXPECT_NE (rig.prefs().getValue ("KbControllerInput"), "A");
    EXPECT_EQ (rig.prefs().getValue ("DefaultMidiInput"), "A");
    EXPECT_EQ (rig.countReceived (editBufferRequest, from), 0);
}

TEST_F (WithPorts, APortThatFailsToOpenShowsRedAndAsksNothingThroughIt)
{
    rig.link.layer->removeInput (inputB); // still listed: the engine has not rescanned
    rig.link.layer->removeOutput (outputC);
    const auto from = mark();

    choose (*page->midiInputCombo, "B");
    EXPECT_TRUE (looksRed (*page->midiInputCombo));
    choose (*page->midiOutputCombo, "C");
    EXPECT_TRUE (looksRed (*page->midiOutputCombo));
    EXPECT_EQ (rig.countReceived (editBufferRequest, from), 0);
    EXPECT_EQ (alerts, juce::StringArray ({ "Error: Could not open MIDI input 'B'", "Error: Could not open MIDI output 'C'" }));

    // The mark survives a refresh, and goes when a port that opens is chosen.
    endGracePeriod();
    page->recallSettingsFromPrefs();
    EXPECT_TRUE (looksRed (*page->midiInputCombo));
    choose (*page->midiInputCombo, "A");
    EXPECT_FALSE (looksRed (*page->midiInputCombo));
}

namespace
{
// The same page with its ports behind the port handler, played by the test: each open is answered when the test
// says so, or never.
struct ThroughTheHandler : WithPorts
{
    void SetUp() override
    {
        WithPorts::SetUp();
        ASSERT_TRUE (handler.created);
        ASSERT_TRUE (rig.processor().startPipeTransport (handler.name));
    }

    bool arrived (const juce::String& command, size_t times = 1)
    {
        return pumpUntil ([&] { return handler.receivedStartingWith (command).size() >= times; }, 10000);
    }

    // Edit-buffer requests the handler received so far, once everything sent before this call has arrived.
    size_t editBufferRequests()
    {
        rig.processor().sendMidiMessage (marker);
        ++markersSent;
        EXPECT_TRUE (arrived ("midi bf 77 55", markersSent));
        return handler.receivedStartingWith ("midi f0 04 0c 06 00").size();
    }

    StandInHandler handler;
    const juce::MidiMessage marker = juce::MidiMessage::controllerEvent (16, 119, 0x55);
    size_t markersSent = 0;
};
} // namespace

TEST_F (ThroughTheHandler, AChosenPortShowsTheHandlersAnswerOnceItComes)
{
    struct Case
    {
        juce::ComboBox* list;
        const char* port;
        const char* command;
        const char* answer;
        const char* key;
        const char* remembered; // the key's value once the answer is in
        bool red;
        size_t requests; // edit-buffer requests asked through the port
        const char* alert;
    };

    const Case cases[] = {
        { page->midiOutputCombo.get(), "C", "openMidiOut::C", "openMidiOut-OK", "DefaultMidiOutput", "C", false, 1, nullptr },
        { page->midiInputCombo.get(), "A", "openMidiIn::A::1", "openMidiIn-FAIL", "DefaultMidiInput", "Dizoda", true, 0,
          "Error: Could not open MIDI input 'A'" },
        { page->kbControllerCombo.get(), "B", "openMidiIn::B::2", "openMidiIn-OK", "KbControllerInput", "B", false, 0, nullptr },
    };

    for (const auto& c : cases)
    {
        const auto before = rig.prefs().getValue (c.key);
        const auto requestsBefore = editBufferRequests();
        const bool redBefore = looksRed (*c.list);
        alerts.clear();

        // The choice returns while the handler holds its answer: nothing is decided yet, the list looks as it did.
        choose (*c.list, c.port);
        ASSERT_TRUE (arrived (c.command)) << c.command;
        drainMessages();
        EXPECT_EQ (rig.prefs().getValue (c.key), before) << c.command;
        EXPECT_EQ (looksRed (*c.list), redBefore) << c.command;
        EXPECT_TRUE (alerts.isEmpty()) << c.command;
        EXPECT_EQ (editBufferRequests(), requestsBefore) << c.command;

        ASSERT_TRUE (handler.answer (c.answer));
        ASSERT_TRUE (pumpUntil ([&] { return looksRed (*c.list) == c.red && rig.prefs().getValue (c.key) == c.remembered && alerts.size() == (c.alert != nullptr ? 1 : 0); }))
            << c.command;
        EXPECT_EQ (c.list->getText(), c.port) << c.command;
        EXPECT_EQ (alerts, c.alert != nullptr ? juce::StringArray (c.alert) : juce::StringArray()) << c.command;
        EXPECT_EQ (editBufferRequests(), requestsBefore + c.requests) << c.command;
    }
}

TEST_F (ThroughTheHandler, TwoPortsChosenInQuickSuccessionEndWithTheLastOne)
{
    rig.link.layer->addOutput ("D");
    rescan();

    struct Case
    {
        const char* answerForC;
        const char* answerForD;
        const char* remembered;
        bool red;
        size_t requests;
        const char* alert;
    };

    const Case cases[] = {
        { "openMidiOut-OK", "openMidiOut-OK", "D", false, 1, nullptr },
        { "openMidiOut-FAIL", "openMidiOut-OK", "D", false, 1, "Error: Could not open MIDI output 'C'" },
        { "openMidiOut-OK", "openMidiOut-FAIL", "C", true, 0, "Error: Could not open MIDI output 'D'" },
    };

    size_t commandsSoFar = 0;

    for (const auto& c : cases)
    {
        rig.prefs().setValue ("DefaultMidiOutput", "Dizoda");
        const auto requestsBefore = editBufferRequests();
        alerts.clear();

        choose (*page->midiOutputCombo, "C");
        choose (*page->midiOutputCombo, "D");
        commandsSoFar += 2;
        ASSERT_TRUE (arrived ("openMidiOut::", commandsSoFar));
        const auto commands = handler.receivedStartingWith ("openMidiOut::");
        EXPECT_EQ (std::vector<juce::String> (commands.end() - 2, commands.end()), (std::vector<juce::String> { "openMidiOut::C", "openMidiOut::D" }));

        ASSERT_TRUE (handler.answer (c.answerForC));
        ASSERT_TRUE (handler.answer (c.answerForD));
        ASSERT_TRUE (pumpUntil ([&] { return rig.prefs().getValue ("DefaultMidiOutput") == c.remembered && looksRed (*page->midiOutputCombo) == c.red
                                             && alerts.size() == (c.alert != nullptr ? 1 : 0); }))
            << c.answerForC << " " << c.answerForD;
        EXPECT_EQ (page->midiOutputCombo->getText(), "D");
        EXPECT_EQ (alerts, c.alert != nullptr ? juce::StringArray (c.alert) : juce::StringArray());
        EXPECT_EQ (editBufferRequests(), requestsBefore + c.requests) << c.answerForC << " " << c.answerForD;
    }
}

TEST_F (ThroughTheHandler, APortTheHandlerNeverAnswersForShowsRedWithTheSameAlertAfterTheTimeOut)
{
    const auto requestsBefore = editBufferRequests();
    choose (*page->midiInputCombo, "A");
    ASSERT_TRUE (arrived ("openMidiIn::A::1"));

    ASSERT_TRUE (pumpUntil ([&] { return looksRed (*page->midiInputCombo); }, 15000));
    EXPECT_EQ (alerts, juce::StringArray ("Error: Could not open MIDI input 'A'"));
    EXPECT_EQ (rig.prefs().getValue ("DefaultMidiInput"), "Dizoda");
    EXPECT_EQ (editBufferRequests(), requestsBefore);
}

TEST_F (SetupPage, AnEditTheInstrumentEchoesEndsOnThePageWithNothingMoreSent)
{
    const auto from = mark();
    page->pressure_max->setValue (9000, juce::sendNotificationSync);
    EXPECT_EQ (sentSince (from), juce::StringArray ("F0 04 0C 23 23 46 28 00 F7"));

    // The instrument echoes the setting; the engine writes the mirror and asks for the page's refresh.
    rig.instrument().sendGlobalChanged (35, 9000);
    ASSERT_TRUE (pumpUntil ([&] { return rig.prefs().getIntValue ("pressure_max") == 9000; }));

    page->pressure_max->setValue (100, juce::dontSendNotification); // what a stale refresh would overwrite
    endGracePeriod();
    const auto afterEcho = mark();
    page->recallSettingsFromPrefs(); // what the editor's refresh after the echo calls
    EXPECT_EQ (page->pressure_max->getValue(), 9000.0);
    EXPECT_TRUE (sentSince (afterEcho, "").isEmpty());
}

TEST_F (SetupPage, RestoringTheFactorySettingsAsksFirstThenRequestsTheGlobals)
{
    answerOk = false;
    auto from = mark();
    page->buttonClicked (page->restoreDefaultButton.get());
    EXPECT_EQ (alerts, juce::StringArray ("Warning: This will restore all global settings to factory default values.\n\nAre you sure ?"));
    EXPECT_TRUE (sentSince (from, "").isEmpty());

    answerOk = true;
    from = mark();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    page->buttonClicked (page->restoreDefaultButton.get());
    EXPECT_EQ (sentSince (from, "F0 04 0C 1D"), juce::StringArray ("F0 04 0C 1D F7"));
    ASSERT_TRUE (pumpUntil ([&] { return rig.countReceived (globalsRequest, from) == 1; }));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 10.0);

    const auto all = sentSince (from, "");
    EXPECT_EQ (all.indexOf ("F0 04 0C 1D F7"), 0) << "the restore goes before the request";
}

TEST_F (SetupPage, PressureArrowsStepBy128AndStopAtTheEnds)
{
    page->pressure_max->setValue (16300, juce::dontSendNotification);

    auto from = mark();
    page->buttonClicked (page->pressureMaxUpButton.get());
    ASSERT_TRUE (pumpUntil ([&] { return page->pressure_max->getValue() == 16383.0; }));
    EXPECT_EQ (sentSince (from), juce::StringArray ("F0 04 0C 23 23 7F 7F 00 F7"));

    from = mark();
    page->buttonClicked (page->pressureMaxUpButton.get());
    drainMessages();
    EXPECT_EQ (page->pressure_max->getValue(), 16383.0);
    EXPECT_TRUE (sentSince (from).isEmpty());

    page->pressure_min->setValue (100, juce::dontSendNotification);
    page->buttonClicked (page->pressureMinDownButton.get());
    ASSERT_TRUE (pumpUntil ([&] { return page->pressure_min->getValue() == 0.0; }));
}

TEST_F (SetupPage, NoteCalibrationStartsAndStops)
{
    const auto from = mark();
    page->noteCalibrationButton->setToggleState (true, juce::sendNotificationSync);
    page->noteCalibrationButton->setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (sentSince (from, "F0 04 0C 1"), juce::StringArray ({ "F0 04 0C 12 48 74 F7", "F0 04 0C 13 F7" }));
}

TEST_F (SetupPage, Screenshot)
{
    auto& prefs = rig.prefs();
    prefs.setValue ("FirmwareVersion", "1.0.3");
    page->recallSettingsFromPrefs();
    const auto file = rig.screenshotShowing ("setup-page", *page, 30);
    EXPECT_TRUE (file.existsAsFile());
}

// When its instance becomes the active one, the setup page asks the instrument for its globals 20 ms later, not
// after the 2.5 s of its start. The engine's start is made at once on the message thread, so the page's own start,
// made while it was built, can never come after it; each check reads the page's timer before any message is
// handled (on a loaded machine a 20 ms timer may well have fired and stopped within one turn of the message loop).
TEST (SetupPageGlobalsRequest, StartsAt20MsWhenTheInstanceBecomesTheActiveOne)
{
    EditorRig rig;
    auto timerOf = [&rig] { return rig.editor()->panelSetup->getTimerInterval (PanelSetup::globalsRequestTimer); };

    // The instrument stays silent, so nothing it says meanwhile has a part in what the page does.
    rig.instrument().setBehaviour (SimulatedInstrument::Behaviour::silent);

    // The first editor of an instance that nobody else's number holds back takes the active number.
    const auto counters = PluginAudioProcessor::getInstanceCounters();
    ASSERT_EQ (counters.howMuchInstances, 1);
    ASSERT_EQ (counters.activeInstanceID, -1);
    rig.openEditor();
    EXPECT_EQ (timerOf(), 20);
    EXPECT_EQ (PluginAudioProcessor::getInstanceCounters().activeInstanceID, rig.processor().instanceID);

    // Nothing queued by the opening starts the page's timer again at its own 2.5 s: it fires and asks once.
    const auto asked = rig.countReceived (globalsRequest);
    ASSERT_TRUE (pumpUntil ([&] { return timerOf() != 20; }, 20000));
    EXPECT_EQ (timerOf(), 0);
    EXPECT_TRUE (pumpUntil ([&] { return rig.countReceived (globalsRequest) > asked; }, 20000));

    // Opened again, the instance already is the active one: the page keeps its own start.
    rig.openEditor();
    EXPECT_EQ (timerOf(), 2500);
    drainMessages();
    EXPECT_NE (timerOf(), 20);

    // A restored state that makes an inactive instance active again.
    juce::MemoryBlock state;
    rig.processor().getStateInformation (state);
    rig.processor().pluginInstanceIsActive = false;
    rig.processor().setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (rig.processor().pluginInstanceIsActive.load());
    EXPECT_EQ (timerOf(), 20);
}
