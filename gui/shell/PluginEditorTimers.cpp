// The main editor's timers, command messages, hand-over pipe callbacks and overlays.
#include "PluginEditor.h"

#include "PanelEditor.h"
#include "PanelExtended.h"
#include "PanelLibrarian.h"
#include "PanelMapping.h"
#include "PanelSequencer.h"
#include "PanelSetup.h"
#include "PluginProcessor.h"
#include "WarningWindow.h"

void PluginAudioProcessorEditor::timerCallback (int timerID)
{
    switch (timerID)
    {
        case repaintTimer:
            stopTimer (repaintTimer);
            repaint();
            break;

        case startupTimer:
            // From the ninth tick on: the change poll. The pages refresh their controls from the parameters.
            if (++startupTick >= 9 && processor->parametersChanged.exchange (false))
            {
                panelEditor->updateParametersFromFilter();
                panelExtended->updateParametersFromFilter();
                panelSequencer->updateParametersFromFilter();
                panelMapping->updateParametersFromFilter();
            }
            break;

        default:
            break;
    }
}

void PluginAudioProcessorEditor::handleCommandMessage (int commandId)
{
    switch (commandId)
    {
        case 101:
            if (panelLibrarian != nullptr && panelLibrarian->getAllPresetsButton != nullptr)
                panelLibrarian->getAllPresetsButton->triggerClick();
            break;

        case 104:
            panelSetup->fillMidiPortCombos();
            break;

        case 105:
            panelSequencer->updateSequencer();
            break;

        default:
            break;
    }
}

void PluginAudioProcessorEditor::connectionMade() {}

void PluginAudioProcessorEditor::connectionLost() {}

void PluginAudioProcessorEditor::messageReceived (const juce::MemoryBlock&)
{
    setUiActive (false);
}

//==============================================================================
void PluginAudioProcessorEditor::postEditorCommand (int commandId)
{
    postCommandMessage (commandId);
}

void PluginAudioProcessorEditor::startEditorTimer (int timerId, int milliseconds)
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (this), timerId, milliseconds] {
        if (auto* editor = dynamic_cast<PluginAudioProcessorEditor*> (safe.getComponent()))
            editor->startTimer (timerId, milliseconds);
    });
}

void PluginAudioProcessorEditor::triggerMidiLed()
{
    if (midiLed != nullptr)
        midiLed->triggerLed();
}

void PluginAudioProcessorEditor::setMappingReceived (bool received)
{
    mappingReceived = received;
}

//==============================================================================
void PluginAudioProcessorEditor::setUiActive (bool shouldBeActive)
{
    if (shouldBeActive)
        return;

    noConnectionWindow = std::make_unique<NoConnectionWindow> (this);
    addAndMakeVisible (noConnectionWindow.get());
    noConnectionWindow->setMessage ("Dizoda Editor is already running");
    noConnectionWindow->continueButton->setVisible (false);

    stopTimer (startupTimer);
    stopTimer (hoverTimer);
    processor->pluginInstanceIsActive = false;
}

void PluginAudioProcessorEditor::warnAboutSync()
{
    repaint();
    warningWindow = std::make_unique<WarningWindow> (this, 1);
    addAndMakeVisible (warningWindow.get());
}
