#include "PresetSelectorLookAndFeel.h"

#include "DisplayFaceDrawing.h"
#include "EmbeddedFonts.h"

PresetSelectorLookAndFeel::PresetSelectorLookAndFeel()
    : font (dizoda::fonts::makeFont (dizoda::fonts::quartzMono(), dizoda::fonts::windowsFontHeights ? 21.0f : 14.0f))
{
}

PresetSelectorLookAndFeel::~PresetSelectorLookAndFeel() = default;

void PresetSelectorLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    dizoda::displayface::drawSelectorMenuBackground (g, *this, width, height);
}

void PresetSelectorLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour)
{
    dizoda::displayface::drawMenuItem (g, *this, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text, shortcutKeyText, icon, textColour, getPopupMenuFont(), dizoda::displayface::TickStyle::selector);
}

juce::Font PresetSelectorLookAndFeel::getPopupMenuFont()
{
    return juce::Font (15.0f);
}

void PresetSelectorLookAndFeel::getIdealPopupMenuItemSize (const juce::String&, bool isSeparator, int, int& idealWidth, int& idealHeight)
{
    const auto size = dizoda::displayface::selectorMenuItemSize (isSeparator);
    idealWidth = size.x;
    idealHeight = size.y;
}

void PresetSelectorLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    dizoda::displayface::drawSelectorComboBox (g, width, height, buttonX, buttonY, buttonW, buttonH, box);
}

juce::Font PresetSelectorLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (14.0f);
}

void PresetSelectorLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    if (label.isBeingEdited())
        return;
    label.setMinimumHorizontalScale (1.0f);
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
    const auto* parent = label.getParentComponent();
    const auto parentHeight = parent != nullptr ? parent->getHeight() : 0;
    const auto placement = dizoda::displayface::presetSelectorPlacement (parentHeight);
    font.setHeight (placement.fontHeight);
    g.setFont (font);
    const auto lines = dizoda::displayface::presetLines (label.getText());
    g.drawSingleLineText (lines.first, placement.x, placement.firstBaseline);
    if (lines.second.isNotEmpty())
        g.drawSingleLineText (lines.second, placement.x, placement.secondBaseline);
}
