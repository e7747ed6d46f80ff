// One page of the twin editor: plain JUCE widgets at rectangles taken from a page's layout table, over the page's
// own background images, with nothing behind them. The yardstick for what a JUCE page of this size and content
// costs to build, lay out and paint.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class TwinPage : public juce::Component
{
public:
    explicit TwinPage (juce::Colour fill = juce::Colours::transparentBlack);

    // An image drawn over the page at a rectangle in proportions of its size (under the children, or over them).
    void addBackground (const juce::Image& image, juce::Rectangle<float> proportions);
    void addOverlay (const juce::Image& image, juce::Rectangle<float> proportions);

    // A child placed in proportion to the page's size, or at fixed pixels. The page owns it; returns it.
    template <typename C>
    C& add (std::unique_ptr<C> child, juce::Rectangle<float> proportions, bool visible = true)
    {
        auto& c = *child;
        place (std::move (child), proportions, {}, visible);
        return c;
    }

    template <typename C>
    C& addFixed (std::unique_ptr<C> child, juce::Rectangle<int> pixels, bool visible = true)
    {
        auto& c = *child;
        place (std::move (child), {}, pixels, visible);
        return c;
    }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    // Plain widgets of the kinds the pages use.
    static std::unique_ptr<juce::Slider> knob (const juce::String& name, double maximum = 16383.0);
    static std::unique_ptr<juce::Slider> linear (const juce::String& name, juce::Slider::SliderStyle style, double maximum = 16383.0);
    static std::unique_ptr<juce::ImageButton> imageButton (const juce::String& name, const juce::Image& normal, const juce::Image& down);
    static std::unique_ptr<juce::ComboBox> list (const juce::String& name, const juce::StringArray& items);
    static std::unique_ptr<juce::Label> label (const juce::String& name, const juce::String& text);

    // An embedded image by its resource name ("topBar_png") through the image cache.
    static juce::Image image (const char* resourceName);

private:
    struct Placed
    {
        std::unique_ptr<juce::Component> component;
        juce::Rectangle<float> proportions;
        juce::Rectangle<int> pixels;
    };

    struct Picture
    {
        juce::Image image;
        juce::Rectangle<float> proportions;
    };

    void place (std::unique_ptr<juce::Component> child, juce::Rectangle<float> proportions, juce::Rectangle<int> pixels, bool visible);
    void draw (juce::Graphics& g, const std::vector<Picture>& pictures) const;

    juce::Colour fill;
    std::vector<Picture> backgrounds, overlays;
    std::vector<Placed> children;
};
