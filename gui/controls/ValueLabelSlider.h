#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A slider that shows its value as text in a label filling it, and takes a number typed into that label. What the
// kinds differ in: the label's look and width, the text for a value, what a typed number sets, and how typing opens.
class ValueLabelSlider : public juce::Slider,
                         public juce::Value::Listener,
                         public juce::Label::Listener
{
public:
    struct Style
    {
        const char* labelName;
        float fontHeight;
        juce::Justification justification;
        int width;
        juce::String (*text) (double value);
    };

    ValueLabelSlider (const juce::String& name, const Style&);
    ~ValueLabelSlider() override;

    juce::Label* getLabel() { return label.get(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    using juce::Slider::valueChanged;
    void valueChanged (juce::Value&) override;
    void labelTextChanged (juce::Label*) override;

protected:
    // A number typed into the label (what is left of the text after all but digits, point and sign are dropped).
    virtual void typed (double number) = 0;

    // Shows the value, unless the label is being edited.
    void refresh();

private:
    juce::String (*const text) (double value);
    std::unique_ptr<juce::Label> label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueLabelSlider)
};
