#include "PanelMapping.h"

#include "ControlFactories.h"
#include "DataFolder.h"
#include "KnobGestures.h"
#include "Dizoda_NumSlider.h"
#include "MappingCV.h"
#include "MappingEdits.h"
#include "MappingLayout.h"
#include "MappingMap.h"
#include "ParameterRoad.h"
#include "PluginProcessor.h"
#include "SysexReader.h"

#include <BinaryData.h>

#include <iterator>

namespace layout = dizoda::mapping_layout;
namespace edits = dizoda::mapping;

const char* const PanelMapping::mapping_background_png = BinaryData::mapping_background_png;
const int PanelMapping::mapping_background_pngSize = BinaryData::mapping_background_pngSize;
const char* const PanelMapping::pushbutton_rectangleOff_png = BinaryData::pushbutton_rectangleOff_png;
const int PanelMapping::pushbutton_rectangleOff_pngSize = BinaryData::pushbutton_rectangleOff_pngSize;
const char* const PanelMapping::pushbutton_rectangleOn_png = BinaryData::pushbutton_rectangleOn_png;
const int PanelMapping::pushbutton_rectangleOn_pngSize = BinaryData::pushbutton_rectangleOn_pngSize;

namespace
{
template <size_t N>
void addItems (juce::ComboBox& box, const char* const (&items)[N], int firstId)
{
    for (size_t i = 0; i < N; ++i)
        box.addItem (TRANS (items[i]), firstId + (int) i);
}

// A list's item texts, translated once for all the lists that carry them.
template <size_t N>
juce::StringArray translated (const char* const (&items)[N])
{
    juce::StringArray texts;
    texts.ensureStorageAllocated ((int) N);
    for (size_t i = 0; i < N; ++i)
        texts.add (TRANS (items[i]));
    return texts;
}

void addItems (juce::ComboBox& box, const juce::StringArray& texts, int firstId)
{
    for (int i = 0; i < texts.size(); ++i)
        box.addItem (texts[i], firstId + i);
}

// The CV-input preferences and the parameters that carry them in the current preset.
struct CvInput
{
    const char* key;
    const char* parameter;
};

constexpr CvInput cvInputs[] = { { "ext_vol_map", "Ext_Vol_Map" }, { "ext_pitch_map", "Ext_Pitch_Map" },
                                 { "ext_gate_map", "Ext_Gate_Map" }, { "ext_gate_invert", "Ext_Gate_Invert" } };

const char* parameterOf (const juce::String& key)
{
    for (const auto& c : cvInputs)
        if (key == c.key)
            return c.parameter;
    return nullptr;
}

//==============================================================================
// How the page's own children are made, in their creation order (= stacking and focus order), which is not the
// layout table's order: each maker names the page's member and what its kind leaves open, adds the child to the
// page and sets it up.
using Make = void (*) (PanelMapping&, const layout::Control&);

template <auto member>
auto& create (PanelMapping& page, const layout::Control& c)
{
    auto& child = dizoda::controls::makeMember<member> (page, c.componentName);
    page.addAndMakeVisible (child);
    return child;
}

// A CV input's list of targets: one of the engine's destination lists (the layout's continuousTargets and
// gateTargets are their texts; a template argument must name the whole list).
template <auto member, const auto& targets>
void list (PanelMapping& page, const layout::Control& c)
{
    jassert (c.kind == layout::Kind::list);
    auto& box = create<member> (page, c);
    dizoda::controls::setUpList (box, {});
    addItems (box, targets.text, 1);
    box.addListener (&page);
}

// A push key that lights while held; the toggles start toggling at the page's first showing.
template <auto member>
void key (PanelMapping& page, const layout::Control& c)
{
    jassert (c.kind == layout::Kind::toggle || c.kind == layout::Kind::actionButton);
    auto& button = create<member> (page, c);
    button.addListener (&page);
    const auto rest = dizoda::controls::imageOf (PanelMapping::pushbutton_rectangleOff_png, PanelMapping::pushbutton_rectangleOff_pngSize);
    const auto lit = dizoda::controls::imageOf (PanelMapping::pushbutton_rectangleOn_png, PanelMapping::pushbutton_rectangleOn_pngSize);
    dizoda::controls::setFaces (button, { { rest }, { rest }, { lit } });
}

// A viewport that scrolls its content up and down, and owns it.
template <auto member, typename Content>
void viewport (PanelMapping& page, const layout::Control& c)
{
    jassert (c.kind == layout::Kind::viewport);
    auto& view = create<member> (page, c);
    view.setScrollBarsShown (true, false, false, false);
    view.setScrollBarThickness (layout::scrollBarThickness);
    view.setViewedComponent (new Content(), true);
}

struct Child
{
    const char* member; // its row in the layout table
    Make make;
};

using P = PanelMapping;

const Child creationOrder[] = {
    { "extVolCombo", list<&P::extVolCombo, dizoda::modulation_destinations::cvInputTargets> },
    { "extPitchCombo", list<&P::extPitchCombo, dizoda::modulation_destinations::cvInputTargets> },
    { "extGateCombo", list<&P::extGateCombo, dizoda::modulation_destinations::gateInputTargets> },
    { "mapPerPresetButton", key<&P::mapPerPresetButton> },
    { "gateInvertButton", key<&P::gateInvertButton> },
    { "restoreMappingsButton", key<&P::restoreMappingsButton> },
    { "ccGridViewport", viewport<&P::ccGridViewport, MappingMap> },
    { "cvViewport", viewport<&P::cvViewport, MappingCV> },
};

static_assert (std::size (creationOrder) == std::size (layout::controls), "every control of the layout table is made once");
} // namespace

PanelMapping::PanelMapping (PluginAudioProcessor* p, PageContext c)
    : processor (p), context (std::move (c))
{
    for (const auto& child : creationOrder)
        child.make (*this, layout::control (child.member));

    backgroundImage = dizoda::controls::imageOf (mapping_background_png, mapping_background_pngSize);

    for (auto* view : { ccGridViewport.get(), cvViewport.get() })
        view->getVerticalScrollBar().setLookAndFeel (&scrollBarLook);

    setSize (layout::designWidth, layout::designHeight);

    // The CC grid (119 rows of a button, a label and a list) is built at the page's first showing: nothing reads
    // it before, and every list told of a new parent or colour rebuilds its text box, so a grid built here would
    // rebuild 119 text boxes each time the page, the editor and the container are put together.
}

PanelMapping::~PanelMapping()
{
    stopTimer (graceTimer);

    for (auto* c : ccCombos)
        c->removeListener (this);
    for (auto* b : ccButtons)
        b->removeListener (this);

    // The grid's rows and the routing panel go before the looks they use (the rows' arrays are declared before the
    // looks, so they are emptied here). Each row leaves the grid on its own (a child deleted out of a living parent
    // is told nothing) and nothing hands a look back: every list told of a new look or a new parent rebuilds its
    // text box.
    ccCombos.clear();
    ccLabels.clear();
    ccButtons.clear();
    cvViewport = nullptr;
    ccGridViewport = nullptr;

    // The CV-input lists drop their look; they and the keys go with their members, declared after the looks.
    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
}

MappingMap* PanelMapping::getMap() const
{
    return ccGridViewport != nullptr ? dynamic_cast<MappingMap*> (ccGridViewport->getViewedComponent()) : nullptr;
}

MappingCV* PanelMapping::getRoutingPanel() const
{
    return cvViewport != nullptr ? dynamic_cast<MappingCV*> (cvViewport->getViewedComponent()) : nullptr;
}

//==============================================================================
// What every row of the CC grid shares, made once for the 119 rows.
struct PanelMapping::RowShared
{
    juce::Image frame = dizoda::controls::imageOf (BinaryData::window_png, BinaryData::window_pngSize);
    juce::StringArray targets = translated (layout::ccTargets);
    juce::String unassigned = TRANS (edits::unassignedText);
};

namespace
{
// A row's list: "unassigned", then what a controller of its class may take.
void setUpGridList (juce::ComboBox& box, int cc, const juce::StringArray& targets, const juce::String& unassigned)
{
    dizoda::controls::setUpList (box, unassigned);
    box.addItem (unassigned, 1);
    box.addSeparator();
    box.setColour (juce::ComboBox::textColourId, juce::Colour (0xff745a11));

    switch (layout::ccClass (cc))
    {
        case layout::CcClass::reserved:
            box.clear (juce::dontSendNotification);
            box.setEnabled (false);
            box.setText (TRANS (edits::reservedText), juce::dontSendNotification);
            box.setTextWhenNothingSelected (TRANS (edits::reservedText));
            break;
        case layout::CcClass::notOffered:
            box.setEnabled (false);
            box.setTextWhenNothingSelected (TRANS (edits::disabledText));
            break;
        case layout::CcClass::assignable:
            addItems (box, targets, layout::firstCcTargetId);
            break;
    }
}
} // namespace

void PanelMapping::buildComboboxes()
{
    for (auto* c : ccCombos)
        c->setLookAndFeel (nullptr);
    ccCombos.clear();
    ccLabels.clear();
    ccButtons.clear();

    auto* map = getMap();
    const RowShared shared;

    for (int cc = layout::firstCc; cc <= layout::lastCc; ++cc)
        addGridRow (*map, cc, shared);

    positionElements();
}

void PanelMapping::addGridRow (MappingMap& map, int cc, const RowShared& shared)
{
    const juce::String number (cc);

    auto* button = ccButtons.add (new juce::ImageButton (number));
    map.addAndMakeVisible (button);
    dizoda::controls::setFaces (*button, { { shared.frame }, {}, {} });
    button->addListener (this);

    auto* label = ccLabels.add (new juce::Label ("new label", number));
    map.addAndMakeVisible (label);
    label->setFont (juce::Font (14.0f, juce::Font::plain));
    dizoda::controls::setUpFixedLabel (*label, juce::Justification::centred, juce::Colours::black, number);
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setInterceptsMouseClicks (false, false);

    auto* box = ccCombos.add (new juce::ComboBox (number));
    map.addAndMakeVisible (box);
    setUpGridList (*box, cc, shared.targets, shared.unassigned);

    // The rows take the page's look and its listener as the page's own lists do.
    box->setLookAndFeel (&comboLook);
    box->addListener (this);
}

void PanelMapping::positionElements()
{
    const float s = (float) getWidth() / (float) layout::designWidth;
    const int comboHeight = extPitchCombo->getHeight();

    for (int i = 0; i < ccCombos.size() && i < ccLabels.size() && i < ccButtons.size(); ++i)
    {
        const auto row = layout::gridRow (i, s, comboHeight);
        ccButtons[i]->setBounds (row.button);
        ccLabels[i]->setBounds (row.label);
        ccLabels[i]->setFont (juce::Font (row.labelFontHeight, juce::Font::plain));
        ccCombos[i]->setBounds (row.combo);
    }
}

void PanelMapping::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));
    g.drawImage (backgroundImage, 0, 0, getWidth(), proportionOfHeight (layout::backgroundHeight), 0, 0, backgroundImage.getWidth(),
                 backgroundImage.getHeight());
}

void PanelMapping::resized()
{
    const int w = getWidth(), h = getHeight();
    const std::pair<juce::Component*, const char*> placed[] = {
        { extPitchCombo.get(), "extPitchCombo" },       { extVolCombo.get(), "extVolCombo" },
        { extGateCombo.get(), "extGateCombo" },         { gateInvertButton.get(), "gateInvertButton" },
        { mapPerPresetButton.get(), "mapPerPresetButton" }, { restoreMappingsButton.get(), "restoreMappingsButton" },
        { cvViewport.get(), "cvViewport" },             { ccGridViewport.get(), "ccGridViewport" },
    };

    for (const auto& [component, member] : placed)
        if (component != nullptr)
            component->setBounds (layout::boundsAt (layout::control (member), w, h));

    const float s = (float) w / (float) layout::designWidth;
    const auto scaled = [s] (int length) { return (int) ((float) length * s); };

    if (auto* map = getMap())
        map->setSize (scaled (layout::gridWidth), scaled (layout::gridHeight));
    if (auto* panel = getRoutingPanel())
        panel->setSize (scaled (layout::cv::designWidth), scaled (layout::cv::designHeight));

    for (auto* v : { ccGridViewport.get(), cvViewport.get() })
        if (v != nullptr)
            v->setScrollBarThickness (scaled (layout::scrollBarThickness));

    positionElements();
}

void PanelMapping::visibilityChanged()
{
    // The first showing styles the lists and hooks up the routing panel (that one comes as the editor adds the
    // page, before it hides it); the first showing inside the editor builds the CC grid.
    if (! isVisible())
        return;

    setComboboxesLook();

    if (getParentComponent() != nullptr)
        buildGridOnce();

    recallSettingsFromPrefs();
}

void PanelMapping::buildGridOnce()
{
    if (ccCombos.isEmpty())
        buildComboboxes();
}

//==============================================================================
void PanelMapping::setComboboxesLook()
{
    if (! styleApplied)
    {
        mapPerPresetButton->setClickingTogglesState (true);
        gateInvertButton->setClickingTogglesState (true);

        for (auto* c : { extVolCombo.get(), extPitchCombo.get(), extGateCombo.get() })
            c->setLookAndFeel (&comboLook);

        setMappingCvLookAndFeel();
        styleApplied = true;

        // The styling put the routing lists on their first item: show the parameters again.
        updateParametersFromFilter();
    }

    styleApplied = true;
}

void PanelMapping::setMappingCvLookAndFeel()
{
    auto* panel = getRoutingPanel();
    if (panel == nullptr)
        return;

    for (auto* child : panel->getChildren())
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
        {
            box->setLookAndFeel (&comboLookSmall);
            box->setSelectedId (1, juce::dontSendNotification);
            box->addListener (this);
        }
        else if (auto* slider = dynamic_cast<Dizoda_NumSlider*> (child))
        {
            slider->addListener (this);
        }
    }
}

//==============================================================================
void PanelMapping::startGracePeriod()
{
    startTimer (graceTimer, 1000);
}

void PanelMapping::timerCallback (int timerId)
{
    if (timerId != graceTimer)
        return;

    recentlyEdited = false;
    stopTimer (graceTimer);
}

void PanelMapping::comboBoxChanged (juce::ComboBox* combo)
{
    if (combo == nullptr)
        return;

    startGracePeriod();

    if (combo == extVolCombo.get() || combo == extPitchCombo.get() || combo == extGateCombo.get())
        return cvInputChosen (*combo);

    const int index = processor->getParameterIDFromName (combo->getName());

    if (index >= 0)
        routingListChosen (*combo, index);
    else if (ccCombos.contains (combo))
        ccTargetChosen (*combo);
}

void PanelMapping::cvInputChosen (juce::ComboBox& combo)
{
    const auto key = combo.getName();
    const auto* row = settings.findRow (key);
    const int code = dizoda::findCvCodeForLabel (processor->cvSpecialValues, combo.getText());

    // A text that is no target's label has no code to send.
    if (row == nullptr || code < 0)
        return;

    if (row->isSent())
        dizoda::SettingsBinding::send (*processor, dizoda::SettingsBinding::makeMessage (row->sysexId, code));

    if (auto* prefs = processor->getPropertiesFile())
    {
        prefs->setValue (key, code);
        prefs->saveIfNeeded();
    }

    // The preset's field and its host parameter move together, so a later push of the parameter cannot bring an
    // old value back.
    if (const auto* parameter = parameterOf (key))
    {
        const int index = processor->getParameterIDFromName (parameter);
        if (index >= 0)
            ParameterRoad::hostOnly.setNative (*processor, index, (float) code);
    }
}

void PanelMapping::ccTargetChosen (juce::ComboBox& combo)
{
    if (combo.getText() == TRANS (edits::unassignedText))
        combo.setSelectedId (0, juce::dontSendNotification);

    const int cc = combo.getName().getIntValue();
    bool changed;
    {
        const juce::ScopedLock sl (processor->ccMappingLock);
        changed = edits::assignCc (processor->ccMapping, cc, combo.getText());
    }

    if (! changed)
        return;

    recallSettingsFromPrefs();
    processor->sendCCMappingToHardware();
}

void PanelMapping::routingListChosen (juce::ComboBox& combo, int index)
{
    ParameterRoad::timedGesture.setNative (*processor, index, (float) (combo.getSelectedId() - 1));
}

void PanelMapping::sliderValueChanged (juce::Slider* slider)
{
    if (slider == nullptr)
        return;

    const int index = processor->getParameterIDFromName (slider->getName());
    if (index < 0)
        return;

    KnobGestures::mappingNumber.valueChanged (*slider, processor->parametersManager.getDefaultValue (index));
    ParameterRoad::hostOnly.setNative (*processor, index, (float) slider->getValue());
}

void PanelMapping::buttonClicked (juce::Button* button)
{
    recentlyEdited = true;
    startGracePeriod();

    if (button == mapPerPresetButton.get() || button == gateInvertButton.get())
        toggleClicked (*button);
    else if (button == restoreMappingsButton.get())
        restoreMappings();
}

void PanelMapping::toggleClicked (juce::Button& button)
{
    const auto key = button.getName();
    const auto* row = settings.findRow (key);
    const int state = button.getToggleState() ? 1 : 0;

    if (row != nullptr && row->isSent())
        dizoda::SettingsBinding::send (*processor, dizoda::SettingsBinding::makeMessage (row->sysexId, state));

    if (const auto* parameter = parameterOf (key))
    {
        const int index = processor->getParameterIDFromName (parameter);
        if (index >= 0)
            ParameterRoad::hostOnly.set (*processor, index, (float) state);
    }

    if (auto* prefs = processor->getPropertiesFile())
    {
        prefs->setValue (key, state == 1);
        prefs->saveIfNeeded();
    }
}

EditorDialogs& PanelMapping::dialogs() const
{
    // The editor's dialogs (tests answer them there); JUCE's own while the page has no editor.
    return context.dialogs();
}

void PanelMapping::restoreMappings()
{
    juce::Component::SafePointer<PanelMapping> page (this);

    dialogs().askOkCancel (TRANS ("Warning"), TRANS ("This will restore all mappings to factory default values.") + "\n\n" + TRANS ("Are you sure ?"),
                           [page] (bool confirmed)
                           {
                               if (page == nullptr || ! confirmed)
                                   return;

                               auto* p = page->processor;
                               const int sysexId = p->getPropertiesFile() != nullptr ? p->getPropertiesFile()->getIntValue ("sysex_id", 0) : 0;
                               p->createAndSendSysex (edits::restoreMappingText (sysexId));

                               if (! page->mapPerPresetButton->getToggleState())
                                   for (auto* c : { page->extPitchCombo.get(), page->extVolCombo.get(), page->extGateCombo.get() })
                                       c->setSelectedId (1, juce::sendNotificationAsync);

                               p->requestGlobal();
                               p->requestMapping();
                           });
}

//==============================================================================
void PanelMapping::recallSettingsFromPrefs()
{
    if (recentlyEdited)
        return;

    auto* prefs = processor->getPropertiesFile();
    if (prefs == nullptr)
        return;

    for (auto* combo : { extPitchCombo.get(), extVolCombo.get(), extGateCombo.get() })
    {
        const auto key = combo->getName();
        if (settings.findRow (key) == nullptr)
            continue;

        combo->setText (edits::cvLabelForCode (processor->cvSpecialValues, prefs->getIntValue (key, 0)), juce::dontSendNotification);
    }

    for (auto* toggle : { gateInvertButton.get(), mapPerPresetButton.get() })
    {
        const auto key = toggle->getName();
        if (settings.findRow (key) == nullptr || prefs->getValue (key).isEmpty())
            continue;

        toggle->setToggleState (prefs->getIntValue (key) != 0, juce::dontSendNotification);
    }

    recallGridFromMap();
}

void PanelMapping::recallGridFromMap()
{
    for (auto* c : ccCombos)
        c->setSelectedId (0, juce::dontSendNotification);

    juce::ValueTree map;
    {
        const juce::ScopedLock sl (processor->ccMappingLock);
        map = processor->ccMapping.createCopy();
    }

    for (int i = 0; i < map.getNumProperties(); ++i)
    {
        const auto name = map.getPropertyName (i);
        const int cc = name.toString().getIntValue();

        if (cc < layout::firstCc || cc > layout::lastCc || layout::ccClass (cc) == layout::CcClass::reserved)
            continue;

        // (none before the grid's first showing)
        if (auto* box = ccCombos[cc - 1])
            box->setText (map[name].toString(), juce::dontSendNotification);
    }
}

void PanelMapping::updateParametersFromFilter()
{
    auto* panel = getRoutingPanel();
    if (panel == nullptr)
        return;

    for (auto* child : panel->getChildren())
    {
        const int index = processor->getParameterIDFromName (child->getName());
        if (index < 0)
            continue;

        const auto value = processor->parametersManager.getValue (index);

        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            slider->setValue (juce::jlimit (slider->getMinimum(), slider->getMaximum(), (double) value), juce::dontSendNotification);
        else if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            box->setSelectedId (juce::roundToInt (value) + 1, juce::dontSendNotification);
    }
}
