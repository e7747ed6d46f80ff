/*
 * Builds the step sequencer page and carries edits between its controls, the current preset's
 * record, the host parameters and the instrument. A layout table drives creation, placement and
 * the match between an arrow and its slider; tables keyed by the same item names supply the
 * members, parameters and ranges. An edit arrives in a listener method and goes to the record, the
 * host or both; changes to the sequence end in sendAndRefresh, which queues a send and shows the
 * stored values again. Record and host count steps from 0, the range sliders from 1. With a null
 * processor the page's listeners return at once.
 */
#include "PanelSequencer.h"

#include "ControlFactories.h"
#include "DizodaVersions.h"
#include "KnobGestures.h"
#include "PanelSequencerLayout.h"
#include "ParameterRoad.h"
#include "PluginProcessor.h"
#include "PluginProcessorLink.h"
#include "SendingSuppression.h"
#include "SequenceFile.h"
#include "SequencerEditing.h"

#include <BinaryData.h>

#include <cstring>
#include <variant>

// Each image is a pair of data and byte count, and the two must come from the same resource, since
// the image is decoded from exactly that many bytes.
const char* const PanelSequencer::sequencer_background_png = BinaryData::sequencer_background_png;
const int PanelSequencer::sequencer_background_pngSize = BinaryData::sequencer_background_pngSize;
const char* const PanelSequencer::pushbutton_rectangleOff_png = BinaryData::pushbutton_rectangleOff_png;
const int PanelSequencer::pushbutton_rectangleOff_pngSize = BinaryData::pushbutton_rectangleOff_pngSize;
const char* const PanelSequencer::arrow_upOff_10px_png = BinaryData::arrow_upOff_10px_png;
const int PanelSequencer::arrow_upOff_10px_pngSize = BinaryData::arrow_upOff_10px_pngSize;
const char* const PanelSequencer::arrow_upOn_10px_png = BinaryData::arrow_upOn_10px_png;
const int PanelSequencer::arrow_upOn_10px_pngSize = BinaryData::arrow_upOn_10px_pngSize;
const char* const PanelSequencer::arrow_downOff_10px_png = BinaryData::arrow_downOff_10px_png;
const int PanelSequencer::arrow_downOff_10px_pngSize = BinaryData::arrow_downOff_10px_pngSize;
const char* const PanelSequencer::arrow_downOn_10px_png = BinaryData::arrow_downOn_10px_png;
const int PanelSequencer::arrow_downOn_10px_pngSize = BinaryData::arrow_downOn_10px_pngSize;

namespace
{
namespace layout = sequencer_layout;
namespace controls = dizoda::controls;

// Host parameter indexes of the step range. Their native values count from 0, so a slider that
// shows 1 stands for a parameter value of 0.
constexpr int firstStepParameter = 191, lastStepParameter = 192;

// The member each row of the layout table makes, by the row's name.
template <typename Control>
using Member = std::unique_ptr<Control> PanelSequencer::*;

// Ties a layout name to a pointer to member instead of a control, so one constant table serves any
// page instance. The variant's alternative carries the control's type, which later selects the
// matching make overload.
struct Slot
{
    const char* item;
    std::variant<Member<SequenceStepComponent>, Member<juce::ComboBox>, Member<juce::ImageButton>, Member<Dizoda_NumSlider>,
                 Member<SequencerModAmountSlider>>
        member;
};

// Each name in the layout table needs a row here: creation asserts that it finds one and then uses
// it. A control of a new type also needs its own variant alternative and make overload.
const Slot slots[] = {
    { "stepComponent1", &PanelSequencer::stepComponent1 },           { "stepComponent2", &PanelSequencer::stepComponent2 },
    { "stepComponent3", &PanelSequencer::stepComponent3 },           { "stepComponent4", &PanelSequencer::stepComponent4 },
    { "stepComponent5", &PanelSequencer::stepComponent5 },           { "stepComponent6", &PanelSequencer::stepComponent6 },
    { "stepComponent7", &PanelSequencer::stepComponent7 },           { "stepComponent8", &PanelSequencer::stepComponent8 },
    { "stepComponent9", &PanelSequencer::stepComponent9 },           { "stepComponent10", &PanelSequencer::stepComponent10 },
    { "stepComponent11", &PanelSequencer::stepComponent11 },         { "stepComponent12", &PanelSequencer::stepComponent12 },
    { "stepComponent13", &PanelSequencer::stepComponent13 },         { "stepComponent14", &PanelSequencer::stepComponent14 },
    { "stepComponent15", &PanelSequencer::stepComponent15 },         { "stepComponent16", &PanelSequencer::stepComponent16 },
    { "modDestCombo", &PanelSequencer::modDestCombo },               { "pageButton1", &PanelSequencer::pageButton1 },
    { "pageButton2", &PanelSequencer::pageButton2 },                 { "pageButton3", &PanelSequencer::pageButton3 },
    { "pageButton4", &PanelSequencer::pageButton4 },                 { "modOnlyButton", &PanelSequencer::modOnlyButton },
    { "loadButton", &PanelSequencer::loadButton },                   { "saveButton", &PanelSequencer::saveButton },
    { "discardButton", &PanelSequencer::discardButton },             { "randomizeButton", &PanelSequencer::randomizeButton },
    { "lastStepSlider", &PanelSequencer::lastStepSlider },           { "firstStepSlider", &PanelSequencer::firstStepSlider },
    { "modAmountSlider", &PanelSequencer::modAmountSlider },         { "firstStepUpButton", &PanelSequencer::firstStepUpButton },
    { "firstStepDownButton", &PanelSequencer::firstStepDownButton }, { "lastStepUpButton", &PanelSequencer::lastStepUpButton },
    { "lastStepDownButton", &PanelSequencer::lastStepDownButton },   { "modAmountUpButton", &PanelSequencer::modAmountUpButton },
    { "modAmountDownButton", &PanelSequencer::modAmountDownButton }, { "ratchetSlider", &PanelSequencer::ratchetSlider },
    { "ratchetUpButton", &PanelSequencer::ratchetUpButton },         { "ratchetDownButton", &PanelSequencer::ratchetDownButton },
};

// Compares the characters, not the pointers, because the two tables hold separate string literals.
// An unknown name gives null.
const Slot* slotFor (const char* item)
{
    for (const auto& slot : slots)
        if (std::strcmp (item, slot.item) == 0)
            return &slot;
    return nullptr;
}

// What a control is beyond its kind: the parameter it edits (its component name; none for the page's own step
// range), a slider's range and the offset its number is shown with.
struct Control
{
    const char* item;
    const char* parameter;
    double minimum, maximum;
    int shownOffset;
};

// A minimum and maximum matter for sliders; the list and the switch leave them at 0. An empty
// parameter keeps the range sliders out of the name lookup, so their changes take a route of their
// own.
constexpr Control controlsByItem[] = {
    { "modDestCombo", "p_Seq_Mod_Dest", 0, 0, 0 },
    { "modOnlyButton", "p_Seq_ModOnly", 0, 0, 0 },
    { "lastStepSlider", "", dizoda::sequencer::firstShownStep, dizoda::sequencer::lastShownStep, 0 },
    { "firstStepSlider", "", dizoda::sequencer::firstShownStep, dizoda::sequencer::lastShownStep, 0 },
    { "modAmountSlider", "p_Seq_Mod_Amt", 0, 16383, 0 },
    { "ratchetSlider", "p_Ratchet_Count", 0, 7, 1 }, // a ratchet count of 0 reads 1
};

// An item without a row gets an empty parameter name and zero range. The arrows, page keys and
// memory keys rely on this: they stay nameless and are recognised by their address when clicked.
Control controlFor (const char* item)
{
    for (const auto& c : controlsByItem)
        if (std::strcmp (item, c.item) == 0)
            return c;
    return { item, "", 0, 0, 0 };
}

// A number or amount slider with its row's range, heard by the page.
template <typename Kind>
void makeSlider (std::unique_ptr<Kind>& slider, const char* item, juce::Slider::Listener& page)
{
    // The parameter name becomes the component name, which is how the listener and the refresh
    // find the parameter again. The page starts listening after the range is set, so setting up
    // the slider does not reach it as an edit.
    const auto control = controlFor (item);
    slider = std::make_unique<Kind> (control.parameter);
    controls::setUpSliderWithoutBox (*slider, control.minimum, control.maximum, juce::Slider::RotaryVerticalDrag);
    slider->addListener (&page);
}

// An arrow steps the slider of its field at the press, and again while held: first after 700 ms, then every
// `interval` ms, speeding up to every `fastest` ms.
struct Arrow
{
    const char* item;
    int step, interval, fastest;
};

// The amount arrows move by 163 in a range of 16383, so about a hundred steps cross it; the other
// arrows move by one.
constexpr Arrow arrows[] = {
    { "firstStepUpButton", 1, 200, 100 },    { "firstStepDownButton", -1, 200, 100 }, { "lastStepUpButton", 1, 200, 100 },
    { "lastStepDownButton", -1, 200, 100 },  { "modAmountUpButton", 163, 200, 50 },   { "modAmountDownButton", -163, 200, 50 },
    { "ratchetUpButton", 1, 250, 200 },      { "ratchetDownButton", -1, 200, 50 },
};

// A missing row stops a debug build at the assertion; a release build goes on with the first row's
// step and timing.
const Arrow& arrowFor (const char* item)
{
    for (const auto& a : arrows)
        if (std::strcmp (item, a.item) == 0)
            return a;
    jassertfalse;
    return arrows[0];
}
} // namespace

// The link exists only when there is a processor, so code that uses the link must first have ruled
// out a null processor.
PanelSequencer::PanelSequencer (PluginAudioProcessor* p, PageContext c)
    : processor (p),
      context (std::move (c)),
      link (p != nullptr ? std::make_unique<PluginProcessorLink> (*p) : nullptr),
      sequenceSender ([this] {
          if (processor != nullptr)
              processor->sendActiveSequenceToHardware();
      })
{
    // The table's order is the creation order, and so the stacking order.
    for (const auto& item : layout::items)
        addChildFor (item);

    backgroundImage = controls::imageOf (sequencer_background_png, sequencer_background_pngSize);
    // Setting the size calls resized at once, so the children have to exist by now; otherwise
    // there would be nothing to place.
    setSize (layout::designWidth, layout::designHeight);

    // The first page key goes down without a click being reported, so the step numbers that a
    // click would have set are set by the next call.
    pageButton1->setToggleState (true, juce::dontSendNotification);
    showStepsOfPage();
}

PanelSequencer::~PanelSequencer()
{
    // A send still waiting goes out while the page is whole. The members then go by themselves, in the reverse of
    // their declaration: the coalesced send first (its timer calls into the page), the children before the page's
    // own Component, which no child outlives.
    sequenceSender.flush();
}

void PanelSequencer::addChildFor (const sequencer_layout::Item& item)
{
    const auto* slot = slotFor (item.name);
    jassert (slot != nullptr);
    // The generic lambda is instantiated for each type in the variant, and overload resolution on
    // the member's type picks the make function. The returned reference stays valid because the
    // member owns the new control.
    auto& child = std::visit ([&] (auto member) -> juce::Component& { return make (this->*member, item); }, slot->member);
    addAndMakeVisible (child);
}

juce::Component& PanelSequencer::make (std::unique_ptr<SequenceStepComponent>& step, const sequencer_layout::Item&)
{
    step = std::make_unique<SequenceStepComponent> (processor);
    // The position in this array is the step's place on the page, so the layout table has to list
    // the sixteen step editors in playing order.
    stepComponents.add (step.get());
    return *step;
}

juce::Component& PanelSequencer::make (std::unique_ptr<juce::ComboBox>& list, const sequencer_layout::Item& item)
{
    list = std::make_unique<juce::ComboBox> (controlFor (item.name).parameter);
    // The list's items carry ids of 1 or more, as JUCE keeps 0 for no selection; the parameter
    // value is the id minus one. The listener is added last, once the list is filled.
    controls::setUpList (*list, {});
    for (const auto& destination : dizoda::sequencer::modDestinations)
        list->addItem (TRANS (destination.text), destination.id);
    list->addListener (this);
    return *list;
}

juce::Component& PanelSequencer::make (std::unique_ptr<juce::ImageButton>& button, const sequencer_layout::Item& item)
{
    if (item.kind == layout::Kind::pushButton)
    {
        // The page choice is one of four; a control's switch stays down while on; the memory keys spring back.
        const auto parameter = juce::String (controlFor (item.name).parameter);
        // The section tells the page keys from the rest, since neither they nor the memory keys
        // have a parameter name to go by.
        const bool choosesPage = item.section == layout::pageSection;
        button = controls::makeImageButton (parameter, { { controls::pushKeyImage() }, {}, {} });
        // A nameless key outside the page section does not toggle, so it reports a click and keeps
        // no state.
        button->setClickingTogglesState (choosesPage || parameter.isNotEmpty());
        // Sharing a group id makes JUCE release the other page keys when one goes down, so one
        // page is chosen at a time.
        if (choosesPage)
            button->setRadioGroupId (1);
    }
    else
    {
        const auto& arrow = arrowFor (item.name);
        button = controls::makeImageButton ({}, controls::arrowFaces (item.kind == layout::Kind::arrowUp));
        // Acting at the press rather than the release is what lets a held arrow repeat; each
        // repeat arrives as another buttonClicked call.
        button->setTriggeredOnMouseDown (true);
        button->setRepeatSpeed (700, arrow.interval, arrow.fastest);
    }
    button->addListener (this);
    return *button;
}

juce::Component& PanelSequencer::make (std::unique_ptr<Dizoda_NumSlider>& number, const sequencer_layout::Item& item)
{
    makeSlider (number, item.name, *this);
    // The offset alters the number displayed, not the slider's value: a ratchet value of 3 reads
    // 4, while 3 is what goes to the host.
    if (const auto offset = controlFor (item.name).shownOffset; offset != 0)
        number->setOffset (offset);
    return *number;
}

juce::Component& PanelSequencer::make (std::unique_ptr<SequencerModAmountSlider>& amount, const sequencer_layout::Item& item)
{
    makeSlider (amount, item.name, *this);
    return *amount;
}

void PanelSequencer::showStepsOfPage()
{
    // Gives the sixteen editors their zero-based step numbers. With currentPage at 2, the fourth
    // editor (i = 3) gets 2 * 16 + 3 = 35, which its label shows as 36.
    for (int i = 0; i < stepComponents.size(); ++i)
        stepComponents[i]->setStepID (currentPage * 16 + i);
}

//==============================================================================
void PanelSequencer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    // Stretches the whole image over the page at its present size, so the picture keeps in step
    // with the children, which are placed in proportion.
    g.drawImage (backgroundImage, 0, 0, getWidth(), getHeight(), 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());
}

// Null means either an unknown name or a control not made yet; resized skips both.
juce::Component* PanelSequencer::findChildForLayout (const char* name)
{
    const auto* slot = slotFor (name);
    if (slot == nullptr)
        return nullptr;
    return std::visit ([this] (auto member) -> juce::Component* { return (this->*member).get(); }, slot->member);
}

void PanelSequencer::resized()
{
    // The table holds fractions of the page, not pixels: an x of 0.25 on a page 800 wide lands at
    // 200. Each call works from the table again, so repeated resizing adds up no rounding errors.
    for (const auto& item : sequencer_layout::items)
        if (auto* child = findChildForLayout (item.name))
            child->setBounds (proportionOfWidth (item.x), proportionOfHeight (item.y), proportionOfWidth (item.w), proportionOfHeight (item.h));
}

// JUCE delivers posted commands later on the message thread, so posting command 1 is a way to ask
// for a refresh without touching the controls directly.
void PanelSequencer::handleCommandMessage (int commandId)
{
    if (commandId == 1)
        updateSequencer();
}

//==============================================================================
void PanelSequencer::setParameter (int index, float nativeValue)
{
    // Takes the value in the parameter's own units, not 0 to 1. The processor is not checked here,
    // so callers must have done so.
    ParameterRoad::hostOnly.setNative (*processor, index, nativeValue);
}

void PanelSequencer::setStepRangeParameter (int index, int stepIndex)
{
    // The host hears only a real change.
    const auto& parameters = processor->parametersManager;
    // The host's 0 to 1 value is turned into a step and rounded before comparing, so a step that
    // comes back as 14.9999 still counts as 15 and no needless change is reported.
    if (juce::roundToInt (parameters.convertFrom01 (index, parameters.getHostValue (index))) == stepIndex)
        return;

    // The record already holds the step; the page sends the sequence itself, once, through its coalesced send.
    const dizoda::ScopedSendingSuppressed pageSendsItself;
    // Suppression lasts as long as this object, so it must stay a named local declared before the
    // parameter is set.
    setParameter (index, (float) stepIndex);
}

// The send is queued, not made here, so several edits in quick succession can share one. The
// refresh runs at once, and callers must have updated both record and host range before calling.
void PanelSequencer::sendAndRefresh()
{
    sequenceSender.requestSend();
    updateSequencer();
}

void PanelSequencer::comboBoxChanged (juce::ComboBox* combo)
{
    if (combo == nullptr || processor == nullptr)
        return;
    const auto index = processor->getParameterIDFromName (combo->getName());
    // Nothing reaches the host for an unknown list, for the unused entry, or for id 0, which would
    // otherwise become a value of -1.
    if (index < 0 || combo->getText() == "**Unused**" || combo->getSelectedId() == 0)
        return;
    setParameter (index, (float) (combo->getSelectedId() - 1));
}

void PanelSequencer::sliderValueChanged (juce::Slider* slider)
{
    if (slider == nullptr || processor == nullptr)
        return;

    // These two have no parameter name, so they must be caught before the lookup below; their
    // values also limit each other.
    if (slider == firstStepSlider.get() || slider == lastStepSlider.get())
    {
        changeStepRange (slider == firstStepSlider.get());
        return;
    }

    const auto index = processor->getParameterIDFromName (slider->getName());
    if (index >= 0)
    {
        // The gesture handler comes before the value is read for the host, so a value it adjusted
        // would be the one passed on.
        KnobGestures::sequencerNumber.valueChanged (*slider, processor->parametersManager.getDefaultValue (index));
        setParameter (index, (float) slider->getValue());
    }

    sendAndRefresh();
}

// Limits the moved end of the range against the other end, then writes the result to the record,
// the host and the instrument, in that order.
void PanelSequencer::changeStepRange (bool first)
{
    auto& moved = first ? *firstStepSlider : *lastStepSlider;
    const auto value = (int) moved.getValue();
    const auto limited = first ? dizoda::sequencer::limitMovedFirstStep (value, (int) lastStepSlider->getValue())
                               : dizoda::sequencer::limitMovedLastStep ((int) firstStepSlider->getValue(), value);
    // The slider takes the limited value now, but its listener hears of it later. This avoids
    // re-entering this method in the middle of the edit; the later call finds the host already at
    // that step.
    if (limited != value)
        moved.setValue (limited, juce::sendNotificationAsync);

    // The slider counts from 1 and the record from 0, so a slider at 5 stores 4.
    const auto stepIndex = (juce::uint16) (limited - 1);
    link->editCurrentPreset ([&] (SysexReader& preset) {
        (first ? preset.arpeg.firstStep : preset.arpeg.lastStep) = stepIndex;
    });
    // Must come before the refresh: updateSequencer reads the range from the host, not from the
    // record, and would put the slider back to the old step.
    setStepRangeParameter (first ? firstStepParameter : lastStepParameter, stepIndex);
    sendAndRefresh();
}

void PanelSequencer::buttonClicked (juce::Button* button)
{
    if (button == nullptr || processor == nullptr)
        return;

    // Parameter switches are recognised by name first; the remaining buttons have no parameter and
    // are told apart by address, with the arrows as the last case.
    if (const auto index = processor->getParameterIDFromName (button->getName()); index >= 0)
    {
        ParameterRoad::oneGestureHost.setNative (*processor, index, button->getToggleState() ? 1.0f : 0.0f);
    }
    else if (button == pageButton1.get() || button == pageButton2.get() || button == pageButton3.get() || button == pageButton4.get())
    {
        // Pages count from 0, so the third key gives page 2, which shows steps 33 to 48.
        currentPage = button == pageButton1.get() ? 0 : button == pageButton2.get() ? 1 : button == pageButton3.get() ? 2 : 3;
        updateSequencer();
    }
    else if (button == randomizeButton.get())
        randomize();
    else if (button == discardButton.get())
        discard();
    else if (button == loadButton.get())
        loadSequenceFromPreset();
    else if (button == saveButton.get())
        saveSequenceToPreset();
    else
        stepByArrow (*button);

    // Needed after a page change, so that the editors' step numbers match the page on show. After
    // the other buttons the page is unchanged and the same numbers are set again.
    showStepsOfPage();
}

void PanelSequencer::stepByArrow (juce::Button& button)
{
    for (const auto& item : layout::items)
    {
        const bool isArrow = item.kind == layout::Kind::arrowUp || item.kind == layout::Kind::arrowDown;
        // Finds the table row whose control is the clicked button. A button that matches no arrow
        // row falls through the loop without effect.
        if (! isArrow || findChildForLayout (item.name) != &button)
            continue;
        // The row's field names the slider the arrow belongs to. It must name a slider with a
        // slot, as the cast to a reference throws for another type of control.
        auto& slider = dynamic_cast<juce::Slider&> (*findChildForLayout (item.field));
        const auto step = arrowFor (item.name).step;
        // The arrow only moves the slider; its later notification runs sliderValueChanged, so a
        // press takes the same route to the record and host as a drag. The slider's own limits go
        // along with the step.
        slider.setValue (dizoda::sequencer::arrowStep ((int) slider.getValue(), step, (int) slider.getMinimum(), (int) slider.getMaximum()),
                         juce::sendNotificationAsync);
    }
}

void PanelSequencer::randomize()
{
    // The range on show is turned into zero-based steps, so 1 to 16 is passed as 0 to 15.
    const auto first = (int) firstStepSlider->getValue() - 1;
    const auto last = (int) lastStepSlider->getValue() - 1;
    link->editCurrentPreset ([&] (SysexReader& preset) { dizoda::sequencer::randomizeSteps (preset.arpeg, first, last, randomizer); });
    sendAndRefresh();
}

void PanelSequencer::discard()
{
    int first = 0, last = 0;
    link->editCurrentPreset ([&] (SysexReader& preset) {
        // Copies the processor's kept sequence over the one being edited, and takes its range
        // along so the host can follow. The destination, amount, ratchet count and modulation
        // switch are parameters and stay as they are.
        preset.arpeg = processor->sequence;
        first = preset.arpeg.firstStep;
        last = preset.arpeg.lastStep;
    });
    setStepRangeParameter (firstStepParameter, first);
    setStepRangeParameter (lastStepParameter, last);
    sendAndRefresh();
}

//==============================================================================
void PanelSequencer::updateSequencer()
{
    if (processor == nullptr)
        return;

    const auto base = currentPage * 16;
    const auto& parameters = processor->parametersManager;
    const auto first = (int) parameters.convertFrom01 (firstStepParameter, parameters.getHostValue (firstStepParameter)) + 1;
    const auto last = (int) parameters.convertFrom01 (lastStepParameter, parameters.getHostValue (lastStepParameter)) + 1;
    // Without suppressing the notification, each refresh would come back through changeStepRange
    // as an edit, which would send and refresh again.
    firstStepSlider->setValue (first, juce::dontSendNotification);
    lastStepSlider->setValue (last, juce::dontSendNotification);

    SysexReader::CArpeg sequence;
    // The sequence is copied out inside the callback and the controls are filled afterwards, so no
    // component work happens while the preset is being accessed.
    link->editCurrentPreset ([&] (SysexReader& preset) { sequence = preset.arpeg; });

    // Read back from the sliders because they hold their values within their own limits; the
    // colours then agree with the numbers on show.
    const auto shownFirst = (int) firstStepSlider->getValue(), shownLast = (int) lastStepSlider->getValue();
    for (int i = 0; i < stepComponents.size(); ++i)
    {
        auto& editor = *stepComponents[i];
        const auto s = base + i;
        const auto& step = sequence.steps[s];
        editor.stepLabel->setText (juce::String (s + 1), juce::dontSendNotification);
        // Both ends belong to the range. With 3 to 10 on show, the zero-based steps 2 to 9 get the
        // enabled colours.
        editor.setEnabledColours (shownFirst - 1 <= s && s <= shownLast - 1);
        editor.pitch1Slider->setValue (step.note, false);
        editor.pitch2Slider->setValue (step.note2, false);
        editor.velocitySlider->setValue (step.vel, juce::dontSendNotification);
        editor.modulationSlider->setValue (step.mod, juce::dontSendNotification);
        // Rest and tie are read from the lowest bit of their fields, so other bits do not light
        // the button. Skip and ratchet come from the sequence's own per-step lookup instead.
        editor.restButton->setToggleState ((step.rest & 1) != 0, juce::dontSendNotification);
        editor.tieButton->setToggleState ((step.tie & 1) != 0, juce::dontSendNotification);
        editor.skipButton->setToggleState (sequence.GetSkipBit ((unsigned short) s), juce::dontSendNotification);
        editor.ratchetButton->setToggleState (sequence.GetRatchetBit ((unsigned short) s), juce::dontSendNotification);
    }
}

// Brings the named controls in line with their parameters, matching child to parameter by
// component name. Values are set without notification so they do not return as edits; a list gets
// the rounded value plus one as its id.
void PanelSequencer::updateParametersFromFilter()
{
    if (processor == nullptr)
        return;

    const auto knobBehavior = processor->getPropertiesFile() != nullptr ? processor->getPropertiesFile()->getValue ("KnobBehavior") : juce::String();
    for (auto* child : getChildren())
    {
        const auto index = processor->getParameterIDFromName (child->getName());
        // Passes over children without a parameter, such as arrows, page keys and the range
        // sliders, which updateSequencer fills.
        if (child->getName().isEmpty() || index < 0)
            continue;
        const auto v = processor->parametersManager.getValue (index);

        if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            slider->setValue (v, juce::dontSendNotification);
            const auto style = slider->getSliderStyle();
            // The knob preference applies to sliders that already have one of these three rotary
            // styles. Other styles, and a missing or unknown preference, leave the slider as it
            // is.
            if (style == juce::Slider::Rotary || style == juce::Slider::RotaryHorizontalDrag || style == juce::Slider::RotaryVerticalDrag)
            {
                if (knobBehavior == "Rotary")
                    slider->setSliderStyle (juce::Slider::Rotary);
                else if (knobBehavior == "Vertical")
                    slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
                else if (knobBehavior == "Horizontal")
                    slider->setSliderStyle (juce::Slider::RotaryHorizontalDrag);
            }
        }
        else if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setToggleState (juce::roundToInt (v) != 0, juce::dontSendNotification);
        else if (auto* combo = dynamic_cast<juce::ComboBox*> (child))
            combo->setSelectedId (juce::roundToInt (v) + 1, juce::dontSendNotification);
    }
}

//==============================================================================
// Sequence files.
juce::String PanelSequencer::editorVersion() const
{
    // Without a processor the editor version is used, the same as when running as a plug-in.
    return processor != nullptr && processor->wrapperType == juce::AudioProcessor::wrapperType_Standalone ? dizoda::versions::standalone
                                                                                                           : dizoda::versions::editor;
}

dizoda::SequenceSettings PanelSequencer::shownSettings() const
{
    // Collects what the controls show, with two points to note: the steps stay counted from 1, and
    // the ratchet count is the slider's value, so a field that reads 1 gives 0.
    dizoda::SequenceSettings settings;
    settings.ratchetCount = (int) ratchetSlider->getValue();
    settings.firstStep = (int) firstStepSlider->getValue();
    settings.lastStep = (int) lastStepSlider->getValue();
    // The destination is kept as text, not as an id; with nothing selected it is left empty.
    settings.modDestination = modDestCombo->getSelectedId() != 0 ? modDestCombo->getText() : juce::String();
    settings.modAmount = (int) modAmountSlider->getValue();
    settings.modOnly = modOnlyButton->getToggleState();
    return settings;
}

juce::File PanelSequencer::sequenceFolder() const
{
    auto* prefs = processor->getPropertiesFile();
    const auto path = prefs != nullptr ? prefs->getValue (sequenceFolderKey) : juce::String();
    // A JUCE file must be built from an absolute path, so a missing or relative preference gives
    // an empty file instead.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

void PanelSequencer::rememberSequenceFolder (const juce::File& chosen)
{
    if (auto* prefs = processor->getPropertiesFile())
    {
        // Stores the folder, not the chosen file, and writes the preferences at once so that the
        // choice does not wait for a later save.
        prefs->setValue (sequenceFolderKey, chosen.getParentDirectory().getFullPathName());
        prefs->saveIfNeeded();
    }
}

void PanelSequencer::saveSequenceToPreset()
{
    if (processor == nullptr)
        return;

    // What is saved is what the page shows when the button is pressed.
    const auto settings = shownSettings();
    SysexReader::CArpeg sequence;
    // Taken before the dialog opens and captured by value, so edits made while it is open do not
    // get into the file.
    link->editCurrentPreset ([&] (SysexReader& preset) { sequence = preset.arpeg; });
    const auto version = editorVersion();

    // The dialog may answer after the page has been deleted. The safe pointer is then null, where
    // a captured this would dangle.
    juce::Component::SafePointer<PanelSequencer> page (this);
    dialogs().chooseFileToSave (TRANS ("Save Sequence as "), sequenceFolder().getChildFile ("Dizoda Sequence"), "*.seq",
                                [page, settings, sequence, version] (const juce::File& chosen) {
                                    // An empty file means the user cancelled; neither the
                                    // remembered folder nor the disk is touched.
                                    if (page == nullptr || chosen == juce::File())
                                        return;
                                    page->rememberSequenceFolder (chosen);
                                    juce::String error;
                                    if (! dizoda::SequenceFile::save (chosen, sequence, settings, version, error))
                                        page->dialogs().showMessage (TRANS ("Save Sequence"), TRANS ("The sequence was not saved.") + "\n" + error, nullptr);
                                });
}

void PanelSequencer::loadSequenceFromPreset()
{
    if (processor == nullptr)
        return;

    juce::Component::SafePointer<PanelSequencer> page (this);
    dialogs().chooseFileToOpen (TRANS ("Load Sequence "), sequenceFolder(), "*.seq", [page] (const juce::File& chosen) {
        // An empty choice fails this test as well, so it covers cancelling along with a file that
        // no longer exists.
        if (page == nullptr || ! chosen.existsAsFile())
            return;
        page->rememberSequenceFolder (chosen);
        dizoda::SequenceFile::Content content;
        juce::String error;
        // The file is read into a local object first, and the page is touched only after loading
        // succeeds, so a bad file leaves the sequence as it was. The folder is remembered either
        // way.
        if (! dizoda::SequenceFile::load (chosen, content, error))
        {
            page->dialogs().showMessage (TRANS ("Load Sequence"), TRANS ("The sequence was not loaded; nothing has changed.") + "\n" + error, nullptr);
            return;
        }
        page->applyLoadedSequence (content);
    });
}

// Puts the loaded settings into the controls, whose listeners inform the host, then writes the
// steps to the preset and the range to the host.
void PanelSequencer::applyLoadedSequence (const dizoda::SequenceFile::Content& content)
{
    const auto& settings = content.settings;
    ratchetSlider->setValue (settings.ratchetCount, juce::sendNotificationAsync);
    // When the text matches an item, JUCE selects it and the listener sets the parameter. Text
    // that matches none leaves the id at 0, which comboBoxChanged ignores, so the parameter keeps
    // its value.
    modDestCombo->setText (settings.modDestination, juce::sendNotificationAsync);
    modAmountSlider->setValue (settings.modAmount, juce::sendNotificationAsync);
    // Unlike the settings above, this runs buttonClicked within the call, so the host has the
    // switch before the steps are written. An unchanged state sends nothing.
    modOnlyButton->setToggleState (settings.modOnly, juce::sendNotificationSync);

    // The record comes before the two range parameters, because setStepRangeParameter expects it
    // to hold the new steps already.
    link->editCurrentPreset ([&] (SysexReader& preset) { dizoda::SequenceFile::applyTo (content, preset.arpeg); });
    // The file's settings count steps from 1, the parameters from 0: a range of 1 to 16 becomes 0
    // to 15.
    setStepRangeParameter (firstStepParameter, settings.firstStep - 1);
    setStepRangeParameter (lastStepParameter, settings.lastStep - 1);
    // The refresh leaves the ratchet, destination and amount controls alone, so their waiting
    // notifications still find the loaded values. The slider ones request a send again, which the
    // coalescing sender can merge with this one.
    sendAndRefresh();
}
