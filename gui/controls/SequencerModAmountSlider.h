#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The sequencer's modulation amount in percent of 0..16383, "OFF" for 0 %, typed on double-click.
class SequencerModAmountSlider : public juce::Slider,
                                 public juce::Value::Listener,
                                 public juce::Label::Listener
{
public:
    explicit SequencerModAmountSlider (const juce::String& name);
    ~SequencerModAmountSlider() override;

    juce::Label* getLabel() { return label.get(); }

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerModAmountSlider)
};
