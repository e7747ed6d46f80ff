#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The template of the choice widgets: a slider that is never drawn, whose value lights a row or column of LEDs
// and which a push button steps through its values. Each widget class gives its layout and its value table.
class ChoiceWidget : public juce::Slider,
                     public juce::Value::Listener,
                     public juce::Button::Listener
{
public:
    enum class Part
    {
        led,
        nextButton,
        downButton,
        upButton,
        toggleButton,
        blankLabel
    };

    struct Child
    {
        Part part;
        int x, y, width, height;
        int led = -1; // LED number (0 = the first in the widget's table) for an LED
    };

    enum class Kind
    {
        cycle, // nextButton steps up to the cycle end, then back to 0
        range, // downButton and upButton step by one within the page's range
        highRange, // a lit/unlit toggle for the values 2 and 1
        sendClock // cycle whose last value lights the push button instead of the LED
    };

    struct Design
    {
        int width = 0, height = 0;
        std::vector<Child> children; // in the order of creation (later ones lie in front)
        Kind kind = Kind::cycle;
        int cycleEnd = 0;
        std::vector<std::vector<int>> litLeds; // per value 0, 1, 2, ...: the LEDs lit
        bool keepsSliderPresses = false; // the surface drags like a slider instead of ignoring presses
        bool squareButton = false;
        float ledHeightFraction = 0; // overrides the LED height fraction when not 0
    };

    ~ChoiceWidget() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    using juce::Slider::valueChanged;
    void valueChanged (juce::Value&) override;
    void buttonClicked (juce::Button*) override;

    // The LEDs lit for a value: an exact match in the table, nothing for any other value.
    static std::vector<int> litLedsFor (const Design&, double value);
    // The value that a click on nextButton leads to.
    static int nextValue (const Design&, double value);
    // A child's bounds at the widget's current size, from its design bounds (fractions to four places).
    static juce::Rectangle<int> childBounds (const Design&, const Child&, int width, int height);

    const Design& getDesign() const noexcept { return design; }

    // Children, owned. LEDs are indexed by their number in the widget's table.
    std::vector<std::unique_ptr<juce::ImageButton>> leds;
    std::unique_ptr<juce::ImageButton> nextButton, downButton, upButton, toggleButton;
    std::vector<std::unique_ptr<juce::Label>> blankLabels;

    // The images every widget uses, with their byte counts.
    static const char* const ledOff_png;
    static const int ledOff_pngSize;
    static const char* const ledOn_png;
    static const int ledOn_pngSize;
    static const char* const pushbutton_rectangleOff_png;
    static const int pushbutton_rectangleOff_pngSize;
    static const char* const pushbutton_rectangleOn_png;
    static const int pushbutton_rectangleOn_pngSize;
    static const char* const pushbutton_squareOff_png;
    static const int pushbutton_squareOff_pngSize;

protected:
    ChoiceWidget (const juce::String& name, Design design);

private:
    void setPushButtonImages (juce::ImageButton&, bool lit);

    Design design;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceWidget)
};
