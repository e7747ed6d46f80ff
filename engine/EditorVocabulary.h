#pragma once

// The numbers the engine and the editor exchange: the command messages posted to the main editor and to the
// librarian page, and the numbered timers of the main editor and the setup page that the engine starts. Both
// sides use these names; the values are the numbers the messages and timers have always had.

// Command messages of the main editor (handleCommandMessage).
namespace EditorCommand
{
enum Id : int
{
    getAllPresets = 101,      // the sync warning's OK: fetch all presets from the instrument
    instrumentAnswered = 103, // the engine: the instrument replied, the no-connection warning goes
    portsRescanned = 104,     // the engine's port watch: the MIDI device lists changed
    sequenceReceived = 105    // the engine: a sequence dump arrived
};
}

// Command messages of the librarian page (handleCommandMessage); no 203 is posted.
namespace LibrarianCommand
{
enum Id : int
{
    reloadHardwareBank = 201,  // hide the status label and the progress window, rescan the mirror
    instrumentConnected = 202, // hide the status label
    writeMirror = 204,         // a complete bank dump is held: write the mirror
    warnAboutSync = 205        // the mirror and the instrument are out of step
};
}

// Timers of the main editor (its juce::MultiTimer).
namespace EditorTimer
{
enum Id : int
{
    startup = 1,   // start-up sequence, then the change poll
    recall = 2,    // one-shot recall of the setup and mapping pages from the preferences
    probe = 3,     // the standalone's probe for a plug-in editor
    selectors = 4, // selector refresh on request
    hover = 5,     // hover value pop-ups
    save = 6,      // save of the current preset
    init = 7,      // the edit-buffer request after the init preset went out
    repaint = 11   // one repaint after opening
};
}

// Timers of the setup page (its juce::MultiTimer).
namespace SetupPageTimer
{
enum Id : int
{
    grace = 1,
    globalsRequest = 2, // one-shot globals request
    restoreFollowUp = 3
};
}
