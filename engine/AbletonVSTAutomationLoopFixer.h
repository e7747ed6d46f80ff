#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Marks a parameter for 333 ms after the instrument changed it, so that the host's playback of that change is stored
// but not sent back to the instrument.
class AbletonVSTAutomationLoopFixer : public juce::MultiTimer
{
public:
    static constexpr int numFlags = 200;
    static constexpr int guardMs = 333;

    explicit AbletonVSTAutomationLoopFixer (juce::AudioProcessor* processor);
    ~AbletonVSTAutomationLoopFixer() override;

    void flagHasJustBeenChanged (int parameterIndex);
    bool hasJustBeenChanged (int parameterIndex) const;
    void timerCallback (int timerID) override;

private:
    [[maybe_unused]] juce::AudioProcessor* processor; // the processor it serves; its flags need nothing from it
    std::atomic<bool> flags[numFlags] {};
};
