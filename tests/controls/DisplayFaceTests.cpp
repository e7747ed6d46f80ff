/*
 * Pins down how the display look-and-feels place and draw their text, arrows and menu items. The
 * first tests call the placement functions directly and compare numbers; the later ones draw into
 * transparent ARGB images and inspect the pixels. Since those images start out empty, alpha stands
 * for ink: maxAlpha tells whether and how strongly something was drawn, and hasColourNear tells in
 * which colour.
 */
#include "RenderSupport.h"

#include "CategorySelectorLookAndFeel.h"
#include "ComboboxDigitalFont.h"
#include "ComboboxDigitalFontBig.h"
#include "ComboboxFuturaFont.h"
#include "ComboboxGothamBookFont.h"
#include "ComboboxQuartzMonoFont.h"
#include "ComboboxQuartzMonoFontRed.h"
#include "ComboboxQuartzMonoFontSmall.h"
#include "DisplayFaceDrawing.h"
#include "PopupMenuLookAndFeel.h"
#include "PresetSelectorLookAndFeel.h"

#include <gtest/gtest.h>

using namespace dizoda::displayface;
using namespace dizoda::test;

namespace
{
// Looks for one matching pixel instead of testing a fixed point, so small shifts of a glyph or
// arrow do not matter. Each channel must differ by less than the tolerance: with 40, a wanted red
// of 200 accepts 161 to 239. Pixels with alpha 100 or less are skipped, because faint antialiased
// edges carry unreliable colours.
bool hasColourNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour wanted, int tolerance = 40)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            auto c = image.getPixelAt (x, y);
            if (c.getAlpha() > 100 && std::abs (c.getRed() - wanted.getRed()) < tolerance
                && std::abs (c.getGreen() - wanted.getGreen()) < tolerance
                && std::abs (c.getBlue() - wanted.getBlue()) < tolerance)
                return true;
        }
    return false;
}

// Takes the maximum, not an average, because only the solid middle of a stroke reaches the full
// drawing opacity while its edges are antialiased. A result of 0 means the area was never drawn
// on.
int maxAlpha (const juce::Image& image, juce::Rectangle<int> area)
{
    int alpha = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            alpha = juce::jmax (alpha, (int) image.getPixelAt (x, y).getAlpha());
    return alpha;
}
} // namespace

TEST (DisplayFace, LabelHeightAndBaselineScaleWithTheBox)
{
    struct Case
    {
        int height;
        bool atBottom;
        float font;
        int x, baseline;
    };
    // The numbers scale from a box 16 high with font 11, x 2 and baseline 15, and positions are
    // cut to whole pixels. A box 20 high has scale 1.25, so the font is 13.75, x 2.5 becomes 2 and
    // baseline 18.75 becomes 18. With atBottom the baseline is the lower edge of the box, 20.
    for (auto c : { Case { 16, false, 11.0f, 2, 15 }, Case { 32, false, 22.0f, 4, 30 }, Case { 20, false, 13.75f, 2, 18 }, Case { 20, true, 13.75f, 2, 20 }, Case { 8, false, 5.5f, 1, 7 } })
    {
        auto p = labelPlacement (c.height, c.atBottom);
        EXPECT_FLOAT_EQ (p.fontHeight, c.font) << c.height;
        EXPECT_EQ (p.x, c.x) << c.height;
        EXPECT_EQ (p.baseline, c.baseline) << c.height;
    }
    // Combo-box text uses 10/16 of the box height, a little less than the 11/16 of the labels.
    EXPECT_FLOAT_EQ (comboFontHeight (16), 10.0f);
    EXPECT_FLOAT_EQ (comboFontHeight (24), 15.0f);
}

// The cut comes after 24 characters with no ellipsis; shorter and empty texts pass through
// unchanged.
TEST (DisplayFace, TextIsCutAfterTwentyFourCharacters)
{
    EXPECT_EQ (visibleText ("abcdefghijklmnopqrstuvwxyz0123"), "abcdefghijklmnopqrstuvwx");
    EXPECT_EQ (visibleText ("short"), "short");
    EXPECT_EQ (visibleText (""), "");
}

// The thirteenth character opens the second line, and the split pays no heed to word breaks.
// Thirty characters fill both lines with twelve each, and the last six are dropped.
TEST (DisplayFace, PresetNameSplitsIntoTwoLinesOfTwelve)
{
    EXPECT_EQ (presetLines ("ABCDEFGHIJKL"), std::make_pair (juce::String ("ABCDEFGHIJKL"), juce::String()));
    EXPECT_EQ (presetLines ("ABCDEFGHIJKLM"), std::make_pair (juce::String ("ABCDEFGHIJKL"), juce::String ("M")));
    EXPECT_EQ (presetLines ("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"),
               std::make_pair (juce::String ("ABCDEFGHIJKL"), juce::String ("MNOPQRSTUVWX")));
    auto preset = presetSelectorPlacement (40);
    EXPECT_FLOAT_EQ (preset.fontHeight, 14.0f);
    EXPECT_EQ (preset.firstBaseline, 15);
    EXPECT_EQ (preset.secondBaseline, 32);
    // A height of 0 stands for a missing parent. Scaling by it would give text of no height, so
    // the design size applies instead.
    EXPECT_FLOAT_EQ (presetSelectorPlacement (0).fontHeight, 14.0f) << "no parent: scale 1";
}

TEST (DisplayFace, CategoryLabelScalesWithItsParent)
{
    // The design height is 20, so a parent 40 high doubles font and baseline, from 14 and 15 to 28
    // and 30.
    auto twenty = categorySelectorPlacement (20);
    EXPECT_FLOAT_EQ (twenty.fontHeight, 14.0f);
    EXPECT_EQ (twenty.firstBaseline, 15);
    auto forty = categorySelectorPlacement (40);
    EXPECT_FLOAT_EQ (forty.fontHeight, 28.0f);
    EXPECT_EQ (forty.firstBaseline, 30);
}

TEST (DisplayFace, SelectorMenuItemsHaveFixedSizes)
{
    PresetSelectorLookAndFeel preset;
    CategorySelectorLookAndFeel category;
    for (auto* lf : std::initializer_list<juce::LookAndFeel*> { &preset, &category })
    {
        int w = 0, h = 0;
        // Neither the long text nor the proposed height of 40 has an effect: an item is 100 by 17
        // and a separator, chosen by the second argument, is 50 by 14.
        lf->getIdealPopupMenuItemSize ("a much longer item text than fits in a hundred pixels", false, 40, w, h);
        EXPECT_EQ (juce::Point<int> (w, h), juce::Point<int> (100, 17));
        lf->getIdealPopupMenuItemSize ({}, true, 40, w, h);
        EXPECT_EQ (juce::Point<int> (w, h), juce::Point<int> (50, 14));
        EXPECT_FLOAT_EQ (lf->getPopupMenuFont().getHeight(), 15.0f);
    }
}

TEST (DisplayFace, FontClassesCarryTheirFacesAndHeights)
{
    juce::ComboBox box;
    box.setSize (100, 32);
    ComboboxFuturaFont futura;
    ComboboxDigitalFontBig digitalBig;
    ComboboxDigitalFont digital;
    ComboboxGothamBookFont gotham;
    // At this box height of 32 the display faces would use 32 * 10 / 16 = 20, so these four
    // heights show that their classes follow another rule.
    EXPECT_FLOAT_EQ (futura.getComboBoxFont (box).getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (digitalBig.getComboBoxFont (box).getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (digital.getComboBoxFont (box).getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (gotham.getComboBoxFont (box).getHeight(), 12.0f);
    EXPECT_EQ (futura.getComboBoxFont (box).getTypefaceName(), "League Spartan");
    EXPECT_EQ (gotham.getComboBoxFont (box).getTypefaceName(), "Cantarell");
    EXPECT_TRUE (digital.getComboBoxFont (box).getTypefaceName().startsWith ("DSEG14"));

    // One display-face instance serves boxes of any height: each gets its own text height.
    ComboboxQuartzMonoFont mono;
    juce::ComboBox tall;
    tall.setSize (100, 32);
    juce::ComboBox low;
    low.setSize (100, 16);
    // Asking for tall, low and tall again catches a height remembered from the previous box: the
    // third call must return 20, not 10.
    EXPECT_FLOAT_EQ (mono.getComboBoxFont (tall).getHeight(), 20.0f);
    EXPECT_FLOAT_EQ (mono.getComboBoxFont (low).getHeight(), 10.0f);
    EXPECT_FLOAT_EQ (mono.getComboBoxFont (tall).getHeight(), 20.0f);
    EXPECT_EQ (mono.font.getTypefaceName(), "DejaVu Sans Mono");
}

TEST (DisplayFace, DisplayComboBoxDrawsOnlyAnAmberArrowAndDimsWhenDisabled)
{
    ComboboxQuartzMonoFont mono;
    ComboboxQuartzMonoFontRed red;
    // Both looks are declared before the loop, so they outlive the boxes that point to them;
    // setLookAndFeel does not take ownership.
    for (auto* lf : std::initializer_list<juce::LookAndFeel*> { &mono, &red })
    {
        juce::ComboBox box;
        // A white background would be plain to see if the look painted one. The gap from x 60 to
        // 90, between text and arrow, must stay fully transparent.
        box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::white);
        box.setLookAndFeel (lf);
        box.setSize (120, 20);
        box.addItem ("Sawtooth", 1);
        box.setSelectedId (1, juce::dontSendNotification);
        auto enabled = render (box);
        EXPECT_TRUE (hasColourNear (enabled, { 100, 0, 20, 20 }, juce::Colour (200, 150, 50))) << "arrow";
        EXPECT_EQ (maxAlpha (enabled, { 60, 0, 30, 20 }), 0) << "no background";
        auto enabledText = maxAlpha (enabled, { 0, 0, 60, 20 });
        // The limit has to suit the red face as well, whose text is drawn at strength 0.6, about
        // 153 of 255.
        EXPECT_GT (enabledText, 140);

        box.setEnabled (false);
        auto disabled = render (box);
        EXPECT_FALSE (hasColourNear (disabled, { 100, 0, 20, 20 }, juce::Colour (200, 150, 50))) << "no arrow";
        auto disabledText = maxAlpha (disabled, { 0, 0, 60, 20 });
        // The weaker drop is that of the red face, from 0.6 to 0.4 or about 0.67 of the enabled
        // strength, which still lies below 0.8.
        EXPECT_LT (disabledText, enabledText * 0.8) << "text at reduced strength";
        box.setLookAndFeel (nullptr);
    }
}

TEST (DisplayFace, LabelShowsTwentyFourCharactersAndNothingWhileEdited)
{
    ComboboxQuartzMonoFont mono;
    auto draw = [&mono] (juce::Label& label)
    {
        // Each call starts with a new cleared image, so ink from an earlier drawing cannot hide a
        // blank one.
        juce::Image canvas (juce::Image::ARGB, 400, 16, true);
        juce::Graphics g (canvas);
        mono.drawLabel (g, label);
        return canvas;
    };
    // Compares pixel by pixel and relies on both images having the same size, as the 400 by 16
    // canvases from draw do.
    auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    juce::Label full, cut;
    full.setSize (400, 16);
    cut.setSize (400, 16);
    full.setText ("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", juce::dontSendNotification);
    cut.setText ("ABCDEFGHIJKLMNOPQRSTUVWX", juce::dontSendNotification);
    auto fullImage = draw (full);
    // Guards the comparison after it: two blank images would count as the same.
    EXPECT_GT (maxAlpha (fullImage, { 0, 0, 400, 16 }), 0);
    EXPECT_TRUE (same (fullImage, draw (cut)));

    full.setEditable (true);
    // While the editor is open it shows the text itself, so drawLabel must leave the label empty
    // or the text would appear twice.
    full.showEditor();
    ASSERT_TRUE (full.isBeingEdited());
    EXPECT_EQ (maxAlpha (draw (full), { 0, 0, 400, 16 }), 0);
}

TEST (DisplayFace, SelectorComboBoxOutlineShowsFocus)
{
    PresetSelectorLookAndFeel lf;
    juce::ComboBox box;
    // Each part gets a colour of its own, so the colour of a single pixel tells which part was
    // drawn there.
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::black);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::red);
    box.setColour (juce::ComboBox::buttonColourId, juce::Colours::blue);
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::lime);
    box.setSize (100, 30);
    juce::Image canvas (juce::Image::ARGB, 100, 30, true);
    juce::Graphics g (canvas);
    // The button area starts at x 70 and is 30 wide, which puts its centre at x 85, where the
    // arrow is probed below.
    lf.drawComboBox (g, 100, 30, false, 70, 0, 30, 30, box);
    EXPECT_EQ (canvas.getPixelAt (50, 0), juce::Colours::red);
    EXPECT_EQ (canvas.getPixelAt (50, 1), juce::Colours::black) << "one pixel outline without focus";
    EXPECT_EQ (canvas.getPixelAt (85, 14), juce::Colours::lime) << "arrow";
}

TEST (DisplayFace, TickedMenuItems)
{
    PresetSelectorLookAndFeel selector;
    selector.setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    PopupMenuLookAndFeel menu;
    juce::Image canvas (juce::Image::ARGB, 100, 40, true);
    {
        juce::Graphics g (canvas);
        // The flags after the area are separator, active, highlighted, ticked and submenu, so both
        // rows are active and ticked. The probes at x 95 lie to the right of the short text and
        // meet only the marking of the row.
        selector.drawPopupMenuItem (g, { 0, 0, 100, 17 }, false, true, false, true, false, "Item", {}, nullptr, nullptr);
        menu.drawPopupMenuItem (g, { 0, 20, 100, 20 }, false, true, false, true, false, "Item", {}, nullptr, nullptr);
    }
    auto band = canvas.getPixelAt (95, 8);
    EXPECT_NEAR (band.getFloatAlpha(), 0.25f, 0.02f);
    EXPECT_EQ (canvas.getPixelAt (95, 22), juce::Colours::yellow);

    // An inactive item is drawn at opacity 0.3.
    juce::Image inactive (juce::Image::ARGB, 100, 17, true);
    {
        juce::Graphics g (inactive);
        selector.drawPopupMenuItem (g, { 0, 0, 100, 17 }, false, false, false, false, false, "WWWW", {}, nullptr, nullptr);
    }
    // Opacity 0.3 of 255 is about 77, so a limit of 80 leaves a little room for rounding.
    EXPECT_LE (maxAlpha (inactive, inactive.getBounds()), 80);
}

// The three display faces share one drawing class and differ in its settings: each draws its arrow, its text
// colour, its text strength and its baseline as it always has.
TEST (DisplayFace, TheThreeComboFacesKeepTheirArrowColourStrengthAndBaseline)
{
    ComboboxQuartzMonoFont mono;
    ComboboxQuartzMonoFontRed red;
    ComboboxQuartzMonoFontSmall small;
    const auto amber = juce::Colour (200, 150, 50);
    // Expected look of one face. arrowBottom is the row after the last arrow row, which is why the
    // check subtracts 1.
    struct Case
    {
        DisplayFaceComboLook* look;
        juce::Colour text;
        int arrowTop, arrowBottom; // rows the arrow covers in a 40-pixel button
        float enabled, disabled; // text strength
        bool inkOnBottomRow;
    };
    for (auto c : { Case { &mono, amber, 14, 26, 1.0f, 0.5f, false }, Case { &red, juce::Colours::red, 14, 26, 0.6f, 0.4f, false },
                    Case { &small, amber, 20, 32, 1.0f, 0.5f, true } })
    {
        // Adds the text colour to failure messages; the suffix separates the two amber faces.
        SCOPED_TRACE (c.text.toString() + (c.inkOnBottomRow ? " small" : ""));
        juce::ComboBox box;
        juce::Image button (juce::Image::ARGB, 40, 40, true);
        {
            juce::Graphics g (button);
            c.look->drawComboBox (g, 40, 40, false, 0, 0, 40, 40, box);
        }
        // The first row with ink sets both top and bottom, and later ones move only bottom. An
        // arrow in rows 14 to 25 gives 14 and 25; with no ink both stay at -1 and the checks fail.
        int top = -1, bottom = -1;
        for (int y = 0; y < 40; ++y)
            if (maxAlpha (button, { 0, y, 40, 1 }) > 100)
                bottom = (top < 0 ? (top = y) : y);
        EXPECT_NEAR (top, c.arrowTop, 1);
        EXPECT_NEAR (bottom, c.arrowBottom - 1, 1);
        EXPECT_TRUE (hasColourNear (button, { 0, 0, 40, 40 }, amber, 8)) << "the arrow is amber in every face";

        juce::Label label;
        label.setSize (60, 20);
        // Digits have no descenders, so ink in the bottom row can only come from a lower baseline.
        label.setText ("8888", juce::dontSendNotification);
        // Captures the label by reference, so the same lambda draws it enabled first and disabled
        // after the change.
        auto draw = [&]
        {
            juce::Image canvas (juce::Image::ARGB, 60, 20, true);
            juce::Graphics g (canvas);
            c.look->drawLabel (g, label);
            return canvas;
        };
        auto enabled = draw();
        label.setEnabled (false);
        auto disabled = draw();
        // A strength of 0.6 must give about 153 and 0.4 about 102, each within 12.
        EXPECT_NEAR (maxAlpha (enabled, { 0, 0, 60, 20 }), 255.0f * c.enabled, 12.0f);
        EXPECT_NEAR (maxAlpha (disabled, { 0, 0, 60, 20 }), 255.0f * c.disabled, 12.0f);
        EXPECT_TRUE (hasColourNear (enabled, { 0, 0, 60, 20 }, c.text, 8)) << "text colour";
        // At height 20 the normal baseline is 18 and leaves row 19 empty; a baseline at the lower
        // edge fills it.
        EXPECT_EQ (maxAlpha (enabled, { 0, 19, 60, 1 }) > 0, c.inkOnBottomRow) << "baseline";
    }
}
