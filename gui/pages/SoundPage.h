#pragma once

#include "DizodaPopValue.h"
#include "SoundPageBinding.h"

class PluginAudioProcessor;

/**
    What the two sound pages (the main panel and the extended page) share: the members the main editor's hover
    timer reads and writes, the value pop-up, and the shared binding road with the page's options, to which the
    page's listener operations go unless the page adds steps of its own (it then calls the road itself).

    The page stays the listener of its controls and of its pop-up's label; it creates its children (the pop-up
    last) and calls bindPopupLabel() once the pop-up exists.
*/
class SoundPage : public juce::Component,
                  public juce::Label::Listener,
                  public juce::Slider::Listener,
                  public juce::Button::Listener
{
public:
    ~SoundPage() override;

    // Double click over a knob of a continuous parameter: the typed-value editor opens in the pop-up.
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    // Escape closes the typed-value editor.
    bool keyPressed (const juce::KeyPress& key) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void labelTextChanged (juce::Label* label) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    PluginAudioProcessor* processor = nullptr;

    // The hover value pop-up the main editor drives, and the page's hover state.
    int currentParamId = -1;
    int hoverTime = 0;
    juce::String hoverName;
    bool isDragging = false;
    std::unique_ptr<DizodaPopValue> valuePopup;

protected:
    SoundPage (PluginAudioProcessor* processor, SoundPageBinding::Options options);

    // The page listens to its pop-up's label (the typed-value editor) and hides the pop-up.
    void bindPopupLabel();

    // A double click on a slider that edits a parameter puts the slider back to the parameter's default.
    void returnSlidersToDefaultsOnDoubleClick();

    // The road; nullptr only for a page built without a processor.
    std::unique_ptr<SoundPageBinding> binding;

private:
    JUCE_DECLARE_NON_COPYABLE (SoundPage)
};
