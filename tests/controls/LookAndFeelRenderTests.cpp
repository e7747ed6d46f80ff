/*
 * Checks which part of its artwork each look-and-feel paints, and where, by rendering real
 * controls and reading pixels back. Most tests replace the embedded picture with a strip whose
 * frames differ in colour, so the colour at a control's centre tells which frame was drawn; a
 * separate test pins the sizes of the embedded pictures. Scroll bars and the setup slider's thumb
 * are drawn straight onto a canvas with chosen coordinates, which makes exact edges testable.
 * Looks are declared before the controls that use them and so outlive them.
 */
#include "RenderSupport.h"

#include "Chickenhead_x4_LookAndFeel.h"
#include "Chickenhead_x6_LookAndFeel.h"
#include "EditorLook.h"
#include "HorizontalScrollBarLookAndFeel.h"
#include "Knob_big_LookAndFeel.h"
#include "Knob_small_280_LookAndFeel.h"
#include "Pushbutton_rectangle_LookAndFeel.h"
#include "Pushbutton_round_LookAndFeel.h"
#include "SetupSliderThumbLookAndFeel.h"
#include "VerticalScrollBarLookAndFeel.h"
#include "Wheel_LookAndFeel.h"

#include <gtest/gtest.h>

using namespace dizoda::test;

namespace
{
// Holds a slider wearing the look under test and reports the frame painted for a value. The look
// is only referenced, so it must outlive this object.
struct SliderWith
{
    explicit SliderWith (juce::LookAndFeel& lf, juce::Slider::SliderStyle style, double maximum, int w, int h)
    {
        slider.setSliderStyle (style);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // An interval of 0 keeps values unsnapped, and the wide limits stop the slider itself from
        // clamping -200 or 20000 before the look sees them.
        slider.setRange (-100000.0, 100000.0, 0.0); // let the test reach values outside the control's range
        juce::ignoreUnused (maximum);
        slider.setLookAndFeel (&lf);
        slider.setSize (w, h);
    }
    // Runs before the slider member is destroyed, so the slider no longer refers to the look by
    // the time the look goes away.
    ~SliderWith() { slider.setLookAndFeel (nullptr); }

    int frameAt (double value)
    {
        slider.setValue (value, juce::dontSendNotification);
        return centreFrame (slider);
    }

    juce::Slider slider;
};
} // namespace

TEST (ImageLookAndFeels, EmbeddedArtworkHasTheDocumentedSizes)
{
    EditorLook look;
    // Strip heights are frame count times frame height: 128 * 78 = 9984 here, 128 * 126 = 16128
    // for the big knob, 6 * 88 = 528 and 4 * 88 = 352 for the pointer knobs, 128 * 165 = 21120 for
    // the wheel.
    EXPECT_EQ (look.knobSmall280.image.getBounds(), juce::Rectangle<int> (72, 9984));
    EXPECT_EQ (look.knobBig.image.getBounds(), juce::Rectangle<int> (126, 16128));
    EXPECT_EQ (look.chickenheadX6.image.getBounds(), juce::Rectangle<int> (76, 528));
    EXPECT_EQ (look.chickenheadX4.image.getBounds(), juce::Rectangle<int> (76, 352));
    EXPECT_EQ (look.wheel.image.getBounds(), juce::Rectangle<int> (32, 21120));
    EXPECT_EQ (look.setupSliderThumb.image.getBounds(), juce::Rectangle<int> (25, 25));
    EXPECT_EQ (look.pushbuttonRectangle.image.getBounds(), juce::Rectangle<int> (36, 96));
    EXPECT_EQ (look.pushbuttonRound.image.getBounds(), juce::Rectangle<int> (26, 104));
    VerticalScrollBarLookAndFeel vertical;
    for (auto* image : { &vertical.topImage, &vertical.bodyImage, &vertical.bottomImage })
        EXPECT_EQ (image->getBounds(), juce::Rectangle<int> (12, 10));
    HorizontalScrollBarLookAndFeel horizontal;
    EXPECT_EQ (horizontal.capImage.getBounds(), juce::Rectangle<int> (38, 18));
    // Every knob frame in use has a visible pointer on an opaque centre.
    for (int frame : { 3, 64, 124 })
        EXPECT_EQ (look.knobBig.image.getPixelAt (63, frame * 126 + 61).getAlpha(), 255);
}

TEST (ImageLookAndFeels, BothKnobsDrawTheFrameOfTheValue)
{
    Knob_big_LookAndFeel big;
    // The frames are only 3 rows high, unlike the real artwork, so the right colour appears only
    // if the look takes the frame height from the image it holds.
    big.image = colourStrip (128, 4, 3);
    Knob_small_280_LookAndFeel small;
    small.image = colourStrip (128, 4, 3);
    SliderWith bigKnob (big, juce::Slider::RotaryVerticalDrag, 16383, 126, 127);
    SliderWith smallKnob (small, juce::Slider::RotaryVerticalDrag, 16383, 72, 78);
    struct Case
    {
        double value;
        int frame;
    };
    // Values 0 to 16383 span frames 3 to 124, about 135.4 per frame, so 135 gives 3.997 and rounds
    // to 4. Values outside are not cut to that span: -200 gives about 1.5 and shows frame 2, while
    // 20000 would pass the end of the strip and stops at its last frame, 127.
    for (auto c : { Case { 0, 3 }, Case { 135, 4 }, Case { 16383, 124 }, Case { -200, 2 }, Case { 20000, 127 } })
    {
        EXPECT_EQ (bigKnob.frameAt (c.value), c.frame) << c.value;
        EXPECT_EQ (smallKnob.frameAt (c.value), c.frame) << c.value;
    }
}

TEST (ImageLookAndFeels, PointerKnobsDrawTheFrameNamedByTheValue)
{
    Chickenhead_x6_LookAndFeel six;
    six.image = colourStrip (6, 4, 4);
    Chickenhead_x4_LookAndFeel four;
    four.image = colourStrip (4, 4, 4);
    SliderWith sixKnob (six, juce::Slider::RotaryVerticalDrag, 5, 76, 88);
    SliderWith fourKnob (four, juce::Slider::RotaryVerticalDrag, 3, 76, 88);
    for (int v = 0; v < 6; ++v)
        EXPECT_EQ (sixKnob.frameAt (v), v);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ (fourKnob.frameAt (v), v);
    // Beyond the strip nothing is drawn.
    EXPECT_EQ (fourKnob.frameAt (7), -1);
}

TEST (ImageLookAndFeels, WheelStretchesTheFrameOverTheSlider)
{
    Wheel_LookAndFeel lf;
    lf.image = colourStrip (128, 32, 165);
    SliderWith wheel (lf, juce::Slider::LinearVertical, 16383, 34, 167);
    EXPECT_EQ (wheel.frameAt (0), 0);
    // About 128 values share a frame, with the change at the half: 64 / 128 = 0.5 already shows
    // frame 1, and 16192 / 128 = 126.5 shows the last one.
    EXPECT_EQ (wheel.frameAt (64), 1);
    EXPECT_EQ (wheel.frameAt (16192), 127);
    // The frame covers the whole slider, corners included.
    auto image = render (wheel.slider);
    // The slider still holds 16192, hence frame 127. Both points lie one pixel inside opposite
    // corners of the 34 by 167 slider.
    EXPECT_EQ (frameOf (image.getPixelAt (1, 1)), 127);
    EXPECT_EQ (frameOf (image.getPixelAt (32, 165)), 127);
}

TEST (ImageLookAndFeels, SliderThumbSitsAtNineTenthsOfThePosition)
{
    SetupSliderThumbLookAndFeel lf;
    lf.image = solid (25, 25, juce::Colours::red);
    juce::Image canvas (juce::Image::ARGB, 200, 50, true);
    juce::Graphics g (canvas);
    juce::Slider slider;
    slider.setSize (200, 50);
    // The background is drawn and checked first, because the thumb goes onto the same canvas.
    lf.drawLinearSliderBackground (g, 0, 0, 200, 50, 100.0f, 0, 200, juce::Slider::LinearHorizontal, slider);
    EXPECT_EQ (canvas.getPixelAt (10, 10).getAlpha(), 0) << "no track";
    lf.drawLinearSliderThumb (g, 0, 0, 200, 50, 100.0f, 0, 200, juce::Slider::LinearHorizontal, slider);
    // Position 100 puts the left edge at 0.9 * 100 = 90. The 25 pixel picture is stretched to the
    // slider's height of 50, so it fills columns 90 to 139 and rows 0 to 49.
    EXPECT_EQ (canvas.getPixelAt (89, 25).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (90, 0), juce::Colours::red);
    EXPECT_EQ (canvas.getPixelAt (139, 49), juce::Colours::red);
    EXPECT_EQ (canvas.getPixelAt (140, 25).getAlpha(), 0);
}

TEST (ImageLookAndFeels, PushButtonsShowTheToggleState)
{
    Pushbutton_rectangle_LookAndFeel rectangle;
    rectangle.image = colourStrip (4, 36, 24);
    Pushbutton_round_LookAndFeel round;
    round.image = colourStrip (4, 26, 26);
    // The element type is spelled out because pointers to two different classes give no common
    // type to deduce.
    for (auto* lf : std::initializer_list<juce::LookAndFeel*> { &rectangle, &round })
    {
        juce::ImageButton button; // its own images are not drawn, but it paints only when it has one
        auto own = solid (36, 24, juce::Colours::red);
        button.setImages (false, true, true, own, 1.0f, {}, {}, 1.0f, {}, own, 1.0f, {});
        button.setLookAndFeel (lf);
        button.setSize (36, 24);
        EXPECT_EQ (centreFrame (button), 0);
        button.setToggleState (true, juce::dontSendNotification);
        // The strip has four frames, and the toggled state is the third, not the second.
        EXPECT_EQ (centreFrame (button), 2);
        button.setLookAndFeel (nullptr);
    }
    // An image that could not be decoded draws nothing.
    rectangle.image = {};
    juce::ImageButton button;
    auto own = solid (36, 24, juce::Colours::red);
    button.setImages (false, true, true, own, 1.0f, {}, {}, 1.0f, {}, own, 1.0f, {});
    button.setLookAndFeel (&rectangle);
    button.setSize (36, 24);
    // The button still has its red picture, so an empty pixel also shows that the look does not
    // fall back to it.
    EXPECT_EQ (render (button).getPixelAt (18, 12).getAlpha(), 0);
    button.setLookAndFeel (nullptr);
}

TEST (ImageLookAndFeels, VerticalScrollBarDrawsTrackAndThreePartThumb)
{
    VerticalScrollBarLookAndFeel lf;
    lf.topImage = solid (12, 10, juce::Colours::red);
    lf.bodyImage = solid (12, 10, juce::Colours::lime);
    lf.bottomImage = solid (12, 10, juce::Colours::blue);
    juce::ScrollBar bar (true);
    EXPECT_FALSE (lf.areScrollbarButtonsVisible());
    EXPECT_EQ (lf.getScrollbarButtonSize (bar), 12);

    juce::Image canvas (juce::Image::ARGB, 14, 200, true);
    {
        juce::Graphics g (canvas);
        // The last two numbers are the thumb's start and size. With size 0 even the track must be
        // left out, and the canvas stays empty for the next pass.
        lf.drawScrollbar (g, bar, 0, 0, 14, 200, true, 40, 0, false, false);
    }
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 14; ++x)
            ASSERT_EQ (canvas.getPixelAt (x, y).getAlpha(), 0) << "thumb size 0 draws nothing";

    {
        juce::Graphics g (canvas);
        // The thumb now covers rows 40 to 139. Rows 45 and 135 fall within the 10 pixel end
        // pieces, and row 90 in the body between them.
        lf.drawScrollbar (g, bar, 0, 0, 14, 200, true, 40, 100, false, false);
    }
    EXPECT_GT (canvas.getPixelAt (6, 5).getAlpha(), 0) << "track";
    EXPECT_EQ (canvas.getPixelAt (4, 5).getAlpha(), 0);
    auto top = canvas.getPixelAt (5, 45), body = canvas.getPixelAt (5, 90), bottom = canvas.getPixelAt (5, 135);
    // Drawing is translucent, so the colours are checked against loose limits instead of for
    // equality.
    EXPECT_GT (top.getRed(), 150);
    EXPECT_GT (body.getGreen(), 150);
    EXPECT_GT (bottom.getBlue(), 150);
    EXPECT_LT (top.getAlpha(), 255) << "drawn at the bar's opacity";
    EXPECT_EQ (canvas.getPixelAt (13, 90).getAlpha(), 0) << "images are 12 wide from x 1";
    EXPECT_GT (canvas.getPixelAt (12, 90).getAlpha(), 0);
}

TEST (ImageLookAndFeels, HorizontalScrollBarFillsItsBackgroundAndDarkensPressedArrows)
{
    HorizontalScrollBarLookAndFeel lf;
    lf.capImage = {};
    juce::ScrollBar bar (false);
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::navy);
    bar.setColour (juce::ScrollBar::thumbColourId, juce::Colours::white);
    EXPECT_EQ (lf.getScrollbarButtonSize (bar), 16);

    juce::Image canvas (juce::Image::ARGB, 300, 18, true);
    {
        juce::Graphics g (canvas);
        // Thumb size 0 again, but this look must still fill its background, where the vertical one
        // draws nothing.
        lf.drawScrollbar (g, bar, 0, 0, 300, 18, false, 10, 0, false, false);
    }
    EXPECT_EQ (canvas.getPixelAt (150, 9), juce::Colours::navy);

    // Each state gets its own image, so the idle arrow cannot show through the pressed one.
    juce::Image up (juce::Image::ARGB, 16, 18, true), pressed (juce::Image::ARGB, 16, 18, true);
    {
        juce::Graphics g (up);
        // Direction 3 is the left arrow, and the last argument says whether the button is held
        // down. The pixel read below must lie inside the arrow's shape.
        lf.drawScrollbarButton (g, bar, 16, 18, 3, false, false, false);
    }
    {
        juce::Graphics g (pressed);
        lf.drawScrollbarButton (g, bar, 16, 18, 3, false, false, true);
    }
    auto idle = up.getPixelAt (6, 8), down = pressed.getPixelAt (6, 8);
    EXPECT_GT (idle.getBrightness(), 0.9f) << "thumb colour";
    EXPECT_LT (down.getBrightness(), 0.5f) << "dark grey while pressed";
}
