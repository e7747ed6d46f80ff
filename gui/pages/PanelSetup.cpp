#include "PanelSetup.h"

#include "DizodaVersions.h"
#include "PanelSetupLayout.h"
#include "PluginProcessor.h"
#include "SetupPortChoice.h"
#include "SetupPortLists.h"

#include <BinaryData.h>

namespace layout = dizoda::setup_layout;

const char* const PanelSetup::setup_background_png = BinaryData::setup_background_png;
const int PanelSetup::setup_background_pngSize = BinaryData::setup_background_pngSize;
const char* const PanelSetup::pushbutton_rectangleOff_png = BinaryData::pushbutton_rectangleOff_png;
const int PanelSetup::pushbutton_rectangleOff_pngSize = BinaryData::pushbutton_rectangleOff_pngSize;
const char* const PanelSetup::arrow_upOff_10px_png = BinaryData::arrow_upOff_10px_png;
const int PanelSetup::arrow_upOff_10px_pngSize = BinaryData::arrow_upOff_10px_pngSize;
const char* const PanelSetup::arrow_upOn_10px_png = BinaryData::arrow_upOn_10px_png;
const int PanelSetup::arrow_upOn_10px_pngSize = BinaryData::arrow_upOn_10px_pngSize;
const char* const PanelSetup::arrow_downOff_10px_png = BinaryData::arrow_downOff_10px_png;
const int PanelSetup::arrow_downOff_10px_pngSize = BinaryData::arrow_downOff_10px_pngSize;
const char* const PanelSetup::arrow_downOn_10px_png = BinaryData::arrow_downOn_10px_png;
const int PanelSetup::arrow_downOn_10px_pngSize = BinaryData::arrow_downOn_10px_pngSize;

namespace
{
const juce::String editorVersion (const PluginAudioProcessor& p)
{
    return p.wrapperType == juce::AudioProcessor::wrapperType_Standalone ? dizoda::versions::standalone : dizoda::versions::editor;
}

juce::Image cached (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// The instrument's messages that only this page sends.
const char* const restoreGlobalsText = "F0 04 0C 1D F7";
const char* const noteCalibrationStartText = "F0 04 0C 12 48 74 F7";
const char* const noteCalibrationStopText = "F0 04 0C 13 F7";

constexpr int pressureStep = 128;
} // namespace

PanelSetup::PanelSetup (PluginAudioProcessor* p, PageContext pageContext)
    : processor (p), context (std::move (pageContext))
{
    auto slider = [this] (juce::Slider& s, double max)
    {
        s.setRange (0.0, max, 1.0);
        s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        s.addListener (this);
    };

    auto choice = [&] (juce::Slider& s, double max)
    {
        slider (s, max);
        s.setSliderStyle (juce::Slider::Rotary);
        s.setColour (juce::Slider::trackColourId, juce::Colour (0x00ffffff));
    };

    auto linear = [&] (juce::Slider& s, double max)
    {
        slider (s, max);
        s.setSliderStyle (juce::Slider::LinearHorizontal);
        s.setColour (juce::Slider::trackColourId, juce::Colour (0x00ffffff));
    };

    auto numeric = [&] (juce::Slider& s, double max)
    {
        slider (s, max);
        s.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    };

    auto list = [this] (juce::ComboBox& c, const juce::String& nothingSelected)
    {
        c.setEditableText (false);
        c.setJustificationType (juce::Justification::centredLeft);
        c.setTextWhenNothingSelected (nothingSelected);
        c.setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
        c.addListener (this);
    };

    const auto keyImage = cached (pushbutton_rectangleOff_png, pushbutton_rectangleOff_pngSize);

    auto key = [this, keyImage] (juce::ImageButton& b)
    {
        b.setImages (false, true, true, keyImage, 1.0f, juce::Colour(), juce::Image(), 1.0f, juce::Colour(), keyImage, 1.0f, juce::Colour(), 0.0f);
        b.addListener (this);
    };

    auto arrow = [this] (juce::ImageButton& b, bool up)
    {
        const auto off = up ? cached (arrow_upOff_10px_png, arrow_upOff_10px_pngSize) : cached (arrow_downOff_10px_png, arrow_downOff_10px_pngSize);
        const auto on = up ? cached (arrow_upOn_10px_png, arrow_upOn_10px_pngSize) : cached (arrow_downOn_10px_png, arrow_downOn_10px_pngSize);
        b.setImages (false, true, true, off, 0.8f, juce::Colour(), juce::Image(), 1.0f, juce::Colour (0x30ffff00), on, 1.0f, juce::Colour(), 0.0f);
        b.addListener (this);
    };

    auto label = [] (juce::Label& l, juce::Justification just, juce::Colour colour, const juce::String& text, const juce::String& tip)
    {
        l.setEditable (false, false, false);
        l.setJustificationType (just);
        l.setColour (juce::Label::textColourId, colour);
        l.setText (text, juce::dontSendNotification);
        l.setTooltip (tip);
    };

    // The controls, in their creation order.
    send_clock = std::make_unique<Setup_send_clockSwitch> ("send_clock");
    choice (*send_clock, 2);
    arp_midi_output_mode = std::make_unique<Setup_arp_midi_output_mode> ("arp_midi_output_mode");
    choice (*arp_midi_output_mode, 1);
    editorVersionLabel = std::make_unique<juce::Label> ("new label");
    label (*editorVersionLabel, juce::Justification::centredLeft, juce::Colour (0xff727272), "Editor " + editorVersion (*processor), "Software v" + editorVersion (*processor));
    midiOutputCombo = std::make_unique<juce::ComboBox> ("MidiOutputs");
    list (*midiOutputCombo, TRANS ("Please choose..."));
    midiInputCombo = std::make_unique<juce::ComboBox> ("Midiinputs");
    list (*midiInputCombo, TRANS ("Please choose..."));
    firmwareLabel = std::make_unique<juce::Label> ("new label");
    label (*firmwareLabel, juce::Justification::centredRight, juce::Colour (0xff757575), TRANS ("Disconnected"), "Firmware v");
    EchoMIDIFromHost = std::make_unique<juce::ComboBox> ("EchoMIDIFromHost");
    list (*EchoMIDIFromHost, TRANS ("CHOOSE"));
    EchoMIDIFromHost->addItem (TRANS ("Off"), 1);
    EchoMIDIFromHost->addItem (TRANS ("On"), 2);
    knobBehaviorCombo = std::make_unique<juce::ComboBox> ("");
    list (*knobBehaviorCombo, {});
    knobBehaviorCombo->addItem (TRANS ("Rotary"), 1);
    knobBehaviorCombo->addItem (TRANS ("Vertical"), 2);
    restoreDefaultButton = std::make_unique<juce::ImageButton> ("");
    key (*restoreDefaultButton);
    noteCalibrationButton = std::make_unique<juce::ImageButton> ("");
    key (*noteCalibrationButton);

    // The sixteen Off/On toggles, named as the layout table names them (controls 10 to 25).
    int firstToggle = layout::indexOf ("tune_pot_edit");
    for (auto* toggle : { &tune_pot_edit, &load_preset_modwheel, &menu_wrap, &midi_out_keys, &midi_out_wheels, &midi_out_panel,
                          &seq_latch_restart, &seq_delay_pgm_chg, &arp_phase_mode, &program_change_Rx, &program_change_Tx,
                          &local_ctl_panel, &local_ctl_wheels, &local_ctl_keys, &send_start_stop, &follow_spp })
    {
        *toggle = std::make_unique<juce::ImageButton> (layout::controls[firstToggle++].componentName);
        key (**toggle);
    }

    lcd_contrast = std::make_unique<juce::Slider> ("lcd_contrast");
    linear (*lcd_contrast, 100);
    led_brightness = std::make_unique<juce::Slider> ("led_brightness");
    linear (*led_brightness, 255);
    led_brightness->setSkewFactor (1.4, false);
    keyboard_priority = std::make_unique<Setup_keyboard_priority> ("keyboard_priority");
    choice (*keyboard_priority, 3);
    knob_mode = std::make_unique<Setup_knob_mode> ("knob_mode");
    choice (*knob_mode, 2);
    arp_transpose_main = std::make_unique<Setup_arp_transpose_main> ("arp_transpose_main");
    choice (*arp_transpose_main, 1);
    MidiPathDINMerge = std::make_unique<Setup_UsbDinSwitch> ("MidiPathDINMerge");
    choice (*MidiPathDINMerge, 3);
    MidiPathUSBMerge = std::make_unique<Setup_UsbDinSwitch> ("MidiPathUSBMerge");
    choice (*MidiPathUSBMerge, 3);
    MidiPathOut = std::make_unique<Setup_UsbDinSwitch> ("MidiPathOut");
    choice (*MidiPathOut, 3);
    MidiPathIn = std::make_unique<Setup_UsbDinSwitch> ("MidiPathIn");
    choice (*MidiPathIn, 3);
    midi_out_cc14b = std::make_unique<Setup_OutFiltersSwitch> ("midi_out_cc14b");
    choice (*midi_out_cc14b, 1);
    midi_out_nrpn = std::make_unique<Setup_OutFiltersSwitch> ("midi_out_nrpn");
    choice (*midi_out_nrpn, 1);
    step_display_chase = std::make_unique<juce::ImageButton> ("step_display_chase");
    key (*step_display_chase);

    poly_voice_number = std::make_unique<juce::ComboBox> ("poly_voice_number");
    list (*poly_voice_number, "0");
    poly_voice_number->addItem (TRANS ("OFF"), 1);
    for (int i = 1; i <= 16; ++i)
        poly_voice_number->addItem (juce::String (i), i + 1);

    poly_voice_max = std::make_unique<juce::ComboBox> ("poly_voice_max");
    list (*poly_voice_max, "0");
    for (int i = 1; i <= 16; ++i)
        poly_voice_max->addItem (juce::String (i), i);

    midi_channel_in = std::make_unique<juce::ComboBox> ("midi_channel_in");
    list (*midi_channel_in, "0");
    for (int i = 1; i <= 16; ++i)
        midi_channel_in->addItem (juce::String (i), i);
    midi_channel_in->addItem (TRANS ("ALL"), 17);

    midi_channel_out = std::make_unique<juce::ComboBox> ("midi_channel_out");
    list (*midi_channel_out, "0");
    for (int i = 1; i <= 16; ++i)
        midi_channel_out->addItem (juce::String (i), i);

    // The instrument's tuning scales 0 to 30, as its settings table gives them.
    tuning_scale = std::make_unique<juce::ComboBox> ("tuning_scale");
    list (*tuning_scale, "0");
    for (int i = 0; i <= 30; ++i)
        tuning_scale->addItem ((i < 10 ? " " : "") + juce::String (i), i + 1);
    tuning_scale->addSeparator();

    pressure_min = std::make_unique<Dizoda_NumSlider> ("pressure_min");
    numeric (*pressure_min, 16383);
    pressure_max = std::make_unique<Dizoda_NumSlider> ("pressure_max");
    numeric (*pressure_max, 16383);
    pressure_slew = std::make_unique<Dizoda_NumSlider> ("pressure_slew");
    numeric (*pressure_slew, 16383);
    pitch_variance_int = std::make_unique<SetupVarianceSlider> ("pitch_variance_int");
    numeric (*pitch_variance_int, 400);
    kbControllerCombo = std::make_unique<juce::ComboBox> ("MidiOutputs");
    list (*kbControllerCombo, TRANS ("Please choose..."));

    pressureMinUpButton = std::make_unique<juce::ImageButton> ("");
    arrow (*pressureMinUpButton, true);
    pressureMinDownButton = std::make_unique<juce::ImageButton> ("");
    arrow (*pressureMinDownButton, false);
    pressureMaxUpButton = std::make_unique<juce::ImageButton> ("");
    arrow (*pressureMaxUpButton, true);
    pressureMaxDownButton = std::make_unique<juce::ImageButton> ("");
    arrow (*pressureMaxDownButton, false);
    pressureSlewUpButton = std::make_unique<juce::ImageButton> ("");
    arrow (*pressureSlewUpButton, true);
    pressureSlewDownButton = std::make_unique<juce::ImageButton> ("");
    arrow (*pressureSlewDownButton, false);

    for (auto* c : getControlsInOrder())
        addAndMakeVisible (c);

    backgroundImage = cached (setup_background_png, setup_background_pngSize);
    setSize (layout::designWidth, layout::designHeight);

    lcd_contrast->setLookAndFeel (&sliderThumbLook);
    led_brightness->setLookAndFeel (&sliderThumbLook);
    sliderDragging = false;

    preferences = processor->getPropertiesFile();
    settingsTable = binding.getTable();

    preferences->setValue ("HardwareIsConnected", false);
    preferences->saveIfNeeded();

    for (auto* child : getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child))
            b->setClickingTogglesState (true);

    for (auto* a : { pressureMinUpButton.get(), pressureMinDownButton.get(), pressureMaxUpButton.get(),
                     pressureMaxDownButton.get(), pressureSlewUpButton.get(), pressureSlewDownButton.get() })
    {
        a->setClickingTogglesState (false);
        a->setTriggeredOnMouseDown (true);
        a->setRepeatSpeed (700, 150, 50);
    }
    restoreDefaultButton->setClickingTogglesState (false);

    fillMidiPortCombos();

    const std::pair<juce::ComboBox*, const char*> remembered[] = { { midiInputCombo.get(), "DefaultMidiInput" },
                                                                    { midiOutputCombo.get(), "DefaultMidiOutput" },
                                                                    { kbControllerCombo.get(), "KbControllerInput" } };
    for (const auto& [portList, prefKey] : remembered)
    {
        const auto name = preferences->getValue (prefKey);
        if (name.isNotEmpty())
            portList->setText (name, juce::dontSendNotification);
    }

    EchoMIDIFromHost->setSelectedItemIndex (preferences->getBoolValue ("EchoMIDIFromHost", false) ? 1 : 0, juce::dontSendNotification);

    const auto knobBehavior = preferences->getValue ("KnobBehavior");
    if (knobBehavior.isNotEmpty())
        knobBehaviorCombo->setText (knobBehavior, juce::sendNotificationAsync);

    styleApplied = false;
    startTimer (globalsRequestTimer, 2500);
}

PanelSetup::~PanelSetup()
{
    stopTimer (graceTimer);
    stopTimer (globalsRequestTimer);
    stopTimer (restoreFollowUpTimer);

    lcd_contrast->setLookAndFeel (nullptr);
    led_brightness->setLookAndFeel (nullptr);
    for (auto* portList : { midiInputCombo.get(), midiOutputCombo.get(), kbControllerCombo.get() })
        portList->setLookAndFeel (nullptr);

    // The controls go one by one in their declaration order.
    send_clock.reset();
    arp_midi_output_mode.reset();
    editorVersionLabel.reset();
    midiOutputCombo.reset();
    midiInputCombo.reset();
    firmwareLabel.reset();
    EchoMIDIFromHost.reset();
    knobBehaviorCombo.reset();
    restoreDefaultButton.reset();
    noteCalibrationButton.reset();
    for (auto* toggle : { &tune_pot_edit, &load_preset_modwheel, &menu_wrap, &midi_out_keys, &midi_out_wheels, &midi_out_panel,
                          &seq_latch_restart, &seq_delay_pgm_chg, &arp_phase_mode, &program_change_Rx, &program_change_Tx,
                          &local_ctl_panel, &local_ctl_wheels, &local_ctl_keys, &send_start_stop, &follow_spp })
        toggle->reset();
    lcd_contrast.reset();
    led_brightness.reset();
    keyboard_priority.reset();
    knob_mode.reset();
    arp_transpose_main.reset();
    MidiPathDINMerge.reset();
    MidiPathUSBMerge.reset();
    MidiPathOut.reset();
    MidiPathIn.reset();
    midi_out_cc14b.reset();
    midi_out_nrpn.reset();
    step_display_chase.reset();
    poly_voice_number.reset();
    poly_voice_max.reset();
    midi_channel_in.reset();
    midi_channel_out.reset();
    tuning_scale.reset();
    pressure_min.reset();
    pressure_max.reset();
    pressure_slew.reset();
    pitch_variance_int.reset();
    kbControllerCombo.reset();
    pressureMinUpButton.reset();
    pressureMinDownButton.reset();
    pressureMaxUpButton.reset();
    pressureMaxDownButton.reset();
    pressureSlewUpButton.reset();
    pressureSlewDownButton.reset();
}

std::array<juce::Component*, 54> PanelSetup::getControlsInOrder() const
{
    return { send_clock.get(), arp_midi_output_mode.get(), editorVersionLabel.get(), midiOutputCombo.get(),
             midiInputCombo.get(), firmwareLabel.get(), EchoMIDIFromHost.get(), knobBehaviorCombo.get(),
             restoreDefaultButton.get(), noteCalibrationButton.get(), tune_pot_edit.get(), load_preset_modwheel.get(),
             menu_wrap.get(), midi_out_keys.get(), midi_out_wheels.get(), midi_out_panel.get(), seq_latch_restart.get(),
             seq_delay_pgm_chg.get(), arp_phase_mode.get(), program_change_Rx.get(), program_change_Tx.get(),
             local_ctl_panel.get(), local_ctl_wheels.get(), local_ctl_keys.get(), send_start_stop.get(), follow_spp.get(),
             lcd_contrast.get(), led_brightness.get(), keyboard_priority.get(), knob_mode.get(), arp_transpose_main.get(),
             MidiPathDINMerge.get(), MidiPathUSBMerge.get(), MidiPathOut.get(), MidiPathIn.get(), midi_out_cc14b.get(),
             midi_out_nrpn.get(), step_display_chase.get(), poly_voice_number.get(), poly_voice_max.get(),
             midi_channel_in.get(), midi_channel_out.get(), tuning_scale.get(), pressure_min.get(), pressure_max.get(),
             pressure_slew.get(), pitch_variance_int.get(), kbControllerCombo.get(), pressureMinUpButton.get(),
             pressureMinDownButton.get(), pressureMaxUpButton.get(), pressureMaxDownButton.get(),
             pressureSlewUpButton.get(), pressureSlewDownButton.get() };
}

//==============================================================================
void PanelSetup::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.drawImage (backgroundImage, 0, 0, getWidth(), getHeight(), 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight(), false);
}

void PanelSetup::resized()
{
    const auto controls = getControlsInOrder();

    for (int i = 0; i < layout::numControls; ++i)
        if (controls[(size_t) i] != nullptr)
            controls[(size_t) i]->setBounds (layout::boundsAt (layout::controls[i], getWidth(), getHeight()));

    for (auto* l : { firmwareLabel.get(), editorVersionLabel.get() })
        if (l != nullptr)
            l->setFont (juce::Font ((float) l->getHeight(), juce::Font::plain));
}

//==============================================================================
// Global settings: every edit of a bound control goes to the instrument at once; a refresh from the mirror waits
// while a slider is held and for the grace period after a slider edit.
void PanelSetup::sliderDragStarted (juce::Slider*) { sliderDragging = true; }

void PanelSetup::sliderDragEnded (juce::Slider*) { sliderDragging = false; }

void PanelSetup::sliderValueChanged (juce::Slider* slider)
{
    if (slider != nullptr && binding.send (*processor, *slider))
        startTimer (graceTimer, dizoda::SettingsBinding::gracePeriodMs);
}

void PanelSetup::timerCallback (int timerId)
{
    stopTimer (timerId);

    // A timer's first call can come a little early; the instrument gets its full pause after a restore.
    if (timerId == restoreFollowUpTimer)
    {
        const auto waited = juce::Time::getMillisecondCounterHiRes() - restoreSentAt;
        if (waited < restoreFollowUpMs)
        {
            startTimer (restoreFollowUpTimer, juce::jmax (1, (int) std::ceil (restoreFollowUpMs - waited)));
            return;
        }
    }

    if (timerId == globalsRequestTimer || timerId == restoreFollowUpTimer)
        processor->requestGlobal();
}

void PanelSetup::recallSettingsFromPrefs()
{
    if (sliderDragging || isTimerRunning (graceTimer))
        return;

    const auto version = preferences->getValue ("FirmwareVersion");
    firmwareLabel->setText ("Firmware " + version, juce::dontSendNotification);
    firmwareLabel->setTooltip ("Firmware v" + version);

    if (version.startsWith ("disconnected"))
    {
        firmwareLabel->setTooltip ("Hardware disconnected");
        firmwareLabel->setText (TRANS ("Disconnected"), juce::dontSendNotification);
    }
    else if (version.startsWith ("Invalid sysex: "))
    {
        firmwareLabel->setTooltip (version);
        return;
    }

    for (auto* child : getChildren())
        binding.recall (*child, *preferences);

    applyPortLooks();
}

//==============================================================================
// Ports.
bool PanelSetup::comboContainText (juce::ComboBox* list, const juce::String& text) const
{
    return list != nullptr && dizoda::setup_ports::comboContainText (*list, text);
}

void PanelSetup::fillMidiPortCombos()
{
    dizoda::setup_ports::fill (*midiInputCombo, *midiOutputCombo, *kbControllerCombo, processor->midiInputNames, processor->midiOutputNames);
    applyPortLooks();
}

void PanelSetup::setPortLook (juce::ComboBox& portList, bool known)
{
    portList.setLookAndFeel (known ? static_cast<juce::LookAndFeel*> (&portComboLook) : &portComboLookRed);
}

void PanelSetup::applyPortLooks()
{
    const bool inputKnown = dizoda::setup_ports::showsKnownPort (*midiInputCombo);
    setPortLook (*midiInputCombo, inputKnown && midiInputCombo->getText() != failedInput);

    if (! inputKnown)
    {
        firmwareLabel->setText (TRANS ("Disconnected"), juce::dontSendNotification);
        showHardwareDisconnected();
    }

    setPortLook (*midiOutputCombo, dizoda::setup_ports::showsKnownPort (*midiOutputCombo) && midiOutputCombo->getText() != failedOutput);
    setPortLook (*kbControllerCombo, dizoda::setup_ports::showsKnownPort (*kbControllerCombo) && kbControllerCombo->getText() != failedKbController);
}

void PanelSetup::choosePort (juce::ComboBox& portList)
{
    namespace ports = dizoda::setup_ports;

    const auto name = portList.getText();
    const auto list = &portList == midiInputCombo.get()    ? ports::PortList::midiInput
                      : &portList == midiOutputCombo.get() ? ports::PortList::midiOutput
                                                           : ports::PortList::kbController;
    const bool isNone = &portList == kbControllerCombo.get() && portList.getSelectedId() == ports::noneItemId;
    const auto choice = ports::choosePort (list, name, midiInputCombo->getText(), kbControllerCombo->getText(), isNone,
                                           processor->pluginInstanceIsActive);
    const bool failureShows = choice.failureShows;
    juce::Component::SafePointer<PanelSetup> page (this);

    // The engine says what the open came to, at once or when the port handler answers: the page never waits.
    auto whenAnswered = [page, &portList, name, failureShows] (bool opened)
    {
        if (page != nullptr)
            page->portAnswered (portList, name, opened, failureShows);
    };

    if (choice.releasesKbController)
    {
        processor->closeKbControllerInput();
        resetKbControllerAfterClash (choice.warning);
    }

    if (choice.opensInput)
        processor->openMidiIn (name, true, choice.inputNumber, whenAnswered);
    else if (choice.opensOutput)
        processor->openMidiOut (name, true, whenAnswered);
}

void PanelSetup::portAnswered (juce::ComboBox& portList, const juce::String& name, bool opened, bool failureShows)
{
    const bool isKbController = &portList == kbControllerCombo.get();
    auto& failed = &portList == midiInputCombo.get() ? failedInput : &portList == midiOutputCombo.get() ? failedOutput : failedKbController;
    failed = (opened || ! failureShows) ? juce::String() : name;

    // Answers come in the order the ports were chosen; one for a port the list no longer shows only records
    // its outcome, and nothing is asked through a port that was not chosen last or did not open.
    const auto shown = portList.getText();

    if (opened && ! isKbController && shown == name)
        processor->requestPanelSound();

    setPortLook (portList, comboContainText (&portList, shown) && shown != failed);
}

void PanelSetup::resetKbControllerAfterClash (const juce::String& message)
{
    juce::Component::SafePointer<PanelSetup> page (this);

    dialogs().showMessage (TRANS ("Warning"), message, [page]
    {
        if (page != nullptr)
            page->kbControllerCombo->setSelectedId (dizoda::setup_ports::noneItemId, juce::sendNotificationAsync);
    });
}

//==============================================================================
void PanelSetup::writePreference (const juce::String& key, const juce::var& value)
{
    preferences->setValue (key, value);
    preferences->saveIfNeeded();
}

void PanelSetup::comboBoxChanged (juce::ComboBox* changed)
{
    if (changed == nullptr)
        return;

    binding.send (*processor, *changed);

    if (changed == midiInputCombo.get() || changed == midiOutputCombo.get() || changed == kbControllerCombo.get())
        choosePort (*changed);
    else if (changed == EchoMIDIFromHost.get())
        writePreference ("EchoMIDIFromHost", EchoMIDIFromHost->getSelectedItemIndex());
    else if (changed == knobBehaviorCombo.get())
        writePreference ("KnobBehavior", knobBehaviorCombo->getText());
    else if (changed == midi_channel_in.get() || changed == midi_channel_out.get())
    {
        // The item id less one is what the instrument stores: 0..15 for channels 1 to 16, and 16 for "ALL" on the
        // receive side, which the engine reads as channel 16 (never as channel 1).
        if (changed->getSelectedId() > 0)
            writePreference (changed->getName(), changed->getSelectedId() - 1);
    }
}

//==============================================================================
void PanelSetup::stepPressure (juce::Slider& slider, int step)
{
    slider.setValue (juce::jlimit (slider.getMinimum(), slider.getMaximum(), slider.getValue() + step), juce::sendNotificationAsync);
}

void PanelSetup::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    if (button == restoreDefaultButton.get())
    {
        juce::Component::SafePointer<PanelSetup> page (this);
        dialogs().askOkCancel (TRANS ("Warning"), TRANS ("This will restore all global settings to factory default values.") + "\n\n" + TRANS ("Are you sure ?"), [page] (bool confirmed)
        {
            if (page == nullptr || ! confirmed)
                return;

            page->processor->createAndSendSysex (restoreGlobalsText);
            page->restoreSentAt = juce::Time::getMillisecondCounterHiRes();
            page->startTimer (restoreFollowUpTimer, restoreFollowUpMs);
        });
        return;
    }

    if (button == noteCalibrationButton.get())
    {
        processor->createAndSendSysex (button->getToggleState() ? noteCalibrationStartText : noteCalibrationStopText);
        return;
    }

    if (button == pressureMinUpButton.get()) stepPressure (*pressure_min, pressureStep);
    else if (button == pressureMinDownButton.get()) stepPressure (*pressure_min, -pressureStep);
    else if (button == pressureMaxUpButton.get()) stepPressure (*pressure_max, pressureStep);
    else if (button == pressureMaxDownButton.get()) stepPressure (*pressure_max, -pressureStep);
    else if (button == pressureSlewUpButton.get()) stepPressure (*pressure_slew, pressureStep);
    else if (button == pressureSlewDownButton.get()) stepPressure (*pressure_slew, -pressureStep);

    binding.send (*processor, *button);
}

//==============================================================================
void PanelSetup::showHardwareDisconnected()
{
    // The librarian's bank table says so (through the editor, which knows the librarian).
    context.events().instrumentInputDisconnected();
}

EditorDialogs& PanelSetup::dialogs() const
{
    // The editor's dialogs (tests answer them there); JUCE's own while the page has no editor.
    return context.dialogs();
}
