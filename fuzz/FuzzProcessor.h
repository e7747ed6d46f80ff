#pragma once

// One processor for a fuzz target's whole run: HOME points at a fresh folder, the instrument's ports are virtual.
#include "HostKind.h"
#include "MidiPortLayer.h"
#include "PluginProcessor.h"

#include <cstdlib>

namespace dizoda::fuzz
{
inline PluginAudioProcessor& processor()
{
    static PluginAudioProcessor* p = []
    {
        auto home = juce::File::createTempFile ("dizoda-fuzz");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        juce::MessageManager::getInstance();
        dizoda::setHostKindForTesting (dizoda::HostKind::other, true);

        auto layer = std::make_shared<dizoda::VirtualMidiPortLayer>();
        layer->addInput ("Dizoda");
        layer->addOutput ("Dizoda");
        dizoda::MidiPortLayer::setLayerForNewProcessorsForTesting (layer);
        return new PluginAudioProcessor();
    }();

    return *p;
}

// The processor's current preset is still one whole 756-byte message.
inline void checkPresetIsWhole (PluginAudioProcessor& p)
{
    const juce::ScopedLock sl (p.presetLock);

    if (p.presetReader == nullptr || p.presetReader->sysexData.getSize() != 756)
        std::abort();
}
} // namespace dizoda::fuzz
