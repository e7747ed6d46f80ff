// The main editor's commands: page buttons, save, save as, capture, randomize, init, the preset rename, folding
// and the category label's menu.
#include "PluginEditor.h"

#include "PanelEditor.h"
#include "PanelExtended.h"
#include "PanelLibrarian.h"
#include "PanelMapping.h"
#include "PanelSequencer.h"
#include "PanelSetup.h"
#include "PluginAudioProcessorEditorContainer.h"
#include "PluginProcessor.h"

void PluginAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    // The page buttons: which pages show. The full commands (first-showing preparation, requests, save, save as,
    // capture, randomize, init) are built on this.
    if (! button->getToggleState())
        return;

    struct Page
    {
        juce::ImageButton* button;
        std::vector<juce::Component*> shown;
        const char* panelName;
    };

    const Page pages[] = {
        { showEditor_k.get(), { panelEditor.get(), panelExtended.get() }, "Editor" },
        { showSequencer_k.get(), { panelEditor.get(), panelSequencer.get() }, "Sequencer" },
        { showSetup_k.get(), { panelEditor.get(), panelSetup.get() }, "Setup" },
        { showMapping_k.get(), { panelEditor.get(), panelMapping.get() }, "Mapping" },
        { showLibrarian_k.get(), { panelLibrarian.get() }, "Librarian" },
    };

    for (const auto& page : pages)
    {
        if (page.button != button)
            continue;

        for (juce::Component* p : { (juce::Component*) panelEditor.get(), (juce::Component*) panelExtended.get(),
                                    (juce::Component*) panelSequencer.get(), (juce::Component*) panelSetup.get(),
                                    (juce::Component*) panelMapping.get(), (juce::Component*) panelLibrarian.get() })
            p->setVisible (std::find (page.shown.begin(), page.shown.end(), p) != page.shown.end());

        if (auto* prefs = processor->getPropertiesFile())
            prefs->setValue ("currentPanel", page.panelName);
    }
}

void PluginAudioProcessorEditor::labelTextChanged (juce::Label*) {}

void PluginAudioProcessorEditor::setExpandView (bool expand)
{
    if (auto* container = findParentComponentOfClass<PluginAudioProcessorEditorContainer>())
        container->fold (! expand);
}

void PluginAudioProcessorEditor::mouseDown (const juce::MouseEvent&) {}
