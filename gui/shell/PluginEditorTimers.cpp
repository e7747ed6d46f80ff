// The main editor's timers, command messages, hand-over pipe callbacks and overlays.
#include "PluginEditor.h"

#include "HardwareBank.h"
#include "PanelEditor.h"
#include "PanelExtended.h"
#include "PanelLibrarian.h"
#include "PanelMapping.h"
#include "PanelSequencer.h"
#include "PanelSetup.h"
#include "PluginProcessor.h"
#include "PresetsDisplay.h"
#include "WarningWindow.h"

namespace
{
// The page's hover pop-up: shown once the mouse has rested this long on the same knob.
constexpr int hoverTickMs = 250;
constexpr int hoverShowAfterMs = 750;
} // namespace

void PluginAudioProcessorEditor::timerCallback (int timerID)
{
    switch (timerID)
    {
        case startupTimer:
            startupTimerTick();
            break;

        case recallTimer:
            recallShownPageSettings();
            break;

        case probeTimer:
            probeForPluginEditor();
            break;

        case selectorTimer:
            if (panelLibrarian->selectorsNeedUpdate)
                updateCategoryAndPresetSelectorsV1();
            break;

        case hoverTimer:
            updateHoverPopup (*panelEditor, panelEditor->hoverTime, panelEditor->hoverName, panelEditor->isDragging,
                              *panelEditor->valuePopup, panelExtended->valuePopup.get());
            updateHoverPopup (*panelExtended, panelExtended->hoverTime, panelExtended->hoverName, panelExtended->isDragging,
                              *panelExtended->valuePopup, panelEditor->valuePopup.get());
            break;

        case saveTimer:
            saveTimedOut();
            break;

        case initTimer:
            stopTimer (initTimer);
            processor->requestPanelSound();
            break;

        case repaintTimer:
            stopTimer (repaintTimer);
            repaint();
            break;

        default:
            break;
    }
}

void PluginAudioProcessorEditor::recallShownPageSettings()
{
    if (showSetup_k->getToggleState())
        panelSetup->recallSettingsFromPrefs();
    if (showMapping_k->getToggleState())
        panelMapping->recallSettingsFromPrefs();
    stopTimer (recallTimer);
}

// The instrument did not answer the edit-buffer request in time: nothing is written.
void PluginAudioProcessorEditor::saveTimedOut()
{
    stopTimer (saveTimer);
    if (saveAwaitingDump)
    {
        saveAwaitingDump = false;
        dialogs.showMessage ("Save", "The Dizoda did not send its preset, so nothing was saved.\nCheck the MIDI connection and try again.", nullptr);
    }
}

void PluginAudioProcessorEditor::startupTimerTick()
{
    ++startupTick;

    for (const auto& step : dizoda::startup::schedule)
        if (step.tick == startupTick)
            performStartupStep (step);

    if (startupTick < dizoda::startup::firstPollTick)
        return;

    // The flag is taken before the pages read the values, so a change that arrives during the refresh stays
    // for the next tick.
    if (processor->parametersChanged.exchange (false))
        refreshPagesFromParameters();
}

void PluginAudioProcessorEditor::performStartupStep (const dizoda::startup::StartupStep& step)
{
    using dizoda::startup::StartupAction;

    switch (step.action)
    {
        case StartupAction::requestCurrentNrpn: processor->requestCurrentNrpn(); break;
        case StartupAction::requestMapping: processor->requestMapping(); break;
        case StartupAction::setTickPeriod: startTimer (startupTimer, step.periodMs); break;
        case StartupAction::updateSelectors: updateCategoryAndPresetSelectorsV1(); break;
        case StartupAction::startSelectorTimer: startTimer (selectorTimer, step.periodMs); break;

        case StartupAction::warnIfNotConnected:
            if (isNoConnectionWarningDue())
            {
                noConnectionWindow = std::make_unique<NoConnectionWindow> (this);
                addAndMakeVisible (noConnectionWindow.get());
            }
            break;
    }
}

bool PluginAudioProcessorEditor::isNoConnectionWarningDue() const
{
    const auto* prefs = processor->getPropertiesFile();
    const bool warningsOn = prefs == nullptr || ! prefs->containsKey ("MidiPortWarnings") || prefs->getBoolValue ("MidiPortWarnings", true);

    return ! processor->holdsOpenMainPorts() && warningsOn && ! processor->sysexReceived;
}

void PluginAudioProcessorEditor::refreshPagesFromParameters()
{
    panelEditor->updateParametersFromFilter();
    panelExtended->updateParametersFromFilter();
    panelSequencer->updateParametersFromFilter();
    panelMapping->updateParametersFromFilter();
}

void PluginAudioProcessorEditor::updateHoverPopup (juce::Component& page, int& hoverTime, juce::String& hoverName, bool isDragging,
                                                    DizodaPopValue& popup, DizodaPopValue* otherPopup)
{
    if (isDragging || (popup.getLabel() != nullptr && popup.getLabel()->isBeingEdited()))
        return;

    juce::Slider* slider = nullptr;

    // A page under the librarian page (or hidden) shows no pop-up: its knobs cannot be seen.
    if (page.isShowing() && ! (panelLibrarian->isVisible() && panelLibrarian->getBounds().intersects (page.getBounds())))
    {
        const auto mouse = page.getMouseXYRelative();

        if (page.getLocalBounds().contains (mouse))
            slider = dynamic_cast<juce::Slider*> (page.getComponentAt (mouse));
    }

    if (slider == nullptr)
    {
        popup.hide();
        hoverName = {};
        return;
    }

    if (slider->getName() == hoverName)
        hoverTime += hoverTickMs;
    else
        hoverTime = 0;

    const int index = processor->getParameterIDFromName (slider->getName());

    if (index >= 0 && hoverTime == hoverShowAfterMs)
    {
        popup.setText (processor->getParameterText (index), index);
        popup.showAt (slider, index);

        if (otherPopup != nullptr)
            otherPopup->hide();
    }

    hoverName = slider->getName();
}

void PluginAudioProcessorEditor::probeForPluginEditor()
{
    // The client end reaches the pipe on its own thread as soon as a plug-in editor makes it; a tick only looks
    // whether it got there, so the message thread never waits for the pipe. The empty frame goes out only when it
    // can at once: with no peer attached (or gone since), or no room in the pipe, the next tick tries again.
    if (! isConnected())
    {
        connectToPipe (handOverPipeName, 50);
        return;
    }

    if (! trySendMessage ({}))
        return;

    stopTimer (probeTimer);
    disconnect();
    setUiActive (false);
    dialogs.showMessage ("Warning : Zelk Dizoda", "Editor Plug-in has been loaded,\n The Standalone will now quit.", [quit = dialogs.quitApplication] {
        if (quit)
            quit();
    });
}

//==============================================================================
void PluginAudioProcessorEditor::handleCommandMessage (int commandId)
{
    switch (commandId)
    {
        case EditorCommand::getAllPresets:
            // The sync warning's OK presses the librarian's GET button, as the musician would.
            if (panelLibrarian != nullptr && panelLibrarian->getAllPresetsButton != nullptr)
                panelLibrarian->getAllPresetsButton->triggerClick();
            break;

        case EditorCommand::instrumentAnswered:
            // The instrument answered: the no-connection warning has nothing left to say. The inactive
            // overlay stays whatever arrives.
            if (noConnectionWindow != nullptr && processor->pluginInstanceIsActive && ! showsInactiveOverlay)
                noConnectionWindow->setVisible (false);
            break;

        case EditorCommand::portsRescanned:
            panelSetup->fillMidiPortCombos();
            break;

        case EditorCommand::sequenceReceived:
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
    // Any message on the hand-over pipe makes this editor give way. The standalone's probe is an empty frame,
    // which the pipe never delivers, so the probe itself leaves a plug-in editor as it is. Only a peer of the
    // same user can reach the pipe (its folder is private and other users' peers are refused).
    if (! showsInactiveOverlay)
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

void PluginAudioProcessorEditor::startSetupPageTimer (int timerId, int milliseconds)
{
    // On the message thread the start is made at once: the page already exists and has made its own start, and a
    // start handed to the queue could come after later work (or a stop) that it must not undo.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (panelSetup != nullptr)
            panelSetup->startTimer (timerId, milliseconds);
        return;
    }

    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (this), timerId, milliseconds] {
        if (auto* editor = dynamic_cast<PluginAudioProcessorEditor*> (safe.getComponent()))
            if (editor->panelSetup != nullptr)
                editor->panelSetup->startTimer (timerId, milliseconds);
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
    showsInactiveOverlay = true;

    stopTimer (startupTimer);
    stopTimer (hoverTimer);
    processor->pluginInstanceIsActive = false;
}

void PluginAudioProcessorEditor::warnAboutSync()
{
    repaint();
    warningWindow = std::make_unique<WarningWindow> (this, WarningWindow::syncWarning);
    addAndMakeVisible (warningWindow.get());
}
