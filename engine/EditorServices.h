#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "EditorVocabulary.h"
#include "EngineProblems.h"

class PluginAudioProcessor;

// What the engine needs of an open editor. The editor's main component implements it and keeps the processor's
// `editor` pointer set while it exists (it clears it in its destructor). Every operation may be called from any
// thread unless noted: implementations only post or store.
class EditorServices
{
public:
    virtual ~EditorServices() = default;

    // Posts one of the editor's commands (EditorCommand); it runs later on the message thread.
    virtual void postEditorCommand (int commandId) = 0;

    // Starts one of the editor's timers (EditorTimer; the engine starts EditorTimer::recall, the one-shot refresh
    // after preferences came from the instrument).
    virtual void startEditorTimer (int timerId, int milliseconds) = 0;

    // Starts one of the setup page's timers (SetupPageTimer; the engine starts SetupPageTimer::globalsRequest):
    // at once on the message thread, else through the message queue.
    virtual void startSetupPageTimer (int timerId, int milliseconds) { juce::ignoreUnused (timerId, milliseconds); }

    // Flashes the MIDI activity light.
    virtual void triggerMidiLed() = 0;

    // Marks that a CC-map dump arrived, so the mapping page reloads from the preferences at the next refresh.
    virtual void setMappingReceived (bool received) = 0;

    // Message thread only: covers the editor with "Dizoda Editor is already running" and makes the instance
    // inactive.
    virtual void setUiActive (bool shouldBeActive) = 0;
};

// What the engine needs of the librarian page while it exists (the editor sets and clears the processor's
// `panelLibrarian` pointer).
class LibrarianServices
{
public:
    virtual ~LibrarianServices() = default;

    // Sees every message of the active instance first, on the thread the message arrived on.
    virtual void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) = 0;

    // Posts one of the page's commands (LibrarianCommand; the engine posts reloadHardwareBank and warnAboutSync);
    // runs later on the message thread.
    virtual void postLibrarianCommand (int commandId) = 0;

    // Stores the active hardware-bank row (and library column) and starts the page's repaint timer.
    virtual void setRowActive (int row, int column) = 0;

    // Resets the connection display and asks the instrument for its globals.
    virtual void connectToHardware() = 0;

    // Stops a pending bank get (the cancel request went out).
    virtual void cancelPendingGet() = 0;

    // The hardware bank: whether it has been synced with the instrument (ports opened again do not reconnect
    // then), the name of a slot's preset as the mirror holds it in memory (empty when it holds none), and whether
    // a bank dump has been written into the mirror since the page was made.
    virtual bool isHardwareBankSynced() const = 0;
    virtual juce::String getMirrorPresetName (int slot) const = 0;
    virtual bool hasWrittenBankDump() const = 0;

    // Asks the editor to rebuild its preset and category selectors at its next refresh.
    virtual void setSelectorsRefresh() = 0;

    // The preset file the page and the editor's save command work on.
    virtual void setCurrentPresetFile (const juce::File& file) = 0;

    // Loads the mirror file of a hardware slot, sets "BankNum" and marks the slot's row (HardwareBank).
    virtual void loadHardwarePreset (int slot) = 0;

    // Runs `work`, which changes a file of the hardware-bank mirror, where it cannot be overwritten by the mirror
    // being rewritten from a bank dump: at once (no rewrite starts until it returns) when no rewrite runs,
    // otherwise later on the message thread, once the rewrite is done.
    virtual void whenMirrorIsFree (std::function<void()> work) { work(); }
};

// Builds the editor the host receives for this processor and gives back its main editor in mainEditor.
using EditorFactory = juce::AudioProcessorEditor* (*) (PluginAudioProcessor& processor, EditorServices*& mainEditor);

// The editor shell registers its factory once per process, before the first processor asks for an editor. Without
// one the processor reports that it has no editor.
void setEditorFactory (EditorFactory factory) noexcept;
EditorFactory getEditorFactory() noexcept;

// Calls the registered factory; nullptr (and mainEditor cleared) when none is registered.
juce::AudioProcessorEditor* createEditorContainer (PluginAudioProcessor& processor, EditorServices*& mainEditor);
