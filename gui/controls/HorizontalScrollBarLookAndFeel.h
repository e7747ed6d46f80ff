#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Scroll bar with arrow buttons under a cap image, a faint track and a plain thumb.
class HorizontalScrollBarLookAndFeel : public juce::LookAndFeel_V1
{
public:
    HorizontalScrollBarLookAndFeel();
    ~HorizontalScrollBarLookAndFeel() override;

    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection, bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getScrollbarButtonSize (juce::ScrollBar&) override;

    juce::Image capImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalScrollBarLookAndFeel)
};
