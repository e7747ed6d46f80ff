#include "PluginProcessorLink.h"

#include "PluginProcessor.h"

PluginProcessorLink::PluginProcessorLink (PluginAudioProcessor& p)
    : processor (p) {}

bool PluginProcessorLink::editCurrentPreset (const std::function<void (SysexReader&)>& edit)
{
    const juce::ScopedLock guard (processor.presetLock);
    if (processor.presetReader == nullptr)
        return false;
    const std::lock_guard<std::recursive_mutex> readerGuard (processor.presetReader->getLock());
    // The processor's own copy of the sequence stays as last loaded or received: the sequencer page's discard
    // brings it back.
    edit (*processor.presetReader);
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
