// The overall control style: looks by kind and exact size, for the direct children of a page only.
#include "Dizoda_NumSlider.h"
#include "EditorLook.h"
#include "SequencerModAmountSlider.h"

#include <gtest/gtest.h>

namespace
{
enum class Kind
{
    slider,
    button,
    numSlider
};

// Hands back each kind as a plain component, so the table test treats them all alike. The empty
// pointer after the switch is reached only by a value outside the enum.
std::unique_ptr<juce::Component> make (Kind kind)
{
    switch (kind)
    {
        case Kind::slider: return std::make_unique<juce::Slider> ("s");
        case Kind::button: return std::make_unique<juce::TextButton> ("b");
        case Kind::numSlider: return std::make_unique<Dizoda_NumSlider> ("n");
    }
    return {};
}
} // namespace

TEST (OverallStyle, LooksFollowKindAndExactSize)
{
    EditorLook look;
    juce::LookAndFeel_V4 previous;

    struct Row
    {
        Kind kind;
        int w, h;
        juce::LookAndFeel* expected; // nullptr: unchanged
    };

    // The rows sit on both sides of each limit: 126 x 127 still gets the big knob, 126 x 128 does
    // not. Width and height are not interchangeable, as 72 x 78 against 78 x 72 shows. A slider of
    // no listed size falls back to `setupSliderThumb`, while a button of no listed size keeps the
    // look it had.
    const Row rows[] = {
        { Kind::slider, 126, 126, &look.knobBig },
        { Kind::slider, 126, 127, &look.knobBig },
        { Kind::slider, 126, 128, &look.setupSliderThumb },
        { Kind::slider, 72, 78, &look.knobSmall280 },
        { Kind::slider, 78, 72, &look.setupSliderThumb },
        { Kind::slider, 34, 167, &look.wheel },
        { Kind::slider, 76, 88, &look.chickenheadX6 },
        { Kind::slider, 76, 87, &look.chickenheadX4 },
        { Kind::slider, 200, 20, &look.setupSliderThumb },
        { Kind::numSlider, 60, 20, &look.setupSliderThumb },
        { Kind::numSlider, 126, 126, &look.knobBig },
        { Kind::button, 36, 24, &look.pushbuttonRectangle },
        { Kind::button, 36, 25, &look.pushbuttonRectangle },
        { Kind::button, 26, 26, &look.pushbuttonRound },
        { Kind::button, 36, 26, nullptr },
        { Kind::button, 24, 36, nullptr },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.w) + " x " + juce::String (row.h));
        juce::Component page;
        auto child = make (row.kind);
        // A look set beforehand makes "unchanged" testable: the rows with nullptr must still
        // answer with this very object.
        child->setLookAndFeel (&previous);
        // The size has to be set before the styling call, which chooses the look by it.
        child->setSize (row.w, row.h);
        // The page does not own a child added by pointer. `child` is declared after `page`, so it
        // is destroyed first and takes itself off the page.
        page.addAndMakeVisible (child.get());

        look.setOverallStyle (&page);

        // Addresses are compared, so the child must use the editor's own look object and not
        // merely one of the same class.
        EXPECT_EQ (&child->getLookAndFeel(), row.expected != nullptr ? row.expected : &previous);
        if (row.kind == Kind::button)
        {
            // This holds for every button row, also for 36 x 26, whose look stays as it was.
            EXPECT_EQ (child->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        }
        if (auto* slider = dynamic_cast<juce::Slider*> (child.get()))
        {
            // A click moves the slider to the pointer. Velocity dragging is set up but switched
            // off, and the user can swap to it with a modifier key.
            EXPECT_TRUE (slider->getSliderSnapsToMousePosition());
            EXPECT_DOUBLE_EQ (slider->getVelocitySensitivity(), 0.5);
            EXPECT_EQ (slider->getVelocityThreshold(), 1);
            EXPECT_DOUBLE_EQ (slider->getVelocityOffset(), 0.0);
            EXPECT_TRUE (slider->getVelocityModeIsSwappable());
            EXPECT_FALSE (slider->getVelocityBasedMode());
        }
        child->setLookAndFeel (nullptr);
    }
}

TEST (OverallStyle, SelectionListsTurnAmberOnTheDisplayLook)
{
    EditorLook look;
    juce::Component page;
    juce::ComboBox box ("list");
    box.setSize (100, 20);
    page.addAndMakeVisible (box);

    look.setOverallStyle (&page);

    const juce::Colour amber (200, 150, 50);
    EXPECT_EQ (&box.getLookAndFeel(), &look.comboboxQuartzMonoFont);
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), amber);
    EXPECT_EQ (box.findColour (juce::ComboBox::arrowColourId), amber);
    EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (box.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    box.setLookAndFeel (nullptr);
}

// The list's colours are its own (a page that gives it another look later keeps them) and reach the text label
// it shows, also over a colour the list had before.
TEST (OverallStyle, SelectionListColoursAreTheListsOwnAndReachItsTextLabel)
{
    EditorLook look;
    juce::LookAndFeel_V4 later;
    juce::Component page;
    juce::ComboBox box ("list");
    // Red is set first, so the amber found below proves that styling replaces a colour the list
    // already had.
    box.setColour (juce::ComboBox::textColourId, juce::Colours::red);
    box.setSize (100, 20);
    page.addAndMakeVisible (box);

    look.setOverallStyle (&page);
    // Changing the look after the styling separates the two sources of colour: one that came from
    // the first look would be lost here.
    box.setLookAndFeel (&later);

    const juce::Colour amber (200, 150, 50);
    for (int id : { juce::ComboBox::textColourId, juce::ComboBox::arrowColourId, juce::ComboBox::buttonColourId,
                    juce::ComboBox::outlineColourId, juce::ComboBox::backgroundColourId })
    {
        SCOPED_TRACE (id);
        // `findColour` alone would also accept a colour supplied by the look; this is true only
        // for one set on the box itself.
        EXPECT_TRUE (box.isColourSpecified (id));
    }
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), amber);
    EXPECT_EQ (box.findColour (juce::ComboBox::outlineColourId), juce::Colours::transparentBlack);

    // A combo box does not expose its label, so it is looked for among the children. This comes
    // after the look change because a new look makes the box build a new label.
    juce::Label* shown = nullptr;
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            shown = label;
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->findColour (juce::Label::textColourId), amber);
    box.setLookAndFeel (nullptr);
}

TEST (OverallStyle, NumericLabelsKeepTheirHeightInTheDisplayFont)
{
    EditorLook look;
    juce::Component page;
    Dizoda_NumSlider num ("n");
    num.setSize (60, 20);
    num.setLookAndFeel (&look.setupSliderThumb); // the look it gets, so no look change resets its label
    num.getLabel()->setFont (juce::Font (17.0f));
    page.addAndMakeVisible (num);

    look.setOverallStyle (&page);

    auto* label = num.getLabel();
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (200, 150, 50));
    // While a value is being typed the label is black on white, not amber.
    EXPECT_EQ (label->findColour (juce::Label::backgroundWhenEditingColourId), juce::Colours::white);
    EXPECT_EQ (label->findColour (juce::Label::textWhenEditingColourId), juce::Colours::black);
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 17.0f);
    // Only the typeface comes from the display font; the height stays the 17 set above.
    EXPECT_EQ (label->getFont().getTypefaceName(), look.displayFont().getTypefaceName());
    // A scale of 1 keeps long numbers from being squeezed horizontally to fit.
    EXPECT_FLOAT_EQ (label->getMinimumHorizontalScale(), 1.0f);
    num.setLookAndFeel (nullptr);
}

TEST (OverallStyle, OnlyDirectChildrenAreStyled)
{
    EditorLook look;
    juce::Component page, group;
    juce::Slider grandchild ("knob");
    juce::LookAndFeel_V4 previous;
    grandchild.setLookAndFeel (&previous);
    // As a direct child, a slider of this size would get the big knob, so only the nesting can
    // explain that it stays unchanged.
    grandchild.setSize (126, 126);
    group.addAndMakeVisible (grandchild);
    page.addAndMakeVisible (group);

    look.setOverallStyle (&page);
    // A null page has no expectation of its own: the call just has to return.
    look.setOverallStyle (nullptr);

    EXPECT_EQ (&grandchild.getLookAndFeel(), &previous);
    // 1.0 is JUCE's default; a styled slider would have 0.5.
    EXPECT_DOUBLE_EQ (grandchild.getVelocitySensitivity(), 1.0);
    // Needed here: `previous` is declared after the slider and so is destroyed before it.
    grandchild.setLookAndFeel (nullptr);
}
