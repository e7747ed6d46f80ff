#include "PanelSetup.h"

#include "ControlFactories.h"
#include "DizodaVersions.h"
#include "PanelSetupLayout.h"
#include "PluginProcessor.h"
#include "SetupPortChoice.h"
#include "SetupPortLists.h"

#include <BinaryData.h>

#include <iterator>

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
namespace controls = dizoda::controls;

const juce::String editorVersion (const PluginAudioProcessor& p)
{
    return p.wrapperType == juce::AudioProcessor::wrapperType_Standalone ? dizoda::versions::standalone : dizoda::versions::editor;
}

// The instrument's messages that only this page sends.
const char* const restoreGlobalsText = "F0 04 0C 1D F7";
const char* const noteCalibrationStartText = "F0 04 0C 12 48 74 F7";
const char* const noteCalibrationStopText = "F0 04 0C 13 F7";

constexpr int pressureStep = 128;

//==============================================================================
// How each control is made: a maker per control, in the layout table's order, names the page's member, the
// control's kind and what the kind leaves open (a top value, a list's items, a label's text). The table's kind and
// the maker's agree; the page adds each control as it is made, so the table's order is the stacking and focus order.
using Make = juce::Component& (*) (PanelSetup&, const layout::Control&);

// The page's member, made with the control's component name.
template <auto member>
auto& create (PanelSetup& page, const layout::Control& c)
{
    return controls::makeMember<member> (page, c.componentName);
}

// A slider from 0 to maximum in whole steps, with no text box of its own, that the page listens to.
template <auto member, int maximum, juce::Slider::SliderStyle style>
auto& stepSlider (PanelSetup& page, const layout::Control& c)
{
    auto& slider = create<member> (page, c);
    controls::setUpStepSlider (slider, maximum, style);
    slider.addListener (&page);
    return slider;
}

// A choice widget: its lights stand for the values 0 to maximum.
template <auto member, int maximum>
juce::Component& choice (PanelSetup& page, const layout::Control& c)
{
    jassert (c.kind == layout::Kind::choiceWidget);
    auto& widget = stepSlider<member, maximum, juce::Slider::Rotary> (page, c);
    widget.setColour (juce::Slider::trackColourId, juce::Colour (0x00ffffff));
    return widget;
}

// A bar from 0 to maximum (its thumb's look comes once the page has its size). A skewed bar gives more of its
// length to its upper end.
template <auto member, int maximum, bool skewed = false>
juce::Component& bar (PanelSetup& page, const layout::Control& c)
{
    jassert (c.kind == layout::Kind::linearSlider);
    auto& slider = stepSlider<member, maximum, juce::Slider::LinearHorizontal> (page, c);
    slider.setColour (juce::Slider::trackColourId, juce::Colour (0x00ffffff));
    if (skewed)
        slider.setSkewFactor (1.4, false);
    return slider;
}

// A number field dragged up and down, 0 to maximum.
template <auto member, int maximum>
juce::Component& number (PanelSetup& page, const layout::Control& c)
{
    jassert (c.kind == layout::Kind::numericSlider || c.kind == layout::Kind::varianceSlider);
    return stepSlider<member, maximum, juce::Slider::RotaryVerticalDrag> (page, c);
}

// A list; `fill` gives its text while nothing is chosen and its items.
template <auto member, void (*fill) (juce::ComboBox&)>
juce::Component& list (PanelSetup& page, const layout::Control& c)
{
    jassert (c.kind == layout::Kind::list);
    auto& box = create<member> (page, c);
    fill (box);
    box.addListener (&page);
    return box;
}

// A push key: a toggle, or an action that fires on each click (`toggles` false).
template <auto member, bool toggles = true>
juce::Component& key (PanelSetup& page, const layout::Control& c)
{
    jassert (c.kind == layout::Kind::toggle || c.kind == layout::Kind::actionButton);
    auto& button = create<member> (page, c);
    const auto rest = controls::pushKeyImage();
    controls::setFaces (button, { { rest }, {}, { rest } });
    button.addListener (&page);
    button.setClickingTogglesState (toggles);
    return button;
}

// An arrow that steps a number while held.
template <auto member>
juce::Component& arrow (PanelSetup& page, const layout::Control& c)
{
    jassert (c.kind == layout::Kind::arrowUp || c.kind == layout::Kind::arrowDown);
    auto& button = create<member> (page, c);
    controls::setFaces (button, controls::arrowFaces (c.kind == layout::Kind::arrowUp));
    button.addListener (&page);
    controls::setUpRepeatingArrow (button);
    return button;
}

// A label the musician reads; `show` gives its text, tooltip and look.
template <auto member, void (*show) (juce::Label&, const PluginAudioProcessor&)>
juce::Component& label (PanelSetup& page, const layout::Control& c)
{
    jassert (c.kind == layout::Kind::label);
    auto& l = create<member> (page, c);
    show (l, *page.processor);
    return l;
}

//==============================================================================
// The lists' texts while nothing is chosen, and their items.
void addChannels (juce::ComboBox& l, int firstId)
{
    for (int i = 1; i <= 16; ++i)
        l.addItem (juce::String (i), i + firstId - 1);
}

void portNames (juce::ComboBox& l) // the engine's port names come later
{
    controls::setUpList (l, TRANS ("Please choose..."));
}

void offOn (juce::ComboBox& l)
{
    controls::setUpList (l, TRANS ("CHOOSE"));
    l.addItem (TRANS ("Off"), 1);
    l.addItem (TRANS ("On"), 2);
}

void knobResponses (juce::ComboBox& l)
{
    controls::setUpList (l, {});
    l.addItem (TRANS ("Rotary"), 1);
    l.addItem (TRANS ("Vertical"), 2);
}

void voiceNumbers (juce::ComboBox& l)
{
    controls::setUpList (l, "0");
    l.addItem (TRANS ("OFF"), 1);
    addChannels (l, 2);
}

void sendChannels (juce::ComboBox& l) // also the voice maxima 1 to 16
{
    controls::setUpList (l, "0");
    addChannels (l, 1);
}

void receiveChannels (juce::ComboBox& l)
{
    sendChannels (l);
    l.addItem (TRANS ("ALL"), 17);
}

void tuningScales (juce::ComboBox& l) // the instrument's scales 0 to 30, as its settings table gives them
{
    controls::setUpList (l, "0");
    for (int i = 0; i <= 30; ++i)
        l.addItem ((i < 10 ? " " : "") + juce::String (i), i + 1);
    l.addSeparator();
}

void editorVersionText (juce::Label& l, const PluginAudioProcessor& p)
{
    const auto version = editorVersion (p);
    controls::setUpFixedLabel (l, juce::Justification::centredLeft, juce::Colour (0xff727272), "Editor " + version, "Software v" + version);
}

void firmwareText (juce::Label& l, const PluginAudioProcessor&) // the instrument's answer fills it in
{
    controls::setUpFixedLabel (l, juce::Justification::centredRight, juce::Colour (0xff757575), TRANS ("Disconnected"), "Firmware v");
}

using P = PanelSetup;

const Make makers[] = {
    choice<&P::send_clock, 2>,
    choice<&P::arp_midi_output_mode, 1>,
    label<&P::editorVersionLabel, editorVersionText>,
    list<&P::midiOutputCombo, portNames>,
    list<&P::midiInputCombo, portNames>,
    label<&P::firmwareLabel, firmwareText>,
    list<&P::EchoMIDIFromHost, offOn>,
    list<&P::knobBehaviorCombo, knobResponses>,
    key<&P::restoreDefaultButton, false>,
    key<&P::noteCalibrationButton>, // lit while the calibration runs
    key<&P::tune_pot_edit>,
    key<&P::load_preset_modwheel>,
    key<&P::menu_wrap>,
    key<&P::midi_out_keys>,
    key<&P::midi_out_wheels>,
    key<&P::midi_out_panel>,
    key<&P::seq_latch_restart>,
    key<&P::seq_delay_pgm_chg>,
    key<&P::arp_phase_mode>,
    key<&P::program_change_Rx>,
    key<&P::program_change_Tx>,
    key<&P::local_ctl_panel>,
    key<&P::local_ctl_wheels>,
    key<&P::local_ctl_keys>,
    key<&P::send_start_stop>,
    key<&P::follow_spp>,
    bar<&P::lcd_contrast, 100>,
    bar<&P::led_brightness, 255, true>,
    choice<&P::keyboard_priority, 3>,
    choice<&P::knob_mode, 2>,
    choice<&P::arp_transpose_main, 1>,
    choice<&P::MidiPathDINMerge, 3>,
    choice<&P::MidiPathUSBMerge, 3>,
    choice<&P::MidiPathOut, 3>,
    choice<&P::MidiPathIn, 3>,
    choice<&P::midi_out_cc14b, 1>,
    choice<&P::midi_out_nrpn, 1>,
    key<&P::step_display_chase>,
    list<&P::poly_voice_number, voiceNumbers>,
    list<&P::poly_voice_max, sendChannels>,
    list<&P::midi_channel_in, receiveChannels>,
    list<&P::midi_channel_out, sendChannels>,
    list<&P::tuning_scale, tuningScales>,
    number<&P::pressure_min, 16383>,
    number<&P::pressure_max, 16383>,
    number<&P::pressure_slew, 16383>,
    number<&P::pitch_variance_int, 400>,
    list<&P::kbControllerCombo, portNames>,
    arrow<&P::pressureMinUpButton>,
    arrow<&P::pressureMinDownButton>,
    arrow<&P::pressureMaxUpButton>,
    arrow<&P::pressureMaxDownButton>,
    arrow<&P::pressureSlewUpButton>,
    arrow<&P::pressureSlewDownButton>,
};

static_assert (std::size (makers) == (size_t) layout::numControls, "one maker for each control of the layout table");
} // namespace

PanelSetup::PanelSetup (PluginAudioProcessor* p, PageContext pageContext)
    : processor (p), context (std::move (pageContext))
{
    for (int i = 0; i < layout::numControls; ++i)
        addAndMakeVisible (makers[i] (*this, layout::controls[i]));

    backgroundImage = controls::imageOf (setup_background_png, setup_background_pngSize);
    setSize (layout::designWidth, layout::designHeight);

    lcd_contrast->setLookAndFeel (&sliderThumbLook);
    led_brightness->setLookAndFeel (&sliderThumbLook);

    preferences = processor->getPropertiesFile();
    settingsTable = binding.getTable();

    preferences->setValue ("HardwareIsConnected", false);
    preferences->saveIfNeeded();

    fillMidiPortCombos();
    recallEditorOptions();

    startTimer (globalsRequestTimer, 2500);
}

PanelSetup::~PanelSetup()
{
    for (int timer : { graceTimer, globalsRequestTimer, restoreFollowUpTimer })
        stopTimer (timer);

    // A look may not go while a component still uses it. The children drop theirs here (the page's own looks and
    // the editor's alike); the children themselves go with their members, which are declared after the page's looks.
    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
}

void PanelSetup::recallEditorOptions()
{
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
