/*
 * Lays out children and pictures from rectangles stored as fractions of the component, resolving
 * them against the current size in resized() for children and at paint time for pictures. Children
 * with a pixel rectangle keep it at any size. Adding a child only stores its rectangle, so a page
 * has to be filled before it gets its size. The static factories create the widgets with uniform
 * settings.
 */
#include "TwinPage.h"

#include <BinaryData.h>

TwinPage::TwinPage (juce::Colour f)
    : fill (f)
{
    // JUCE skips painting what lies behind an opaque component, so this may be set only because
    // paint() then fills the whole area.
    setOpaque (fill.isOpaque());
}

void TwinPage::addBackground (const juce::Image& picture, juce::Rectangle<float> proportions)
{
    backgrounds.push_back ({ picture, proportions });
}

void TwinPage::addOverlay (const juce::Image& picture, juce::Rectangle<float> proportions)
{
    overlays.push_back ({ picture, proportions });
}

void TwinPage::place (std::unique_ptr<juce::Component> child, juce::Rectangle<float> proportions, juce::Rectangle<int> pixels, bool visible)
{
    // Must come before the move below, which empties child. JUCE does not take ownership here; the
    // children vector does.
    addChildComponent (*child);
    child->setVisible (visible);
    children.push_back ({ std::move (child), proportions, pixels });
}

void TwinPage::draw (juce::Graphics& g, const std::vector<Picture>& pictures) const
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Rounding to whole pixels keeps the picture edges sharp.
    for (const auto& p : pictures)
        g.drawImage (p.image, juce::Rectangle<float> (p.proportions.getX() * w, p.proportions.getY() * h,
                                                      p.proportions.getWidth() * w, p.proportions.getHeight() * h)
                                  .toNearestInt()
                                  .toFloat());
}

void TwinPage::paint (juce::Graphics& g)
{
    if (! fill.isTransparent())
        g.fillAll (fill);
    draw (g, backgrounds);
}

void TwinPage::paintOverChildren (juce::Graphics& g)
{
    draw (g, overlays);
}

void TwinPage::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    for (auto& c : children)
    {
        // An empty pixel rectangle marks a child placed by fractions: 0.25 of a 400 pixel width
        // gives 100.
        if (c.pixels.isEmpty())
            c.component->setBounds (juce::roundToInt (c.proportions.getX() * w), juce::roundToInt (c.proportions.getY() * h),
                                    juce::roundToInt (c.proportions.getWidth() * w), juce::roundToInt (c.proportions.getHeight() * h));
        else
            c.component->setBounds (c.pixels);
    }
}

std::unique_ptr<juce::Slider> TwinPage::knob (const juce::String& name, double maximum)
{
    return linear (name, juce::Slider::RotaryVerticalDrag, maximum);
}

std::unique_ptr<juce::Slider> TwinPage::linear (const juce::String& name, juce::Slider::SliderStyle style, double maximum)
{
    auto s = std::make_unique<juce::Slider> (name);
    s->setRange (0.0, maximum, 1.0);
    s->setSliderStyle (style);
    s->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    return s;
}

std::unique_ptr<juce::ImageButton> TwinPage::imageButton (const juce::String& name, const juce::Image& normal, const juce::Image& down)
{
    auto b = std::make_unique<juce::ImageButton> (name);
    // The flags keep the button's size and scale the picture into it with its proportions
    // preserved.
    b->setImages (false, true, true, normal, 1.0f, juce::Colours::transparentBlack, {}, 1.0f, juce::Colours::transparentBlack, down, 1.0f,
                  juce::Colours::transparentBlack);
    return b;
}

std::unique_ptr<juce::ComboBox> TwinPage::list (const juce::String& name, const juce::StringArray& items)
{
    auto c = std::make_unique<juce::ComboBox> (name);
    // IDs start at 1 because ComboBox reserves 0 for no selection.
    c->addItemList (items, 1);
    return c;
}

std::unique_ptr<juce::Label> TwinPage::label (const juce::String& name, const juce::String& text)
{
    return std::make_unique<juce::Label> (name, text);
}

juce::Image TwinPage::image (const char* resourceName)
{
    int size = 0;
    // An unknown name yields a null image, which draws nothing. The cache lets repeated requests
    // share one decoded picture.
    if (const auto* data = BinaryData::getNamedResource (resourceName, size))
        return juce::ImageCache::getFromMemory (data, size);
    return {};
}
