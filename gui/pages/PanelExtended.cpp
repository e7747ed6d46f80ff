/*
 * Builds the extended page from tables and handles what the musician does on it. The constructor
 * walks creationOrder, has a maker build each child by its kind, fills the long lists, sizes the
 * page, which places the children, and sets the first positions. The component name ties the
 * tables together: it finds a list's items and a child's bounds. Changes go to SoundPage or its
 * binding first; the page then adds a rate that follows its clock division while sync is on, and a
 * pitch wheel that sends MIDI bend and springs back. The processor keeps the wheel's position,
 * from which a refresh restores it.
 */
#include "PanelExtended.h"

#include "ControlFactories.h"
#include "DizodaSlider.h"
#include "Extended_Arp_BF_Mode.h"
#include "Extended_AttackCurve.h"
#include "InstrumentProtocol.h"
#include "ModulationDestinations.h"
#include "PanelExtendedLayout.h"
#include "PluginProcessor.h"

#include <BinaryData.h>

#include <algorithm>

// These members point at the bytes in BinaryData and own nothing. makeSwitch() is a free function
// and reads the button images through the class, so those have to stay accessible from outside it.
const char* const PanelExtended::extended_background_png = BinaryData::extended_background_png;
const int PanelExtended::extended_background_pngSize = BinaryData::extended_background_pngSize;
const char* const PanelExtended::pushbutton_rectangleOff_png = BinaryData::pushbutton_rectangleOff_png;
const int PanelExtended::pushbutton_rectangleOff_pngSize = BinaryData::pushbutton_rectangleOff_pngSize;
const char* const PanelExtended::pushbutton_rectangleOn_png = BinaryData::pushbutton_rectangleOn_png;
const int PanelExtended::pushbutton_rectangleOn_pngSize = BinaryData::pushbutton_rectangleOn_pngSize;

// Holds until the matching END macro at the bottom of the file. The pair saves and restores the
// compiler's warning state, so both have to stay.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
namespace layout = panel_extended_layout;

// What the constructor makes of each child.
enum class Make
{
    knob, // DizodaSlider, rotary, 0..16383
    wheel, // DizodaSlider, vertical, 0..16383
    modAmount, // DizodaSlider, horizontal, 0..16383
    swing, // plain slider, horizontal, 0..16383
    // To the rest of the page the two LED widgets are sliders: they get the same listener and
    // arrive in the same slider callbacks as the knobs.
    attackCurve,
    bfMode,
    toggle, // image button that toggles on click
    // Each name of this kind needs an entry in listSpecs(), which makeList() looks up.
    list,
    offSlider, // plain rotary slider below the page, 0..16383
    offSwitch, // the same, 0..1
    // Shares makeSwitch() with toggle. The constructor does not look at the kind again: it makes a
    // button toggle if the layout table has a place for it.
    offButton, // image button below the page that does not toggle
    label,
};

// One row of the creation table. The name becomes the component's name, which listSpecFor(),
// placedControl() and findControl() compare.
struct Child
{
    // Compared character by character: p_Arp_Sync_Src has a trailing space here, in listSpecs()
    // and in makeList(), and changing it in one of them breaks the match.
    const char* name;
    Make make;
};

// Creation order, which is also the stacking order.
constexpr Child creationOrder[] = {
    { "p_F_EG_Attk_Exp", Make::attackCurve },  { "p_Pitch_Wheel", Make::wheel },
    { "p_Arp_Gate_Len", Make::knob },          { "p_Arp_Swing", Make::swing },
    { "p_Seq_Mod_Amt", Make::knob },           { "p_LFO1_KB_Track", Make::knob },
    { "p_LFO2_KB_Track", Make::knob },         { "p_Preset_Volume", Make::knob },
    { "p_F_EG_Delay", Make::knob },            { "p_F_EG_Hold", Make::knob },
    { "p_F_EG_Vel_Amt", Make::knob },          { "p_F_EG_KB_Track", Make::knob },
    { "p_A_EG_Delay", Make::knob },            { "p_A_EG_Hold", Make::knob },
    { "p_A_EG_Vel_Amt", Make::knob },          { "p_A_EG_KB_Track", Make::knob },
    { "new label", Make::label },              { "p_LFO1_Phase", Make::offSlider },
    { "p_LFO1_DutyCycle", Make::offSlider },   { "p_LFO1_Delay", Make::offSlider },
    { "p_LFO1_Delay_Ramp", Make::offSlider },  { "p_LFO1_Slew", Make::offSlider },
    { "p_Mod1_Ctl1_Amt", Make::modAmount },    { "p_Mod1_Ctl2_Amt", Make::modAmount },
    { "p_Mod1_Ctl3_Amt", Make::modAmount },    { "p_LFO2_Phase", Make::offSlider },
    { "p_LFO2_DutyCycle", Make::offSlider },   { "p_LFO2_Delay", Make::offSlider },
    { "p_LFO2_Delay_Ramp", Make::offSlider },  { "p_LFO2_Slew", Make::offSlider },
    { "p_Mod2_Ctl1_Amt", Make::modAmount },    { "p_Mod2_Ctl2_Amt", Make::modAmount },
    { "p_Mod2_Ctl3_Amt", Make::modAmount },    { "p_Mod3_Amt", Make::offSlider },
    { "p_Mod4_Amt", Make::offSlider },         { "p_F_EG_Decay_Curve", Make::offSlider },
    { "p_F_EG_Rel_Curve", Make::offSlider },   { "p_F_EG_Decay_Exp", Make::offButton },
    { "p_F_EG_Rel_Exp", Make::offButton },     { "p_A_EG_Rel_Curve", Make::offSlider },
    { "p_A_EG_Decay_Curve", Make::offSlider }, { "p_Output_Volume", Make::offSlider },
    { "p_A_EG_Decay_Exp", Make::offButton },   { "p_A_EG_Rel_Exp", Make::offButton },
    { "p_Output_Mute", Make::offButton },      { "p_Release_On", Make::offButton },
    { "p_F_EG_Sync_Mode", Make::offSwitch },   { "p_A_EG_Sync_Mode", Make::offSwitch },
    { "p_Pitch_Wheel_Dest", Make::list },      { "p_Arp_Clk_Div", Make::list },
    { "p_Mod1_Pgm_Dest", Make::list },         { "p_LFO1_Clk_Div", Make::list },
    { "p_LFO2_Clk_Div", Make::list },          { "p_Note_Priority", Make::list },
    { "p_F_EG_Clk_Div", Make::list },          { "p_Bend_Up_Amt", Make::list },
    { "p_Bend_Down_Amt", Make::list },         { "p_A_EG_Clk_Div", Make::list },
    { "p_Mod1_Ctl4_Src", Make::list },         { "p_Arp_Sync_Src ", Make::list },
    { "p_Mod2_Ctl4_Src", Make::list },         { "p_Mod2_Pgm_Dest", Make::list },
    { "p_Mod1_Pgm_Src", Make::list },          { "p_Mod2_Pgm_Src", Make::list },
    { "p_KB_Transpose", Make::list },          { "p_KB_Octave", Make::list },
    { "p_Seq_MW_Ctrl", Make::toggle },         { "p_Seq_ModOnly", Make::toggle },
    { "p_Arp_Step1_Reset", Make::toggle },     { "p_Mod1_Ctl4_Amt", Make::modAmount },
    { "p_Mod2_Ctl4_Amt", Make::modAmount },    { "p_Seq_Mod_Dest", Make::list },
    { "p_Mod_Wheel", Make::wheel },            { "p_LFO1_Swing_Sync", Make::toggle },
    { "p_LFO2_Swing_Sync", Make::toggle },     { "p_A_EG_GateSrc", Make::list },
    { "p_F_EG_GateSrc", Make::list },          { "p_F_EG_Attk_Curve", Make::offSlider },
    { "p_A_EG_Attk_Curve", Make::offSlider },  { "p_A_EG_Attk_Exp", Make::attackCurve },
    { "p_Arp_BF_Mode", Make::bfMode },
};

//==============================================================================
// The lists' items: id = the parameter's value + 1.
using Items = std::vector<std::pair<int, const char*>>;

// Numbers the texts in the order they are written. Ids start at 1 because a ComboBox uses 0 for no
// selection, so the first text stands for value 0. The order is therefore part of what a parameter
// value means: a text put in the middle shifts the ones after it.
Items numbered (std::initializer_list<const char*> texts, int firstId = 1)
{
    Items items;
    int id = firstId;
    // Only the pointer is kept, which is enough for string literals, as they live as long as the
    // program.
    for (auto* text : texts)
        items.push_back ({ id++, text });
    return items;
}

// Shared by the five clock division lists. The static is built on the first call and stays at one
// address, which the references in ListSpec rely on. As an example, "1/4" is the eleventh text, so
// it has id 11 and stands for value 10.
const Items& clockDivisions()
{
    static const Items items = numbered ({ "4", "2.", "2", "1.", "1", "1/2.", "1T", "1/2", "1/4T.", "1/2T", "1/4", "1/8.", "1/4T",
                                           "1/8", "1/16.", "1/8T", "1/16", "1/16T", "1/32", "1/32T", "1/64T" });
    return items;
}

// A list of the engine's destination table.
template <std::size_t size>
Items itemsOf (const dizoda::modulation_destinations::Items<size>& list)
{
    // The ids come from the engine's table and are not counted here, so the page and the engine
    // agree on them even if the table has gaps or another order.
    Items items;
    for (const auto& [id, text] : list.item)
        items.push_back ({ id, text });
    return items;
}

// Used by the program destination lists of both modulations. Their specs mark them as long, so the
// constructor fills them.
const Items& programDestinations()
{
    static const Items items = itemsOf (dizoda::modulation_destinations::programList);
    return items;
}

const Items& sequenceModulationDestinations()
{
    static const Items items = itemsOf (dizoda::modulation_destinations::sequencerList);
    return items;
}

// The number in the text equals the value: "12" is the thirteenth text, with id 13 and value 12.
const Items& bendRanges()
{
    static const Items items = numbered ({ " 0", " 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", "10", "11", "12",
                                           "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23", "24" });
    return items;
}

// The trailing blanks belong to the text: addListItems() hands it to TRANS as it stands, so a
// translation has to use the same key, blanks included.
const Items& controllerSources()
{
    static const Items items = numbered ({ "BREATH  ", "FLT EG  ", "AMP EG  ", "LFO1    ", "LFO2    " });
    return items;
}

// Both modulations choose from this one list, so a change of order changes the meaning of both
// source parameters.
const Items& programSources()
{
    static const Items items = numbered ({ "FILT EG", "AMP EG", "CONST ON", "SINE LFO", "NOIS.LFO", "OSC1 PCH", "OSC2 PCH", "SEQ NOTE",
                                           "SEQ VEL", "SEQ MOD", "PRESSURE", "VELOCITY", "KB TRACK" });
    return items;
}

const Items& gateSources()
{
    static const Items items = numbered ({ "NOTES", "EXTERNAL", "BOTH" });
    return items;
}

// What makeList() and addListItems() need to know about one list.
struct ListSpec
{
    const char* name;
    // A reference, so several lists can share one set of items. It must be bound to an object that
    // outlives the specs, such as the statics here; a temporary from numbered() would be gone
    // before the list is filled.
    const Items& items;
    // Shown while no item is selected; makeList() passes it through TRANS.
    const char* nothingSelected;
    bool separatorAfterLast = false;
    bool isLong = false; // filled after the other controls exist; its texts are not translated
};

// The item lists are set up before the specs, which hold references to them. All are static, so
// every page object reads the same tables.
const std::vector<ListSpec>& listSpecs()
{
    static const Items wheelDestinations = numbered ({ "NONE", "OSC 1", "OSC 2", "BOTH" });
    static const Items priorities = numbered ({ "LOW", "HIGH", "LAST" });
    static const Items syncSources = numbered ({ "MIDI/TAP" });
    // OFF stands in the middle, as the thirteenth text: id 13, value 12. The twelve texts before
    // it go down, the twelve after it go up.
    static const Items transpositions = numbered ({ "-12", "-11", "-10", " -9", " -8", " -7", " -6", " -5", " -4", " -3", " -2", " -1", "OFF",
                                                    "  1", "  2", "  3", "  4", "  5", "  6", "  7", "  8", "  9", " 10", " 11", " 12" });
    // The middle text has id 3, so no shift is value 2, not 0.
    static const Items octaves = numbered ({ " -2", " -1", "  0", "  1", "  2" });

    // The two optional flags go by position: a lone true asks for the separator, while false, true
    // marks a long list.
    static const std::vector<ListSpec> specs = {
        { "p_Pitch_Wheel_Dest", wheelDestinations, "CHOOSE" },
        { "p_Arp_Clk_Div", clockDivisions(), "CHOOSE" },
        { "p_Mod1_Pgm_Dest", programDestinations(), "CHOOSE", false, true },
        { "p_LFO1_Clk_Div", clockDivisions(), "CHOOSE" },
        { "p_LFO2_Clk_Div", clockDivisions(), "CHOOSE" },
        { "p_Note_Priority", priorities, "CHOOSE" },
        { "p_F_EG_Clk_Div", clockDivisions(), "CHOOSE" },
        { "p_Bend_Up_Amt", bendRanges(), "0" },
        { "p_Bend_Down_Amt", bendRanges(), "0", true },
        { "p_A_EG_Clk_Div", clockDivisions(), "CHOOSE" },
        { "p_Mod1_Ctl4_Src", controllerSources(), "CHOOSE", true },
        { "p_Arp_Sync_Src ", syncSources, "CHOOSE" },
        { "p_Mod2_Ctl4_Src", controllerSources(), "CHOOSE", true },
        { "p_Mod2_Pgm_Dest", programDestinations(), "CHOOSE", false, true },
        { "p_Mod1_Pgm_Src", programSources(), "CHOOSE" },
        { "p_Mod2_Pgm_Src", programSources(), "CHOOSE" },
        { "p_KB_Transpose", transpositions, "0" },
        { "p_KB_Octave", octaves, "0" },
        { "p_Seq_Mod_Dest", sequenceModulationDestinations(), "CHOOSE", false, true },
        { "p_A_EG_GateSrc", gateSources(), "CHOOSE" },
        { "p_F_EG_GateSrc", gateSources(), "CHOOSE" },
    };
    return specs;
}

// Searches by exact name. The name must be in the table: jassert checks that in debug builds only,
// and the result is dereferenced in either case.
const ListSpec& listSpecFor (const juce::String& name)
{
    const auto& specs = listSpecs();
    const auto found = std::find_if (specs.begin(), specs.end(), [&] (const ListSpec& s) { return name == s.name; });
    jassert (found != specs.end());
    return *found;
}

// A clock division whose new position its rate takes while the sync switch is on: division, sync, rate.
struct LinkedRate
{
    // Parameter indices of the processor, not positions in a list.
    int division, sync, rate;
};

// These numbers have to be changed along with the processor's parameter order. No rate in the
// table is also a division, so one link cannot set off another.
constexpr LinkedRate linkedRates[] = {
    { 12, 3, 2 }, // "p_Arp_Clk_Div", "p_Arp_Sync", "p_Arp_Rate"
    { 26, 24, 22 }, // "p_LFO1_Clk_Div", "p_LFO1_Sync", "p_LFO1_Rate"
    { 51, 49, 47 }, // "p_LFO2_Clk_Div", "p_LFO2_Sync", "p_LFO2_Rate"
};

//==============================================================================
// The children's makers, one per kind of child; the page adds its listener to each.

// A knob, a wheel or a controller amount: the panel knob over 0..16383. The filter envelope's hold knob turns with a
// circular drag.
std::unique_ptr<juce::Slider> makeKnob (const Child& c)
{
    // The style follows the kind, and one name is singled out before the default applies. The
    // order of the tests matters only for knobs, since the wheels and amounts are decided first.
    auto knob = std::make_unique<DizodaSlider> (c.name);
    const auto style = c.make == Make::wheel       ? juce::Slider::LinearVertical
                       : c.make == Make::modAmount ? juce::Slider::LinearHorizontal
                       : juce::String (c.name) == "p_F_EG_Hold" ? juce::Slider::Rotary
                                                               : juce::Slider::RotaryVerticalDrag;
    dizoda::controls::setUpStepSlider (*knob, 16383, style);

    // The colour's alpha is 00, so the track is invisible; the wheels keep their default track.
    if (c.make != Make::wheel)
        knob->setColour (juce::Slider::trackColourId, juce::Colour (0x00ffffff));

    return knob;
}

// A plain juce::Slider with the same range as the knobs. Its thumb has a solid colour, while the
// track is fully transparent.
std::unique_ptr<juce::Slider> makeSwing (const Child& c)
{
    auto swing = std::make_unique<juce::Slider> (c.name);
    dizoda::controls::setUpStepSlider (*swing, 16383, juce::Slider::LinearHorizontal);
    swing->setColour (juce::Slider::thumbColourId, juce::Colour (0xffbbbbff));
    swing->setColour (juce::Slider::trackColourId, juce::Colour (0x00ffffff));
    return swing;
}

// The two-LED widgets: the attack curves and the arpeggiator's back-and-forth mode.
std::unique_ptr<juce::Slider> makeLedWidget (const Child& c)
{
    std::unique_ptr<juce::Slider> widget;

    // makeSlider() sends only attackCurve and bfMode here; another kind would end up in the else
    // branch as a back-and-forth widget.
    if (c.make == Make::attackCurve)
        widget = std::make_unique<Extended_AttackCurve> (c.name);
    else
        widget = std::make_unique<Arp_BF_Mode> (c.name);

    dizoda::controls::setUpStepSlider (*widget, 10, juce::Slider::Rotary);
    return widget;
}

// A plain rotary slider below the page: 0..1 for a switch, else 0..16383.
std::unique_ptr<juce::Slider> makeOffPageSlider (const Child& c)
{
    auto slider = std::make_unique<juce::Slider> (c.name);
    // The upper limit is the only difference between the two kinds. A switch made as a slider with
    // the steps 0 and 1 needs no button callback.
    dizoda::controls::setUpStepSlider (*slider, c.make == Make::offSwitch ? 1 : 16383, juce::Slider::RotaryVerticalDrag);
    return slider;
}

// The rectangular push switch; the ones below the page show their rest image under the mouse too.
std::unique_ptr<juce::ImageButton> makeSwitch (const Child& c)
{
    using dizoda::controls::imageOf;
    const auto off = imageOf (PanelExtended::pushbutton_rectangleOff_png, PanelExtended::pushbutton_rectangleOff_pngSize);
    const auto on = imageOf (PanelExtended::pushbutton_rectangleOn_png, PanelExtended::pushbutton_rectangleOn_pngSize);
    // The images are given in the order rest, mouse over, pressed. An ImageButton also shows the
    // pressed image while its toggle state is on, so one picture serves both.
    auto button = dizoda::controls::makeImageButton (c.name, { { off }, { c.make == Make::offButton ? off : juce::Image() }, { on } });
    // An ImageButton paints only its images, so this text does not appear on the page.
    button->setButtonText ("new button");
    return button;
}

std::unique_ptr<juce::Label> makeLabel (const Child& c)
{
    auto label = std::make_unique<juce::Label> (c.name, TRANS ("NOT YET IMPLEMENTED"));
    label->setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    label->setJustificationType (juce::Justification::centred);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::backgroundColourId, juce::Colour (0xffe6f75a));
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    return label;
}

// Returns null for the kinds that are not sliders; createChildren() uses that to go on to its
// other branches.
std::unique_ptr<juce::Slider> makeSlider (const Child& c)
{
    // Every kind is listed and there is no default, so the compiler can warn when a new kind is
    // not handled here.
    switch (c.make)
    {
        case Make::knob:
        case Make::wheel:
        case Make::modAmount: return makeKnob (c);
        case Make::swing: return makeSwing (c);
        case Make::attackCurve:
        case Make::bfMode: return makeLedWidget (c);
        case Make::offSlider:
        case Make::offSwitch: return makeOffPageSlider (c);
        case Make::toggle:
        case Make::offButton:
        case Make::list:
        case Make::label: break;
    }

    return nullptr;
}

// The result points into the layout table. Null means that the child has no place on the page,
// which the constructor and resized() use to tell the two groups apart.
const layout::Control* placedControl (const juce::String& name)
{
    for (const auto& c : layout::controls)
        if (name == c.name)
            return &c;
    return nullptr;
}
} // namespace

//==============================================================================
PanelExtended::PanelExtended (PluginAudioProcessor* p)
    : SoundPage (p, SoundPageBinding::extendedPage())
{
    // Comes first: the steps below use the children, and pitchWheel and arpSyncSource are set in
    // here.
    createChildren();

    backgroundImage = dizoda::controls::imageOf (extended_background_png, extended_background_pngSize);

    // The long lists were left empty by makeList() and get their items here, once.
    for (auto& child : children)
        if (auto* list = dynamic_cast<juce::ComboBox*> (child.get()))
            if (listSpecFor (list->getName()).isLong)
                addListItems (*list, true);

    // The change of size calls resized(), so the children and the pop-up must exist by now.
    setSize (layout::designWidth, layout::designHeight);

    // Buttons below the page are left out and keep their state when clicked.
    for (auto& child : children)
        if (auto* button = dynamic_cast<juce::ImageButton*> (child.get()))
            if (placedControl (button->getName()) != nullptr)
                button->setClickingTogglesState (true);

    // Set silently, so opening the page sends no pitch bend and does not overwrite the position
    // stored in the processor.
    pitchWheel->setValue (wheelCentre, juce::dontSendNotification);
    // Id 1 is the list's only item, so there is always something shown as selected from the start.
    arpSyncSource->setSelectedId (1, juce::dontSendNotification);

    returnSlidersToDefaultsOnDoubleClick();
    bindPopupLabel();
}

// The explicit loop fixes the order, which a vector does not promise for its elements. From the
// first reset on the vector holds null entries, and findControl() and resized() do not test for
// them, so neither may run during the loop.
PanelExtended::~PanelExtended()
{
    // The children go in creation order; the pop-up follows with the page's base.
    for (auto& child : children)
        child.reset();
}

void PanelExtended::createChildren()
{
    // Each child is added on top of the ones before it, so the table's order becomes the stacking
    // order.
    for (const auto& c : creationOrder)
    {
        std::unique_ptr<juce::Component> child;

        if (auto slider = makeSlider (c))
        {
            // The listener is added before the move, as slider is empty afterwards.
            slider->addListener (this);
            child = std::move (slider);
        }
        else if (c.make == Make::toggle || c.make == Make::offButton)
        {
            auto button = makeSwitch (c);
            button->addListener (this);
            child = std::move (button);
        }
        else if (c.make == Make::list)
        {
            // makeList() adds the listener itself, unlike the makers in the branches above.
            child = makeList (c.name);
        }
        else
        {
            child = makeLabel (c);
        }

        // The page only refers to the child; the vector owns it. When the vector grows, it moves
        // its pointers and not the components, so plain pointers such as arpSyncSource stay valid.
        addAndMakeVisible (*child);
        children.push_back (std::move (child));
    }

    // Needs the finished loop. The name must belong to a slider in creationOrder, since the
    // constructor uses the pointer without a test.
    pitchWheel = dynamic_cast<juce::Slider*> (findControl ("p_Pitch_Wheel"));
    // Made after the loop, so the pop-up lies above all the children. It is not in the vector and
    // resized() has to place it separately.
    valuePopup = std::make_unique<DizodaPopValue>();
    addAndMakeVisible (*valuePopup);
}

// A list the musician picks from; the long lists get their items once the page's other children exist.
std::unique_ptr<juce::ComboBox> PanelExtended::makeList (const char* name)
{
    const auto& spec = listSpecFor (name);
    // The trailing space is part of the name.
    const bool isSyncSource = juce::String (name) == "p_Arp_Sync_Src ";
    auto list = std::make_unique<juce::ComboBox> (name);
    dizoda::controls::setUpList (*list, TRANS (spec.nothingSelected));

    if (isSyncSource)
        list->setTextWhenNoChoicesAvailable ({});

    // Adding items does not notify listeners, so it does no harm that the listener is there before
    // the items.
    list->addListener (this);

    // A long list leaves here empty, and the constructor fills it.
    if (! spec.isLong)
        addListItems (*list, false);

    // A second, non-owning pointer, which the constructor uses to select the item. The list itself
    // goes to the caller.
    if (isSyncSource)
        arpSyncSource = list.get();

    return list;
}

// Run once per list, as a second run would add the same ids again. longLists has to agree with the
// spec's isLong, as it decides whether the texts are translated.
void PanelExtended::addListItems (juce::ComboBox& list, bool longLists)
{
    const auto& spec = listSpecFor (list.getName());

    // TRANS returns the text itself when there is no translation for it.
    for (const auto& [id, text] : spec.items)
        list.addItem (longLists ? juce::String (text) : TRANS (text), id);

    if (spec.separatorAfterLast)
        list.addSeparator();
}

// Returns the first child with exactly this name, or null. The pop-up is not among the children
// and cannot be found this way.
juce::Component* PanelExtended::findControl (const juce::String& name) const
{
    for (auto& child : children)
        if (child->getName() == name)
            return child.get();
    return nullptr;
}

//==============================================================================
void PanelExtended::paint (juce::Graphics& g)
{
    // Stretches the whole image over the page at its current size. The last argument asks for the
    // image's own colours; true would use it as a mask for the current brush.
    g.drawImage (backgroundImage, 0, 0, getWidth(), getHeight(), 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight(), false);
}

void PanelExtended::resized()
{
    for (auto& child : children)
    {
        if (const auto* placed = placedControl (child->getName()))
        {
            // Computed from the current size, so these children scale with the page.
            const auto b = layout::boundsAt (*placed, getWidth(), getHeight());
            child->setBounds (b.x, b.y, b.w, b.h);
        }
        else
        {
            // Bounds below the page are used as they are and do not scale. A child found in
            // neither table keeps the bounds it has.
            for (const auto& off : layout::offPage)
                if (child->getName() == off.name)
                    child->setBounds (off.bounds.x, off.bounds.y, off.bounds.w, off.bounds.h);
        }
    }

    // Covers a resize that comes before createChildren() has made the pop-up. Its layout entry
    // must exist, as the result of the lookup is dereferenced untested.
    if (valuePopup != nullptr)
    {
        const auto b = layout::boundsAt (*placedControl (""), getWidth(), getHeight());
        valuePopup->setBounds (b.x, b.y, b.w, b.h);
    }
}

//==============================================================================
void PanelExtended::sliderDragEnded (juce::Slider* slider)
{
    // Letting go of the wheel brings it back to the centre, like a sprung hardware wheel.
    if (slider == pitchWheel)
    {
        slider->setVelocityBasedMode (false);
        // The synchronous notification runs sliderValueChanged() before this call returns, so the
        // centre position is sent as a bend and the base class below already finds the wheel at
        // rest. If the wheel is at the centre already, nothing is sent.
        pitchWheel->setValue (wheelCentre, juce::sendNotificationSync);
    }

    SoundPage::sliderDragEnded (slider);
}

void PanelExtended::sliderValueChanged (juce::Slider* slider)
{
    // The wheel takes the shared road like the other sliders; the MIDI bend comes on top of it.
    SoundPage::sliderValueChanged (slider);

    if (slider == pitchWheel)
        sendPitchBend ((int) pitchWheel->getValue());
}

void PanelExtended::comboBoxChanged (juce::ComboBox* list)
{
    // Without a binding there is no parameter to set, so the choice has no effect beyond the list.
    if (binding == nullptr)
        return;

    // The binding handles the choice and gives back the parameter's index; a negative result ends
    // the matter here.
    const int index = binding->comboBoxChanged (*list);

    if (index >= 0)
        followDivisionWithRate (index);
}

// The opposite direction, a rate knob that moves its clock division, belongs to PanelEditor. As an
// example, a change of parameter 12 while parameter 3 is not 0 copies the value of 12 to parameter
// 2. With sync off the rate is left alone.
void PanelExtended::followDivisionWithRate (int divisionIndex)
{
    for (const auto& link : linkedRates)
        if (link.division == divisionIndex && processor->getParameter (link.sync) != 0.0f)
            processor->setParameter (link.rate, processor->getParameter (link.division));
}

void PanelExtended::sendPitchBend (int position)
{
    // Keeps the position within 14 bits, the range of a pitch bend message.
    position = juce::jlimit (0, 16383, position);
    const auto* prefs = processor != nullptr ? processor->getPropertiesFile() : nullptr;
    // Without a settings file, or without the entry in it, the preference counts as 0. The result
    // must be a channel from 1 to 16, because the next step puts it less one into the low four
    // bits of the status byte.
    const int channel = dizoda::protocol::channelFromPreference (prefs != nullptr ? prefs->getIntValue ("midi_channel_in", 0) : 0);

    if (processor != nullptr)
    {
        // The low seven bits go first, then the high seven. Position 8192 gives the bytes 0x00 and
        // 0x40, and 16383 gives 0x7F twice; channel 3 makes the status byte 0xE2.
        processor->sendMidiMessage (juce::MidiMessage (0xE0 | (channel - 1), position & 0x7F, (position >> 7) & 0x7F));
        // Stored so that updateParametersFromFilter() can show the wheel where it was last sent.
        processor->pitchWheel = position;
    }
}

//==============================================================================
void PanelExtended::updateParametersFromFilter()
{
    if (binding == nullptr)
        return;

    binding->refreshControls();
    // Without notification, or showing the stored position would send it out as a new bend.
    pitchWheel->setValue (processor->pitchWheel.load(), juce::dontSendNotification);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
