#include "PluginProcessorLink.h"

#include "PluginProcessor.h"

PluginProcessorLink::PluginProcessorLink (PluginAudioProcessor& p)
    : processor (p) {}

bool PluginProcessorLink::editCurrentPreset (const std::function<void (SysexReader&)>& edit)
{
    const juce::ScopedLock guard (processor.presetLock);
    if (processor.presetReader == nullptr)
        return false;
    {
        const std::lock_guard<std::recursive_mutex> readerGuard (processor.presetReader->getLock());
        edit (*processor.presetReader);
    }
    // The processor keeps a copy of the current sequence beside the preset; it follows every change of it.
    processor.sequence = processor.presetReader->arpeg;
    return true;
}

void PluginProcessorLink::sendActiveSequenceToHardware()
{
    processor.sendActiveSequenceToHardware();
}

void PluginProcessorLink::cancellGet()
{
    processor.cancellGet();
}

juce::Component* PluginProcessorLink::getLibrarianPage()
{
    if (processor.editor == nullptr)
        return nullptr;
    return dynamic_cast<juce::Component*> (processor.panelLibrarian);
}
