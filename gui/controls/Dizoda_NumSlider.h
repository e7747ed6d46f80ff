#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A whole number shown with a display offset, typed on double-click, optionally over a bar (from the left, or
// growing from the centre for signed amounts).
class Dizoda_NumSlider : public juce::Slider,
                         public juce::Value::Listener,
                         public juce::Slider::Listener,
                         public juce::Label::Listener
{
public:
    explicit Dizoda_NumSlider (const juce::String& name);
    ~Dizoda_NumSlider() override;

    juce::Label* getLabel() { return label.get(); }
    juce::Slider* getSliderBar() { return sliderBar.get(); }
    void setOffset (int newOffset);
    int getOffset() const noexcept { return offset; }
    void setDisplayBar (bool shouldDisplayBar, bool shouldGrowFromCentre);

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    using juce::Slider::valueChanged;
    void valueChanged (juce::Value&) override;
    void sliderValueChanged (juce::Slider*) override;
    void labelTextChanged (juce::Label*) override;

    // The text shown for a value, and the horizontal extent of the centre bar (raw value 0..255).
    static juce::String displayText (double value, int offset);
    static juce::Range<double> centreBarExtent (double value, double width);

private:
    void refresh();

    std::unique_ptr<juce::Slider> sliderBar;
    std::unique_ptr<juce::Label> label;
    int offset = 0;
    bool displayBar = false, barFromCentre = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Dizoda_NumSlider)
};
