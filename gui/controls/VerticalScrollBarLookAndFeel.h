#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Scroll bar without buttons: a faint track and a thumb drawn from three images (top cap, body, bottom cap).
class VerticalScrollBarLookAndFeel : public juce::LookAndFeel_V1
{
public:
    VerticalScrollBarLookAndFeel();
    ~VerticalScrollBarLookAndFeel() override;

    bool areScrollbarButtonsVisible() override;
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection, bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getScrollbarButtonSize (juce::ScrollBar&) override;

    juce::Image topImage, bodyImage, bottomImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalScrollBarLookAndFeel)
};
