/*
 * Builds a routing panel from the tables layout::controls and layout::arrows: a row becomes a
 * drop-down list or a drag slider, and an arrow is tied by index to the slider it steps. The
 * constructor creates the children before it sets the size, because the size change runs
 * resized(), which places them by proportion. A click on an arrow goes through buttonClicked() to
 * its slider, whose listeners then hear of the new value. The combo box and slider callbacks do
 * nothing here.
 */
#include "MappingCV.h"

#include "ControlFactories.h"
#include "Dizoda_NumSlider.h"
#include "EmbeddedFonts.h"
#include "MappingLayout.h"

#include <BinaryData.h>

namespace layout = dizoda::mapping_layout::cv;
namespace lists = dizoda::mapping_layout;

const char* const MappingCV::arrow_downOffcrop_png = BinaryData::arrow_downOffcrop_png;
const int MappingCV::arrow_downOffcrop_pngSize = BinaryData::arrow_downOffcrop_pngSize;
const char* const MappingCV::arrow_downOncrop_png = BinaryData::arrow_downOncrop_png;
const int MappingCV::arrow_downOncrop_pngSize = BinaryData::arrow_downOncrop_pngSize;
const char* const MappingCV::arrow_upOffcrop_png = BinaryData::arrow_upOffcrop_png;
const int MappingCV::arrow_upOffcrop_pngSize = BinaryData::arrow_upOffcrop_pngSize;
const char* const MappingCV::arrow_upOncrop_png = BinaryData::arrow_upOncrop_png;
const int MappingCV::arrow_upOncrop_pngSize = BinaryData::arrow_upOncrop_pngSize;
const char* const MappingCV::dizoda_editor_mapping_3cvs_area_png = BinaryData::dizoda_editor_mapping_3cvs_area_png;
const int MappingCV::dizoda_editor_mapping_3cvs_area_pngSize = BinaryData::dizoda_editor_mapping_3cvs_area_pngSize;
const char* const MappingCV::dizoda_editor_mapping_1cv_2gates_area_png = BinaryData::dizoda_editor_mapping_1cv_2gates_area_png;
const int MappingCV::dizoda_editor_mapping_1cv_2gates_area_pngSize = BinaryData::dizoda_editor_mapping_1cv_2gates_area_pngSize;

void applyButtonBehavior (juce::ImageButton* button)
{
    if (button != nullptr)
        dizoda::controls::setUpRepeatingArrow (*button);
}

namespace
{
// N is deduced from the array, so a list grows with its table. Ids start at 1 because
// juce::ComboBox keeps 0 for "nothing selected": "0V to +5V", at index 1 of cvRanges, gets id 2.
template <size_t N>
void addItems (juce::ComboBox& box, const char* const (&items)[N])
{
    for (size_t i = 0; i < N; ++i)
        box.addItem (TRANS (items[i]), (int) i + 1);
}

void fillList (juce::ComboBox& box, layout::List list)
{
    switch (list)
    {
        case layout::List::cvSource: addItems (box, lists::cvSources); break;
        // The separator takes no id of its own, so the three ranges keep ids 1 to 3.
        case layout::List::cvRange:
            addItems (box, lists::cvRanges);
            box.addSeparator();
            break;
        case layout::List::gateSource: addItems (box, lists::gateSources); break;
        case layout::List::gateLevel: addItems (box, lists::gateLevels); break;
        case layout::List::none: break;
    }
}

juce::Image cached (const char* data, int size)
{
    return dizoda::controls::imageOf (data, size);
}

// A control of the table: a list of its items, or (no list) a value dragged up and down.
std::unique_ptr<juce::Component> makeControl (const layout::Control& row, MappingCV& panel)
{
    if (row.list == layout::List::none)
    {
        auto slider = std::make_unique<Dizoda_NumSlider> (row.name);
        dizoda::controls::setUpSliderWithoutBox (*slider, layout::sliderMin, layout::sliderMax, juce::Slider::RotaryVerticalDrag);
        // The slider has no parent yet; the constructor adds it, whereas makeArrow() adds its
        // arrow to the panel itself.
        slider->addListener (&panel);
        return slider;
    }

    auto box = std::make_unique<juce::ComboBox> (row.name);
    dizoda::controls::setUpList (*box, {});
    fillList (*box, row.list);
    box->addListener (&panel);
    return box;
}

// An arrow: dim at rest (the first a little less dim), tinted yellow under the mouse, bright while held.
std::unique_ptr<juce::ImageButton> makeArrow (int index, MappingCV& panel)
{
    const bool up = layout::arrows[index].up;
    const auto dim = up ? cached (MappingCV::arrow_upOffcrop_png, MappingCV::arrow_upOffcrop_pngSize)
                        : cached (MappingCV::arrow_downOffcrop_png, MappingCV::arrow_downOffcrop_pngSize);
    const auto bright = up ? cached (MappingCV::arrow_upOncrop_png, MappingCV::arrow_upOncrop_pngSize)
                           : cached (MappingCV::arrow_downOncrop_png, MappingCV::arrow_downOncrop_pngSize);

    auto arrow = std::make_unique<juce::ImageButton>();
    panel.addAndMakeVisible (*arrow);
    arrow->setButtonText (TRANS ("new button"));
    arrow->addListener (&panel);
    // The faces go in the order rest, mouse over, held.
    dizoda::controls::setFaces (*arrow, { { dim, index == 0 ? 0.839f : 0.8f, {} },
                                          { dim, 1.0f, juce::Colour::fromRGBA (255, 255, 0, 48) },
                                          { bright, 1.0f, {} } });
    applyButtonBehavior (arrow.get());
    return arrow;
}
} // namespace

MappingCV::MappingCV()
{
    // numControls and numArrows must not exceed the lengths of the layout tables, which are
    // indexed without a bounds check; they match at 20 and 16.
    for (int i = 0; i < numControls; ++i)
    {
        controls[(size_t) i] = makeControl (layout::controls[i], *this);
        addAndMakeVisible (*controls[(size_t) i]);
    }

    for (int i = 0; i < numArrows; ++i)
        arrows[(size_t) i] = makeArrow (i, *this);

    upperBackground = cached (dizoda_editor_mapping_3cvs_area_png, dizoda_editor_mapping_3cvs_area_pngSize);
    lowerBackground = cached (dizoda_editor_mapping_1cv_2gates_area_png, dizoda_editor_mapping_1cv_2gates_area_pngSize);

    // layout is the cv namespace, so this is 318 by 552, not the page's 1440 by 328. It must
    // follow the creation of the children: resized() skips empty pointers, so children made later
    // would have no bounds until the next resize.
    setSize (layout::designWidth, layout::designHeight);

    // The values show in the panel's font, 0 to 200 shown as -100 to 100.
    panelFont = dizoda::fonts::makeFont (dizoda::fonts::quartzMono());

    for (auto& c : controls)
        if (auto* s = dynamic_cast<Dizoda_NumSlider*> (c.get()))
            if (auto* label = s->getLabel())
                label->setFont (panelFont.withHeight (panelFont.getHeight() * 0.85f));

    for (auto& c : controls)
        if (auto* s = dynamic_cast<Dizoda_NumSlider*> (c.get()))
            s->setOffset (layout::sliderOffset);
}

MappingCV::~MappingCV() = default;

void MappingCV::paint (juce::Graphics& g)
{
    // drawImage() takes its opacity from the current colour, hence the opaque colour first. At a
    // height of 552 each image fills 276 pixels.
    g.setColour (juce::Colours::black);
    g.drawImage (upperBackground, 0, 0, proportionOfWidth (1.0f), proportionOfHeight (0.5f), 0, 0,
                 upperBackground.getWidth(), upperBackground.getHeight());
    g.setColour (juce::Colours::black);
    g.drawImage (lowerBackground, 0, proportionOfHeight (0.5f), proportionOfWidth (1.0f), proportionOfHeight (0.5f), 0, 0,
                 lowerBackground.getWidth(), lowerBackground.getHeight());
}

void MappingCV::resized()
{
    const int w = getWidth(), h = getHeight();

    // At 318 by 552 the first row gets x 0.0220 * 318 = 7, y 0.0109 * 552 = 6, width 296 and
    // height 19, all rounded.
    for (int i = 0; i < numControls; ++i)
        if (controls[(size_t) i] != nullptr)
            controls[(size_t) i]->setBounds (layout::boundsAt (layout::controls[i], w, h));

    for (int i = 0; i < numArrows; ++i)
        if (arrows[(size_t) i] != nullptr)
            arrows[(size_t) i]->setBounds (layout::boundsAt (layout::arrows[i], w, h));
}

void MappingCV::comboBoxChanged (juce::ComboBox*) {}

void MappingCV::sliderValueChanged (juce::Slider*) {}

void MappingCV::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < numArrows; ++i)
    {
        if (arrows[(size_t) i].get() != button)
            continue;

        // a.control is a position in layout::controls, so reordering that table means renumbering
        // the arrows.
        const auto& a = layout::arrows[i];
        if (auto* slider = dynamic_cast<juce::Slider*> (controls[(size_t) a.control].get()))
        {
            // Clamping makes an up arrow at 200 or a down arrow at 0 leave the value as it is, and
            // setValue() then notifies nobody.
            const auto next = juce::jlimit (slider->getMinimum(), slider->getMaximum(), slider->getValue() + a.step);
            // Asynchronous, so the slider's listeners run later from the message loop and not
            // inside this click.
            slider->setValue (next, juce::sendNotificationAsync);
        }
        return;
    }
}
