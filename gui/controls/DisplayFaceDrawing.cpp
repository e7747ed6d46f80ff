/*
 * Computes text placement and paints the arrows, labels, selector boxes and menu items that
 * several look-and-feels share. The placement functions turn a height into a font height and
 * baselines by scaling a reference layout, and the drawing functions take everything else from
 * their arguments and the component's colours. Nothing is stored here between calls, but
 * drawDisplayLabel() changes the caller's font and the label it is given.
 */
#include "DisplayFaceDrawing.h"

#include "EmbeddedFonts.h"

namespace dizoda::displayface
{
juce::String visibleText (const juce::String& text)
{
    return text.substring (0, maxVisibleCharacters);
}

float comboFontHeight (int boxHeight)
{
    // Scales linearly from a 16 pixel box: a 32 pixel box gives 40 with Windows font heights and
    // 20 otherwise.
    return (fonts::windowsFontHeights ? 20.0f : 10.0f) * (float) boxHeight / 16.0f;
}

LabelPlacement labelPlacement (int labelHeight, bool baselineAtBottom)
{
    // The reference label is 16 pixels high. Positions are cut to whole pixels while the font
    // height stays fractional: a 20 pixel label gives s = 1.25, x = 2 (from 2.5) and baseline 18
    // (from 18.75).
    const auto s = (float) labelHeight / 16.0f;
    LabelPlacement placement;
    placement.fontHeight = (fonts::windowsFontHeights ? 20.0f : 11.0f) * s;
    placement.x = (int) (2.0f * s);
    placement.baseline = baselineAtBottom ? labelHeight : (int) (15.0f * s);
    return placement;
}

std::pair<juce::String, juce::String> presetLines (const juce::String& text)
{
    // The text is cut by position, not at word breaks. A 30 character name gives characters 0 to
    // 11 and 12 to 23, and the last 6 are dropped.
    const auto first = text.substring (0, presetLineLength);
    const auto second = text.length() > presetLineLength ? text.substring (presetLineLength, 2 * presetLineLength)
                                                         : juce::String();
    return { first, second };
}

SelectorPlacement presetSelectorPlacement (int parentHeight)
{
    // The reference parent is 40 pixels high, and without a usable height the layout keeps that
    // size. A parent of 60 gives s = 1.5 and baselines 22 (from 22.5) and 48.
    const auto s = parentHeight > 0 ? (float) parentHeight / 40.0f : 1.0f;
    SelectorPlacement placement;
    placement.fontHeight = (fonts::windowsFontHeights ? 21.0f : 14.0f) * s;
    placement.firstBaseline = (int) (15.0f * s);
    placement.secondBaseline = (int) (32.0f * s);
    return placement;
}

SelectorPlacement categorySelectorPlacement (int parentHeight)
{
    // The reference is 20 pixels here because the category is a single line; both baselines are
    // made equal so that the shared struct still holds a valid second one.
    const auto s = parentHeight > 0 ? (float) parentHeight / 20.0f : 1.0f;
    SelectorPlacement placement;
    placement.fontHeight = (fonts::windowsFontHeights ? 20.0f : 14.0f) * s;
    placement.firstBaseline = (int) (15.0f * s);
    placement.secondBaseline = placement.firstBaseline;
    return placement;
}

juce::Point<int> selectorMenuItemSize (bool isSeparator)
{
    return isSeparator ? juce::Point<int> (50, 14) : juce::Point<int> (100, 17);
}

void fillDownArrow (juce::Graphics& g, int buttonX, int buttonY, int buttonW, int buttonH, float apexY, float baseY, juce::Colour colour)
{
    juce::Path arrow;
    // The tip is at half the button's width and the base runs from a quarter to three quarters. It
    // points down only while apexY is greater than baseY: in a 20 x 20 button, 0.65 and 0.35 put
    // the tip at y = 13 and the base at y = 7.
    arrow.addTriangle ((float) buttonX + 0.5f * (float) buttonW, (float) buttonY + apexY * (float) buttonH, (float) buttonX + 0.75f * (float) buttonW, (float) buttonY + baseY * (float) buttonH, (float) buttonX + 0.25f * (float) buttonW, (float) buttonY + baseY * (float) buttonH);
    g.setColour (colour);
    g.fillPath (arrow);
}

void drawDisplayLabel (juce::Graphics& g, juce::Label& label, juce::Font& font, juce::Colour textColour, float enabledAlpha, float disabledAlpha, bool baselineAtBottom)
{
    // The label's text is left out while its editor is open, otherwise it would show behind the
    // text being typed.
    if (label.isBeingEdited())
        return;
    label.setMinimumHorizontalScale (1.0f);
    g.setColour (textColour.withMultipliedAlpha (label.isEnabled() ? enabledAlpha : disabledAlpha));
    const auto placement = labelPlacement (label.getHeight(), baselineAtBottom);
    // This changes the caller's own font object, which keeps the new height after the call.
    font.setHeight (placement.fontHeight);
    g.setFont (font);
    g.drawSingleLineText (visibleText (label.getText()), placement.x, placement.baseline);
}

void drawSelectorComboBox (juce::Graphics& g, int width, int height, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRect (0, 0, width, height);
    // Passing false counts only focus on the box itself, not on a child. Focus is shown by a
    // thicker border in the button colour, and a disabled box gets the thin outline and no arrow.
    if (box.isEnabled() && box.hasKeyboardFocus (false))
    {
        g.setColour (box.findColour (juce::ComboBox::buttonColourId));
        g.drawRect (0, 0, width, height, 2);
    }
    else
    {
        g.setColour (box.findColour (juce::ComboBox::outlineColourId));
        g.drawRect (0, 0, width, height, 1);
    }
    if (box.isEnabled())
        fillDownArrow (g, buttonX, buttonY, buttonW, buttonH, 0.65f, 0.35f, box.findColour (juce::ComboBox::arrowColourId));
}

void drawSelectorMenuBackground (juce::Graphics& g, juce::LookAndFeel& lookAndFeel, int width, int height)
{
    const auto background = lookAndFeel.findColour (juce::PopupMenu::backgroundColourId);
    g.fillAll (background);
    // The stripe colour is mixed from the menu's own background, so the stripes follow a change of
    // that colour. They cover one row in three: 0, 3, 6 and so on.
    g.setColour (background.overlaidWith (juce::Colour (0x2badd8e6)));
    for (int y = 0; y < height; y += 3)
        g.fillRect (0, y, width, 1);
    if (fonts::windowsFontHeights)
    {
        g.setColour (lookAndFeel.findColour (juce::PopupMenu::textColourId).withAlpha (0.6f));
        g.drawRect (0, 0, width, height, 1);
    }
}

void drawMenuItem (juce::Graphics& g, juce::LookAndFeel& lookAndFeel, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColourToUse, juce::Font font, TickStyle style)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Centres a dark line with a light one directly below it. In an item 14 pixels high, 6
        // rows are skipped and the lines fall on rows 6 and 7.
        r.removeFromTop (r.getHeight() / 2 - 1);
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto textColour = textColourToUse != nullptr ? *textColourToUse
                                                 : lookAndFeel.findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);
    if (isHighlighted)
    {
        g.setColour (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        // The highlight colour replaces even a colour given by the caller. The fade for inactive
        // items comes after it, so it applies to whichever colour was chosen.
        textColour = lookAndFeel.findColour (juce::PopupMenu::highlightedTextColourId);
    }
    if (! isActive)
        textColour = textColour.withAlpha (0.3f);
    g.setColour (textColour);

    // Only ever shrinks the font: a 17 pixel item allows about 11.3 in the selector style and 13.1
    // in the menu style. The font is a copy, so the caller's stays as it was.
    const auto maxHeight = (float) area.getHeight() / (style == TickStyle::selector ? 1.5f : 1.3f);
    if (font.getHeight() > maxHeight)
        font.setHeight (maxHeight);
    g.setFont (font);

    // This strip is taken off even without an icon or tick, so that the texts of all items line
    // up. A 17 pixel item leaves r 15 high, hence a strip 18 wide.
    auto iconArea = r.removeFromLeft ((r.getHeight() * 5) / 4).reduced (3).toFloat();
    if (style == TickStyle::selector)
        iconArea = iconArea.withHeight (10.0f);

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        // The band fills the whole item and covers the highlight, so it has to be painted before
        // the arrow and text. The text colour is set again after it because the later drawing
        // relies on it.
        auto tick = lookAndFeel.getTickShape (0.5f);
        if (style == TickStyle::selector)
        {
            g.setColour (juce::Colours::grey.withAlpha (0.25f));
            g.fillRect (area);
            g.setColour (textColour);
            g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
        }
        else
        {
            g.setColour (juce::Colours::yellow);
            g.fillRect (area);
            g.setColour (textColour);
            g.fillPath (tick, tick.getTransformToScaleToFit ({ 10.0f, 10.0f, 20.0f, 20.0f }, true));
        }
    }

    if (hasSubMenu)
    {
        // The arrow is sized from the font after any shrinking: an ascent of 10 gives an arrow 6
        // high and 3.6 wide. Its strip is removed from r, which keeps the text clear of it.
        const auto h = 0.6f * font.getAscent();
        const auto x = (float) r.removeFromRight ((int) h).getX();
        const auto y = (float) r.getCentreY();
        juce::Path arrow;
        arrow.addTriangle (x, y - h * 0.5f, x, y + h * 0.5f, x + 0.6f * h, y);
        g.fillPath (arrow);
    }

    // The item text and the shortcut share what is left of r, one from the left edge and the other
    // from the right.
    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}
} // namespace dizoda::displayface
