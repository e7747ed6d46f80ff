/*
 * Installs the function that makes the plug-in's editor, then creates the processor.
 */
#include "EditorShell.h"

#include "PluginAudioProcessorEditorContainer.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

namespace
{
juce::AudioProcessorEditor* createShellEditor (PluginAudioProcessor& processor, EditorServices*& mainEditor)
{
    auto* container = new PluginAudioProcessorEditorContainer (&processor);
    // The container owns the main editor, so this pointer is good only while the container lives.
    mainEditor = container->getEditor();
    return container;
}
} // namespace

void dizoda::registerEditorShell()
{
    setEditorFactory (createShellEditor);
}

// The factory function every plug-in format wrapper calls once per instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    dizoda::registerEditorShell();
    return new PluginAudioProcessor();
}
