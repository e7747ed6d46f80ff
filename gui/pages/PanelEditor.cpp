/*
 * Builds the main panel's controls from layout::controls and carries changes both ways between
 * them and the processor. Slider moves and ordinary switch clicks go through the page's binding,
 * while the numbered bank buttons and "BankOn" are handled here, since their meaning depends on
 * each other. The stored bank number and currentPreset tie that part together: a click sets them,
 * and lightBankButtons() works out from them which button is lit. resized() walks the same table
 * in the same order as the constructor, so the two loops must skip the same entries.
 */
#include "PanelEditor.h"

#include "Arp_Range_k.h"
#include "ControlFactories.h"
#include "DizodaSlider.h"
#include "Editor_HighRange.h"
#include "Filter_Slope_k.h"
#include "Glide_Osc_k.h"
#include "Glide_Type_k.h"
#include "Mod_Dest_k.h"
#include "Mod_Pitch_Dest_k.h"
#include "Osc2_KB_Ctrl_k.h"
#include "PanelEditorLayout.h"
#include "ParameterRoad.h"
#include "ParameterRows.h"
#include "PluginProcessor.h"

#include <BinaryData.h>

#include <algorithm>

// Stays in force down to the matching END macro at the bottom; the two must remain a pair.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace layout = panel_editor_layout;

namespace
{
std::unique_ptr<juce::Slider> makeWidget (layout::Widget widget, const juce::String& name)
{
    switch (widget)
    {
        case layout::Widget::modPitchDest: return std::make_unique<Mod_Pitch_Dest_k> (name);
        case layout::Widget::filterSlope: return std::make_unique<Filter_Slope_k> (name);
        case layout::Widget::glideType: return std::make_unique<Glide_Type_k> (name);
        case layout::Widget::modDest: return std::make_unique<Mod_Dest_k> (name);
        case layout::Widget::osc2KbCtrl: return std::make_unique<Osc2_KB_Ctrl_k> (name);
        case layout::Widget::glideOsc: return std::make_unique<Glide_Osc_k> (name);
        case layout::Widget::arpRange: return std::make_unique<Arp_Range_k> (name);
        case layout::Widget::highRange: return std::make_unique<Editor_HighRange> (name);
        // No widget class is named, so the plain slider below is used. Without a default label, a
        // compiler can warn when a new Widget value has no case.
        case layout::Widget::none: break;
    }

    return std::make_unique<juce::Slider> (name);
}

// The widgets whose value runs along a row of lights are linear; the others keep the knobs' style.
bool isLinearWidget (layout::Widget widget)
{
    return widget == layout::Widget::modPitchDest || widget == layout::Widget::filterSlope || widget == layout::Widget::osc2KbCtrl
           || widget == layout::Widget::arpRange;
}

// Decides between makeKnob() and makeSwitch() in the constructor. A new knob-like kind has to be
// added here, or it is built as a button.
bool isKnobOrWidget (layout::Kind kind)
{
    return kind == layout::Kind::knob || kind == layout::Kind::bigKnob || kind == layout::Kind::octaveKnob || kind == layout::Kind::sourceKnob
           || kind == layout::Kind::choiceWidget;
}

// A switch shows its rest image; only the arpeggiator's big sync switch has images of its own under the mouse and
// while held.
dizoda::controls::ButtonFaces switchFaces (layout::Kind kind)
{
    using dizoda::controls::imageOf;

    if (kind == layout::Kind::bigSwitch)
    {
        const auto off = imageOf (BinaryData::switchsquarebigOff_png, BinaryData::switchsquarebigOff_pngSize);
        return { { off }, { off }, { imageOf (BinaryData::switchsquarebigOn_png, BinaryData::switchsquarebigOn_pngSize) } };
    }

    if (kind == layout::Kind::roundSwitch)
        return { { imageOf (BinaryData::pushbutton_roundOff_png, BinaryData::pushbutton_roundOff_pngSize) }, {}, {} };

    return { { imageOf (BinaryData::pushbutton_rectangleOff_png, BinaryData::pushbutton_rectangleOff_pngSize) }, {}, {} };
}

// An image the editor's shell draws (the header strip), found by its resource name.
juce::Image namedImage (const char* resourceName)
{
    int size = 0;

    // An unknown name gives null data and so a null image, which paint() can still pass to
    // drawImage() with nothing drawn. ImageCache shares one decoded image between calls for the
    // same data.
    if (const auto* data = BinaryData::getNamedResource (resourceName, size))
        return juce::ImageCache::getFromMemory (data, size);

    return {};
}
} // namespace

PanelEditor::PanelEditor (PluginAudioProcessor* p)
    : SoundPage (p, SoundPageBinding::mainPanel())
{
    for (const auto& entry : layout::controls)
    {
        // The pop-up has its own member and no place in controls, so that vector is shorter than
        // the table; resized() allows for this.
        if (entry.kind == layout::Kind::valuePopup)
            continue;

        auto control = isKnobOrWidget (entry.kind) ? makeKnob (entry) : makeSwitch (entry);
        addAndMakeVisible (*control);
        controls.push_back (std::move (control));
    }

    // Added after the other controls so that it is drawn on top of them.
    valuePopup = std::make_unique<DizodaPopValue>();
    addAndMakeVisible (*valuePopup);

    backgroundImage = dizoda::controls::imageOf (BinaryData::dizoda_editor_background_png, BinaryData::dizoda_editor_background_pngSize);
    topBarImage = namedImage ("topBar_png");

    // Triggers resized(), so the controls and the pop-up must exist by now.
    setSize (1440, 424);

    // With this set, a button has already flipped when buttonClicked() runs, so getToggleState()
    // there gives the new state. Only direct children are reached, and only those added before
    // this loop.
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setClickingTogglesState (true);

    returnSlidersToDefaultsOnDoubleClick();
    findLinkedParameters();
    bindPopupLabel();
}

PanelEditor::~PanelEditor()
{
    // Every control the page listens to goes first, in creation order; the pop-up follows with the page's base.
    for (auto& control : controls)
        control.reset();
}

// A knob, or a choice widget of the entry's class: whole steps over its parameter's range, no text box.
std::unique_ptr<juce::Component> PanelEditor::makeKnob (const layout::Control& entry)
{
    const juce::String name (entry.name);
    const bool isKnob = entry.kind != layout::Kind::choiceWidget;
    auto slider = isKnob ? std::make_unique<DizodaSlider> (name) : makeWidget (entry.widget, name);

    // The entry's name doubles as the parameter name. If no row is found, the slider keeps the
    // range it was constructed with.
    if (const auto* row = ParameterRows::get().find (processor->getParameterIDFromName (name)))
        slider->setRange (row->min, row->max, 1.0);

    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    slider->setSliderStyle (! isKnob && isLinearWidget (entry.widget) ? juce::Slider::LinearHorizontal : juce::Slider::RotaryVerticalDrag);
    slider->addListener (this);
    return slider;
}

// A switch, a bank button (one radio group) or "BankOn".
std::unique_ptr<juce::Component> PanelEditor::makeSwitch (const layout::Control& entry)
{
    const juce::String name (entry.name);
    auto button = dizoda::controls::makeImageButton (name, switchFaces (entry.kind));
    button->setButtonText (TRANS ("new button"));
    button->addListener (this);

    if (entry.kind == layout::Kind::bankButton)
    {
        // A radio group makes JUCE switch off the other lit sibling when one goes on. That button
        // reports a click too, which handlePresetButton() has to filter out.
        button->setRadioGroupId (1);
        // The button's name is its number from 1, so "1" goes to index 0. The pointer does not own
        // the button; the entry in controls does.
        bankButtons[(size_t) (name.getIntValue() - 1)] = button.get();
    }
    else if (name == "BankOn")
    {
        bankOnButton = button.get();
    }

    return button;
}

// Looks the indices up once so that the callbacks can compare numbers instead of names. The
// callbacks treat a negative index as no parameter.
void PanelEditor::findLinkedParameters()
{
    bankOnIndex = processor->getParameterIDFromName ("BankOn");
    bankNumIndex = processor->getParameterIDFromName ("BankNum");
    panelOnIndex = processor->getParameterIDFromName ("PanelOn");
    lfo1SyncIndex = processor->getParameterIDFromName ("p_LFO1_Sync");
    lfo2SyncIndex = processor->getParameterIDFromName ("p_LFO2_Sync");
    // The columns follow the member order of LinkedRate: rate, sync, clock division. The loop runs
    // to linkedRates.size(), so that array must not be longer than these three rows.
    const char* const links[3][3] = { { "p_Arp_Rate", "p_Arp_Sync", "p_Arp_Clk_Div" },
                                      { "p_LFO1_Rate", "p_LFO1_Sync", "p_LFO1_Clk_Div" },
                                      { "p_LFO2_Rate", "p_LFO2_Sync", "p_LFO2_Clk_Div" } };
    for (size_t i = 0; i < linkedRates.size(); ++i)
        linkedRates[i] = { processor->getParameterIDFromName (links[i][0]), processor->getParameterIDFromName (links[i][1]),
                           processor->getParameterIDFromName (links[i][2]) };
}

//==============================================================================
void PanelEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    size_t next = 0;

    for (const auto& entry : layout::controls)
    {
        // next advances only for entries that are not the pop-up, which keeps it in step with
        // controls: for a knob, the pop-up and a switch, the switch is controls[1]. The size check
        // covers a call made before all the controls exist.
        auto* child = entry.kind == layout::Kind::valuePopup ? valuePopup.get() : (next < controls.size() ? controls[next++].get() : nullptr);

        if (child == nullptr)
            continue;

        const auto b = layout::boundsAt (entry, w, h);
        child->setBounds (b.x, b.y, b.w, b.h);
    }
}

void PanelEditor::paint (juce::Graphics& g)
{
    // The opaque colour gives drawImage() full opacity. The header strip is drawn second, over the
    // top of the background.
    g.setColour (juce::Colours::black);
    g.drawImage (backgroundImage, 0, 0, getWidth(), getHeight(), 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight(), false);
    g.setColour (juce::Colours::black);
    g.drawImage (topBarImage, 0, 0, getWidth(), layout::scaled (layout::headerHeight, getHeight()), 0, 0, topBarImage.getWidth(),
                 topBarImage.getHeight(), false);
}

//==============================================================================
const PanelEditor::LinkedRate* PanelEditor::linkedRateFor (int rateIndex) const
{
    // The check for a negative index keeps a control without a parameter from matching a link
    // whose own name was not found.
    for (const auto& link : linkedRates)
        if (link.rate == rateIndex && rateIndex >= 0)
            return &link;

    return nullptr;
}

void PanelEditor::sliderValueChanged (juce::Slider* slider)
{
    // Runs before the copy below, which reads the rate back from the processor and not from the
    // slider.
    const int index = binding->sliderValueChanged (*slider);

    // Under Sync the clock division follows its rate knob; the host is not told of the division.
    if (const auto* link = linkedRateFor (index))
    {
        if (processor->getParameter (link->sync) != 0.0f)
        {
            ParameterRoad::instrumentOnly.set (*processor, link->clockDivision, processor->getParameter (link->rate));
        }
    }
}

void PanelEditor::buttonClicked (juce::Button* button)
{
    // Bank buttons return early and never reach the binding.
    if (std::find (bankButtons.begin(), bankButtons.end(), button) != bankButtons.end())
    {
        handlePresetButton (button);
        return;
    }

    if (button == bankOnButton)
    {
        const float on = button->getToggleState() ? 1.0f : 0.0f;
        processor->setParameter (bankOnIndex, on); // completes here: the bank messages below follow it
        // The pair 6, 32 goes with the bank switch here and in handlePresetButton(), where 6, 33
        // goes with the bank number. The selection comes before the value it applies to.
        processor->setSelectedParameter (6, 32);
        processor->sendValueToOnOffMSB (0, on);
        return;
    }

    // The test below covers the two LFO switches only; the arpeggiator's clock division is not set
    // on its Sync click, but follows when its rate knob moves.
    const int index = processor->getParameterIDFromName (button->getName());

    // Switching an LFO's Sync on starts its clock division at the rate's value.
    if ((index == lfo1SyncIndex || index == lfo2SyncIndex) && index >= 0 && processor->getParameter (index) == 0.0f)
        for (const auto& link : linkedRates)
            if (link.sync == index)
                processor->setParameter (link.clockDivision, processor->getParameter (link.rate));

    // Must stay after the Sync test, which relies on the stored value from before this click: 0
    // there means the switch is now going on.
    binding->buttonClicked (*button);
}

//==============================================================================
void PanelEditor::handlePresetButton (juce::Button* button)
{
    if (! button->getToggleState())
        return; // the button the radio group just switched off

    const int n = button->getName().getIntValue();

    // The same sixteen buttons pick a bank while "BankOn" is lit and a slot otherwise. With it
    // lit, button 3 stores bank number 2; button 5 then recalls slot 2 * 16 + 4 = 36.
    if (bankOnButton != nullptr && bankOnButton->getToggleState())
    {
        // Choosing a bank: the instrument's bank-number parameter, then its bank switch off again.
        processor->parametersManager.setValue (bankNumIndex, (float) (n - 1));
        processor->setSelectedParameter (6, 33);
        processor->sendValueToOnOffMSB (0, processor->parametersManager.getValue (bankNumIndex));
        // Silent, because a notification would enter buttonClicked() and send the switch messages
        // a second time.
        bankOnButton->setToggleState (false, juce::dontSendNotification);
        processor->setSelectedParameter (6, 32);
        processor->sendValueToOnOffMSB (0, 0.0f);
        // No slot is chosen in the new bank yet. In lightBankButtons() -1 % 16 + 1 is 0, so no
        // button is lit.
        processor->currentPreset = -1;
        processor->setParameter (bankOnIndex, 0.0f);
        return;
    }

    recallSlot ((int) (processor->parametersManager.getValue (bankNumIndex) * 16.0f + (float) (n - 1)));
}

void PanelEditor::recallSlot (int slot)
{
    auto* librarian = processor->panelLibrarian;
    // Without a librarian the slot counts as not mirrored, so it is requested from the instrument
    // at the end.
    const bool mirrored = librarian != nullptr && processor->isSlotInHardwareMirror (slot);

    if (mirrored)
        librarian->loadHardwarePreset (slot);

    processor->currentPreset = slot;
    processor->sendBankSelectAndProgramChange (slot);

    // Marks the row even when the slot is not in the mirror.
    if (librarian != nullptr)
        librarian->setRowActive (slot, -1);

    // Without the slot's file the editor cannot know what the instrument now plays: it asks the instrument for the
    // slot, whose answer is loaded and written into the mirror.
    if (! mirrored)
        processor->requestPreset (slot);
}

//==============================================================================
void PanelEditor::lightBankButtons()
{
    int lit;

    // With the bank switch off the current slot decides, so slot 36 lights button 5 (36 % 16 + 1);
    // with it on the bank number does, so bank 2 lights button 3.
    if (processor->getParameter (bankOnIndex) == 0.0f)
        lit = processor->currentPreset.load() % 16 + 1;
    else
        lit = (int) processor->parametersManager.getValue (bankNumIndex) % 16 + 1;

    // Buttons count from 1, so 0 matches none and all go dark while "PanelOn" is set.
    if (processor->getParameter (panelOnIndex) != 0.0f)
        lit = 0;

    // Must not notify: a button switched on with a notification would act as a click and recall a
    // slot or change the bank. Numbers without a button in the layout are skipped.
    for (int n = 1; n <= 16; ++n)
        if (auto* button = bankButtons[(size_t) (n - 1)])
            button->setToggleState (n == lit, juce::dontSendNotification);
}

// The way back from processor to screen: the bank buttons are worked out from the bank state, and
// the binding refreshes its controls.
void PanelEditor::updateParametersFromFilter()
{
    lightBankButtons();
    binding->refreshControls();
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
