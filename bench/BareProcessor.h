/*
 * Does no work in its callbacks, so measuring it shows what JUCE's AudioProcessor base and its
 * parameters cost on their own. The constructor sets up the buses and parameters; the overrides
 * after it return fixed answers or do nothing.
 */
#pragma once

// A bare JUCE plug-in processor that the benchmarks compare the editor's processor with: the same number of host
// parameters (196), stereo in and out, MIDI in and out, and nothing else.
#include <juce_audio_processors/juce_audio_processors.h>

namespace dizoda::bench
{
class BareProcessor final : public juce::AudioProcessor
{
public:
    explicit BareProcessor (juce::String processorName)
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          name (std::move (processorName))
    {
        // The IDs run from p0 to p195, each with the range 0 to 1 and a default of 0.5. The base
        // class takes ownership of the raw pointers.
        for (int i = 0; i < numParameters; ++i)
            addParameter (new juce::AudioParameterFloat ({ "p" + juce::String (i), 1 }, "Parameter " + juce::String (i), 0.0f, 1.0f, 0.5f));
    }

    static constexpr int numParameters = 196;

    const juce::String getName() const override { return name; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    // Touches neither buffer, so the audio and MIDI in them stay as the host passed them.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    // Null agrees with hasEditor() returning false.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    // Reports one program although there is nothing to choose, because some hosts cope badly with
    // zero.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    // Adds nothing to the block, and setStateInformation ignores what it gets, so parameter values
    // are not saved or restored.
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    const juce::String name;
};
} // namespace dizoda::bench
