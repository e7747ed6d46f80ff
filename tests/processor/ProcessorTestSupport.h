#pragma once

#include "TempFolder.h"

#include <PluginProcessor.h>
#include <vector>

namespace dizoda::test
{
// A processor whose messages to the instrument are recorded instead of sent, and whose incoming handler counts.
class RecordingProcessor : public PluginAudioProcessor
{
public:
    using PluginAudioProcessor::PluginAudioProcessor;

    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override
    {
        handled.push_back (message);
        PluginAudioProcessor::handleIncomingMidiMessage (source, message);
    }

    std::vector<juce::MidiMessage> sent, handled;

protected:
    void sendToTransport (const juce::MidiMessage& message) override { sent.push_back (message); }
};

// A valid 756-byte preset message with the given name.
inline juce::MemoryBlock makePresetMessage (const juce::String& name, int cutoffField = -1, int cutoffValue = 0)
{
    SysexReader reader;
    reader.setPresetName (name);

    if (cutoffField >= 0)
        reader.preset[cutoffField] = (juce::uint16) cutoffValue;

    reader.fillMemoryFromPreset();
    return reader.sysexData;
}

inline juce::MemoryBlock stateOf (PluginAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline juce::String presetNameOf (PluginAudioProcessor& p)
{
    const juce::ScopedLock sl (p.presetLock);
    return p.presetReader->getPresetName();
}
} // namespace dizoda::test
