/*
 * Checks three value sliders that show their number as text in a label: a modulation amount in
 * percent, a pitch variance in cents and a whole number with a display offset. Static text
 * functions are tested directly; the other tests set a range, type into the label or send mouse
 * events, then compare the slider's value with the label's text. Label updates can come through
 * the message loop, so many checks pump messages first. Tables of cases run on one slider in
 * order, so a row with unreadable text depends on the value left by the row before it.
 */
#include "Dizoda_NumSlider.h"
#include "MouseSupport.h"
#include "SequencerModAmountSlider.h"
#include "SetupVarianceSlider.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using dizoda::test::pumpMessages;

namespace
{
// Types into a slider's label as the user would when closing its editor.
template <typename S>
void type (S& slider, const juce::String& text)
{
    // Setting the text with a notification tells the label's listeners just as a finished edit
    // does. The pump then lets any queued slider update run before the caller compares value and
    // text.
    slider.getLabel()->setText (text, juce::sendNotification);
    pumpMessages (10);
}
} // namespace

TEST (NumericSliders, DisplayTexts)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // The percentage is rounded, and a result of zero reads OFF. 81 of 16383 is 0.49 percent and
    // so still OFF, while 82 is 0.501 percent and becomes the first value shown as 1%.
    for (auto c : { Case { 0, "OFF" }, Case { 81, "OFF" }, Case { 82, "1%" }, Case { 8192, "50%" }, Case { 16383, "100%" } })
        EXPECT_EQ (SequencerModAmountSlider::displayText (c.value), c.text) << c.value;
    // The variance value counts tenths of a cent, so 221 shows as 22.1 and the decimal is kept
    // even when it is zero.
    for (auto c : { Case { 0, "0.0 c" }, Case { 220, "22.0 c" }, Case { 221, "22.1 c" }, Case { 400, "40.0 c" } })
        EXPECT_EQ (SetupVarianceSlider::displayText (c.value), c.text) << c.value;
    // The shown number is value plus offset, cut to a whole number and not rounded: 63.9 + 1 is
    // 64.9 and shows 64.
    EXPECT_EQ (Dizoda_NumSlider::displayText (100, -100), "0");
    EXPECT_EQ (Dizoda_NumSlider::displayText (0, -128), "-128");
    EXPECT_EQ (Dizoda_NumSlider::displayText (63.9, 1), "64");
}

TEST (NumericSliders, FreshSlidersShowZero)
{
    // No range, value or pump comes before these checks, so the constructors alone must set the
    // starting text and the size.
    SequencerModAmountSlider amount ("p_Seq_Mod_Amt");
    SetupVarianceSlider variance ("pitch_variance_int");
    Dizoda_NumSlider number ("SequenceFirstStep");
    EXPECT_EQ (amount.getLabel()->getText(), "OFF");
    EXPECT_EQ (variance.getLabel()->getText(), "0.0 c");
    EXPECT_EQ (number.getLabel()->getText(), "0");
    EXPECT_EQ (number.getBounds(), juce::Rectangle<int> (55, 20));
    EXPECT_EQ (variance.getBounds(), juce::Rectangle<int> (70, 20));
    EXPECT_EQ (amount.getBounds(), juce::Rectangle<int> (40, 20));
}

TEST (NumericSliders, ModulationAmountTypedInPercent)
{
    SequencerModAmountSlider amount ("p_Seq_Mod_Amt");
    amount.setRange (0, 16383, 1);
    struct Case
    {
        const char* typed;
        double value;
        const char* shown;
    };
    // Typed percentages are scaled to 16383 and rounded: 50 gives 8191.5 and so 8192, 25 gives
    // 4095.75 and so 4096. A negative entry is clamped to 0 and reads OFF. Typing OFF holds no
    // number, so it does not set 0: the value of the row before stays and its text comes back.
    for (auto c : { Case { "100%", 16383, "100%" }, Case { "50", 8192, "50%" }, Case { "-5", 0, "OFF" }, Case { "25", 4096, "25%" }, Case { "OFF", 4096, "25%" } })
    {
        type (amount, c.typed);
        EXPECT_EQ (amount.getValue(), c.value) << c.typed;
        EXPECT_EQ (amount.getLabel()->getText(), c.shown) << c.typed;
    }
}

TEST (NumericSliders, VarianceTypedInCents)
{
    SetupVarianceSlider variance ("pitch_variance_int");
    variance.setRange (0, 400, 1);
    struct Case
    {
        const char* typed;
        double value;
        const char* shown;
    };
    // Cents are multiplied by ten and rounded, so 22.07 becomes 220.7 and then 221. 45 would be
    // 450 and is clamped to the range's top of 400. A trailing unit is ignored, and text without a
    // number restores the previous 30.
    for (auto c : { Case { "22.07", 221, "22.1 c" }, Case { "45", 400, "40.0 c" }, Case { "3 c", 30, "3.0 c" }, Case { "cents", 30, "3.0 c" } })
    {
        type (variance, c.typed);
        EXPECT_EQ (variance.getValue(), c.value) << c.typed;
        EXPECT_EQ (variance.getLabel()->getText(), c.shown) << c.typed;
    }
}

TEST (NumericSliders, VarianceOpensForTypingOnRightButtonOnly)
{
    SetupVarianceSlider variance ("pitch_variance_int");
    variance.setRange (0, 400, 1);
    const juce::Point<float> centre (35.0f, 10.0f);
    // The double click goes first, while no editor is open, so the check after it proves that this
    // gesture alone does not open one.
    variance.mouseDoubleClick (dizoda::test::mouseEvent (variance, centre, centre, {}, 2));
    EXPECT_FALSE (variance.getLabel()->isBeingEdited());
    variance.mouseDown (dizoda::test::mouseEvent (variance, centre, centre, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_TRUE (variance.getLabel()->isBeingEdited());
    // Passing true discards the editor's contents, so closing it changes no value.
    variance.getLabel()->hideEditor (true);
}

TEST (NumericSliders, NumberWithOffsetTypedAndClamped)
{
    Dizoda_NumSlider number ("cv");
    number.setRange (0, 200, 1);
    // The offset also moves the value to the one that shows as 0: with an offset of -100 that is
    // 100, which lies inside the range 0..200.
    number.setOffset (-100);
    pumpMessages (5);
    EXPECT_EQ (number.getValue(), 100);
    EXPECT_EQ (number.getLabel()->getText(), "0");
    struct Case
    {
        const char* typed;
        double value;
        const char* shown;
    };
    // "1.9" reads 19: the point is not among the characters kept (the instrument's numbers are whole).
    for (auto c : { Case { "-100", 0, "-100" }, Case { "250", 200, "100" }, Case { "1.9", 119, "19" }, Case { "abc", 119, "19" } })
    {
        // Typed text is in shown units, so the value is the typed number minus the offset, clamped
        // to the range: -100 gives 0, and 250 gives 350, which is cut to 200 and shows 100. Text
        // with no digits keeps the 119 of the row before.
        type (number, c.typed);
        EXPECT_EQ (number.getValue(), c.value) << c.typed;
        EXPECT_EQ (number.getLabel()->getText(), c.shown) << c.typed;
    }
}

TEST (NumericSliders, AnOffsetThatLeavesTheValueStillShows)
{
    // The ratchet count: range 0..7 shown 1..8; its value stays 0 when the offset comes.
    Dizoda_NumSlider ratchet ("p_Ratchet_Count");
    ratchet.setRange (0, 7, 1);
    ratchet.setOffset (1);
    EXPECT_EQ (ratchet.getValue(), 0);
    // Read without pumping: the value did not change, so no value change can refresh the label,
    // and setOffset has to do it itself.
    EXPECT_EQ (ratchet.getLabel()->getText(), "1");
    ratchet.setValue (7, juce::dontSendNotification);
    EXPECT_TRUE (dizoda::test::pumpUntil ([&] { return ratchet.getLabel()->getText() == "8"; }));
}

TEST (NumericSliders, CentreBarForSignedAmounts)
{
    Dizoda_NumSlider modulation ("Modulation");
    modulation.setRange (0, 255, 1);
    modulation.setOffset (-128);
    // The second flag asks for a bar drawn from the centre. The ordinary slider bar is then
    // hidden, and centreBarExtent gives the span to fill.
    modulation.setDisplayBar (true, true);
    pumpMessages (5);
    EXPECT_EQ (modulation.getValue(), 128);
    EXPECT_EQ (modulation.getLabel()->getText(), "0");
    EXPECT_FALSE (modulation.getSliderBar()->isVisible());
    const double w = 256.0;
    // A width of 256 makes one value step one pixel wide, so the spans can be read as values. The
    // middle value 128 gives an empty span, 0 fills from the left edge to the middle, and 255
    // fills from the middle to 255, one pixel short of the width.
    EXPECT_EQ (Dizoda_NumSlider::centreBarExtent (128, w), juce::Range<double> (128, 128));
    EXPECT_EQ (Dizoda_NumSlider::centreBarExtent (0, w), juce::Range<double> (0, 128));
    EXPECT_EQ (Dizoda_NumSlider::centreBarExtent (255, w), juce::Range<double> (128, 255));

    Dizoda_NumSlider velocity ("Velocity");
    velocity.setRange (0, 127, 1);
    velocity.setDisplayBar (true, false);
    EXPECT_TRUE (velocity.getSliderBar()->isVisible());
    velocity.setValue (100, juce::dontSendNotification);
    pumpMessages (5);
    EXPECT_EQ (velocity.getSliderBar()->getValue(), 100) << "offset 0, range 0..127: the bar shows the value";
}

TEST (NumericSliders, ValueFromElsewhereWaitsWhileTyping)
{
    Dizoda_NumSlider number ("SequenceLastStep");
    number.setRange (1, 64, 1);
    number.setValue (10, juce::dontSendNotification);
    pumpMessages (5);
    // The label is made editable on double click, and losing the focus would keep the typed text.
    // The editor is then opened from code, without a mouse event.
    number.getLabel()->setEditable (false, true, false);
    number.getLabel()->showEditor();
    ASSERT_TRUE (number.getLabel()->isBeingEdited());
    // The slider takes 20 at once, but the label must not change under the user's typing. Closing
    // the editor does not catch up either: the label still reads 10 until the next change, to 21,
    // refreshes it.
    number.setValue (20, juce::dontSendNotification);
    pumpMessages (5);
    EXPECT_EQ (number.getLabel()->getText(), "10");
    number.getLabel()->hideEditor (true);
    EXPECT_EQ (number.getLabel()->getText(), "10") << "until the next change";
    number.setValue (21, juce::dontSendNotification);
    pumpMessages (5);
    EXPECT_EQ (number.getLabel()->getText(), "21");
}

// Both sliders are labels on one base: each keeps its own label face and its own way into typing.
TEST (NumericSliders, EachLabelSliderKeepsItsFaceAndHowTypingOpens)
{
    SequencerModAmountSlider amount ("p_Seq_Mod_Amt");
    SetupVarianceSlider variance ("pitch_variance_int");
    struct Case
    {
        ValueLabelSlider* slider;
        float fontHeight;
        juce::Justification justification;
        bool opensOnDoubleClick;
    };
    for (auto c : { Case { &amount, 13.0f, juce::Justification::centredLeft, true }, Case { &variance, 12.5f, juce::Justification::centredRight, false } })
    {
        auto* label = c.slider->getLabel();
        SCOPED_TRACE (label->getName().toStdString());
        c.slider->setSize (c.slider->getWidth(), 20);
        // Both sliders are already 20 high, so setSize changes nothing and would not trigger a
        // layout. The direct call makes sure the label has been laid out.
        c.slider->resized();
        EXPECT_EQ (label->getBounds(), c.slider->getLocalBounds());
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), c.fontHeight);
        EXPECT_EQ (label->getJustificationType(), c.justification);
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xfffb9532));
        EXPECT_FALSE (c.slider->isScrollWheelEnabled());
        // This point lies inside both sliders, which are 40 and 70 wide.
        const juce::Point<float> centre (10.0f, 10.0f);
        c.slider->mouseDoubleClick (dizoda::test::mouseEvent (*c.slider, centre, centre, {}, 2));
        EXPECT_EQ (label->isBeingEdited(), c.opensOnDoubleClick);
        // Closes the editor in the case that opened one; in the other case there is nothing to
        // close.
        label->hideEditor (true);
    }
}
