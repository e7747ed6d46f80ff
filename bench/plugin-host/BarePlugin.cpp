// The bare plug-in the VST3 host benchmark compares with: the effect plug-in's 196 host parameters and nothing else.
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
class BarePlugin final : public juce::AudioProcessor
{
public:
    BarePlugin()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        for (int i = 0; i < 196; ++i)
            addParameter (new juce::AudioParameterFloat ({ "p" + juce::String (i), 1 }, "Parameter " + juce::String (i), 0.0f, 1.0f, 0.5f));
    }

    const juce::String getName() const override { return "Dizoda Bench Bare"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new BarePlugin(); }
