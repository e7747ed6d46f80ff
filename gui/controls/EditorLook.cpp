/*
 * Gives the controls of a page their common look. The constructor prepares the fonts and the list
 * colours, and setOverallStyle() then walks a page's direct children and styles each by its type.
 * For sliders and buttons the exact pixel size selects the look, so the children must have their
 * final sizes before the call. Controls of the same size share one look object.
 */
#include "EditorLook.h"

#include "EmbeddedFonts.h"

namespace
{
// The style's texts and list arrows.
const juce::Colour amber (200, 150, 50);
} // namespace

EditorLook::EditorLook()
{
    using namespace dizoda::fonts;
    futuraFont = makeFont (futura());
    digitalFont = makeFont (digital());
    digitalBoldFont = makeFont (digitalBold());
    quartzProBoldFont = makeFont (quartzProBold());
    quartzMonoFont = makeFont (quartzMono());
    gothamBookFont = makeFont (gothamBook());

    futuraFont.setHeight (13.0f);
    digitalFont.setHeight (13.0f);
    digitalBoldFont.setHeight (13.0f);
    quartzProBoldFont.setHeight (16.0f);
    quartzMonoFont.setHeight (windowsFontHeights ? 20.0f : 11.0f);
    gothamBookFont.setHeight (13.0f);

    // Filled last colour first: copyAllExplicitColoursTo walks them backwards, so a list receives them in the order
    // the style has always set them.
    listColours.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    listColours.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    listColours.setColour (juce::ComboBox::buttonColourId, juce::Colours::transparentBlack);
    listColours.setColour (juce::ComboBox::textColourId, amber);
    listColours.setColour (juce::ComboBox::arrowColourId, amber);
}

EditorLook::~EditorLook() = default;

//==============================================================================
#include "Dizoda_NumSlider.h"
#include "SequencerModAmountSlider.h"
#include "SetupVarianceSlider.h"

namespace
{
void colourValueLabel (juce::Label& label)
{
    // The first three colours apply while the value is shown, the last three while it is edited.
    label.setColour (juce::Label::textColourId, amber);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::white);
    label.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    label.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
}
} // namespace

juce::Font EditorLook::displayFont() const
{
    // The height is fixed at 11 here, whatever height the constructor gave the font.
    return quartzMonoFont.withHeight (11.0f);
}

juce::LookAndFeel* EditorLook::sliderLookForSize (int w, int h)
{
    // The sizes must match exactly. A slider of 126 x 125 falls through to the last line and gets
    // the setup slider's look, so resizing a control on a page can change its appearance.
    if (w == 126 && (h == 126 || h == 127))
        return &knobBig;
    if (w == 72 && h == 78)
        return &knobSmall280;
    if (w == 34 && h == 167)
        return &wheel;
    if (w == 76 && h == 88)
        return &chickenheadX6;
    if (w == 76 && h == 87)
        return &chickenheadX4;
    return &setupSliderThumb;
}

juce::LookAndFeel* EditorLook::buttonLookForSize (int w, int h)
{
    if (w == 36 && (h == 24 || h == 25))
        return &pushbuttonRectangle;
    if (w == 26 && h == 26)
        return &pushbuttonRound;
    // Null means that no look is meant for this size, and the caller then leaves the button's own
    // look in place.
    return nullptr;
}

void EditorLook::setOverallStyle (juce::Component* page)
{
    if (page == nullptr)
        return;

    // The type tests are independent, not alternatives: a Dizoda_NumSlider is also a juce::Slider
    // and so gets both the slider settings and the label styling below. Children of children are
    // not visited.
    for (auto* child : page->getChildren())
    {
        const int w = child->getWidth(), h = child->getHeight();

        if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            slider->setSliderSnapsToMousePosition (true);
            // Sets only the parameters of velocity mode and lets a modifier key switch to it; the
            // mode itself is not turned on here.
            slider->setVelocityModeParameters (0.5, 1, 0.0, true);
            slider->setLookAndFeel (sliderLookForSize (w, h));
        }

        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
        {
            // The colours are copied onto the box itself, so they win over those of the look set
            // below, and a later change to listColours does not reach it.
            listColours.copyAllExplicitColoursTo (*box);
            box->setMouseCursor (juce::MouseCursor::PointingHandCursor);
            box->setLookAndFeel (&comboboxQuartzMonoFont);
        }

        if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
            if (auto* look = buttonLookForSize (w, h))
                button->setLookAndFeel (look);
        }

        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            editor->setFont (displayFont());

        juce::Label* numLabel = nullptr;
        if (auto* num = dynamic_cast<Dizoda_NumSlider*> (child))
            numLabel = num->getLabel();
        else if (auto* variance = dynamic_cast<SetupVarianceSlider*> (child))
            numLabel = variance->getLabel();

        if (numLabel != nullptr)
        {
            colourValueLabel (*numLabel);
            // Takes over the typeface but keeps the label's own height, which a Dizoda_NumSlider
            // derives from its size: 12.5 for a slider 20 high.
            numLabel->setFont (displayFont().withHeight (numLabel->getFont().getHeight()));
            numLabel->setMinimumHorizontalScale (1.0f);
        }

        if (auto* modAmount = dynamic_cast<SequencerModAmountSlider*> (child))
        {
            if (auto* label = modAmount->getLabel())
            {
                colourValueLabel (*label);
                // Unlike the number labels above, this one gets the fixed display height of 11.
                label->setFont (displayFont());
            }
        }
    }
}
