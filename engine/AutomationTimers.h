#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Host change gestures for values that come from the instrument or the pages: a gesture opens at the first change of
// a parameter and ends 750 ms after its last change, or when another parameter's gesture opens.
class AutomationTimers : public juce::MultiTimer
{
public:
    static constexpr int numFlags = 200;
    static constexpr int gestureMs = 750;

    explicit AutomationTimers (juce::AudioProcessor* processor);
    ~AutomationTimers() override;

    void startAutomation (int parameterIndex);
    void timerCallback (int timerID) override;

private:
    juce::AudioProcessor* processor;
    std::atomic<bool> gestureOpen[numFlags] {};
    std::atomic<int> lastIndex { -1 };
};
