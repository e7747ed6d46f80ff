#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Pitch variance in cents with one decimal ("22.0 c" for 220), typed after a right-button press.
class SetupVarianceSlider : public juce::Slider,
                            public juce::Value::Listener,
                            public juce::Label::Listener
{
public:
    explicit SetupVarianceSlider (const juce::String& name);
    ~SetupVarianceSlider() override;

    juce::Label* getLabel() { return label.get(); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    using juce::Slider::valueChanged;
    void valueChanged (juce::Value&) override;
    void labelTextChanged (juce::Label*) override;

    static juce::String displayText (double value);

private:
    void refresh();

    std::unique_ptr<juce::Label> label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetupVarianceSlider)
};
