/*
 * Keeps one process-wide factory pointer, through which the engine builds an editor it knows only
 * by interface.
 */
#include "EditorServices.h"

#include <atomic>

namespace
{
std::atomic<EditorFactory> registeredFactory { nullptr };
}

void setEditorFactory (EditorFactory factory) noexcept
{
    registeredFactory.store (factory);
}

EditorFactory getEditorFactory() noexcept
{
    return registeredFactory.load();
}

juce::AudioProcessorEditor* createEditorContainer (PluginAudioProcessor& processor, EditorServices*& mainEditor)
{
    mainEditor = nullptr;

    // Loaded once, so the test and the call use the same pointer.
    if (auto factory = registeredFactory.load())
        return factory (processor, mainEditor);

    return nullptr;
}
