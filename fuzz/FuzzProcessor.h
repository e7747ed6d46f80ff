#pragma once

// One processor for a fuzz target's whole run: HOME points at a fresh folder, the instrument's ports are virtual.
#include "HostKind.h"
#include "MidiPortLayer.h"
#include "PluginProcessor.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace dizoda::fuzz
{
inline PluginAudioProcessor& processor()
{
    static PluginAudioProcessor* p = []
    {
        auto home = juce::File::createTempFile ("dizoda-fuzz");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        // The processor lives until the process ends; its folder (the deployed handler among it) goes then.
        static std::string folder;
        folder = home.getFullPathName().toStdString();
        std::atexit ([] { std::error_code ignored; std::filesystem::remove_all (folder, ignored); });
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
