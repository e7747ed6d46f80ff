/*
 * Declares a bubble that pairs a text label with the parameter id it stands for and the control it
 * was last shown at. Both survive hide(), so they tell what was shown last, not whether the bubble
 * is visible.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The value bubble shown beside a control, on the side that faces the middle of the page.
class DizodaPopValue : public juce::Component
{
public:
    DizodaPopValue();
    ~DizodaPopValue() override;

    void setText (juce::String text, int newParamId);
    void showAt (juce::Component* control, int newParamId);
    void showAt (juce::Component* control);
    void hide();

    void setParamId (int newParamId) noexcept { paramId = newParamId; }
    int getParamId() const noexcept { return paramId; }
    juce::Component* getAttachedComponent() const noexcept { return attachedComponent; }
    juce::Label* getLabel() noexcept { return label.get(); }
    bool isMirrored() const noexcept { return mirrored; }

    void paint (juce::Graphics&) override;
    void resized() override;

    static const char* const hoverhint_png;
    static const int hoverhint_pngSize;
    static const char* const hoverhintMirror_png;
    static const int hoverhintMirror_pngSize;

private:
    std::unique_ptr<juce::Label> label;
    juce::Image bubbleImage, mirroredBubbleImage;
    bool mirrored = false;
    // Not owned, and not cleared when the control is deleted.
    juce::Component* attachedComponent = nullptr;
    // Stays -1 until an id has been set.
    int paramId = -1;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DizodaPopValue)
};
