#pragma once

#include "Dizoda_NumSlider.h"
#include "KeySlider.h"
#include "ProcessorLink.h"

class PluginAudioProcessor;

// One step of the 64-step sequence: two pitches, velocity, modulation and the rest, tie, skip and ratchet
// switches. Every edit goes straight into the current preset's sequence and out to the instrument.
class SequenceStepComponent : public juce::Component,
                              public juce::ChangeListener,
                              public juce::Button::Listener,
                              public juce::Slider::Listener
{
public:
    explicit SequenceStepComponent (PluginAudioProcessor* processor);
    explicit SequenceStepComponent (ProcessorLink* processor);
    ~SequenceStepComponent() override;

    // Chooses the step to edit; an index outside 0..63 is refused (false) and the step stays as it was.
    bool setStepID (int newStepID);
    int getStepID() const noexcept { return stepID; }
    void setEnabledColours (bool enabled);

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

    std::unique_ptr<KeySlider> pitch1Slider, pitch2Slider;
    std::unique_ptr<juce::Label> stepLabel;
    std::unique_ptr<juce::ImageButton> tieButton, restButton, skipButton, ratchetButton;
    std::unique_ptr<Dizoda_NumSlider> velocitySlider, modulationSlider;

    static const char* const sequencerTieButtonOn_png;
    static const int sequencerTieButtonOn_pngSize;
    static const char* const sequencerRestButtonOn_png;
    static const int sequencerRestButtonOn_pngSize;
    static const char* const sequencerSkipButtonOn_png;
    static const int sequencerSkipButtonOn_pngSize;
    static const char* const sequencerRatchetButtonOn_png;
    static const int sequencerRatchetButtonOn_pngSize;

private:
    // Writes one field of this step under the preset's lock; true when the stored value changed.
    template <typename Write>
    bool writeStep (Write&& write);
    void send();

    std::unique_ptr<ProcessorLink> ownLink;
    ProcessorLink* processor = nullptr;
    int stepID = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequenceStepComponent)
};
