#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class SysexReader;

// What the controls ask of the editor engine: the sequence step editor writes the current preset's sequence and
// sends it, the progress overlay cancels a pending request. The processor provides these services; tests put a
// simulated engine behind them.
class ProcessorLink
{
public:
    virtual ~ProcessorLink() = default;

    // Runs `edit` on the current preset while holding the engine's guard of it: the MIDI thread writes the same
    // sequence record when a preset or sequence dump arrives. False when there is no current preset.
    virtual bool editCurrentPreset (const std::function<void (SysexReader&)>& edit) = 0;

    // Packs the current preset's sequence and sends it to the instrument as one 414-byte message.
    virtual void sendActiveSequenceToHardware() = 0;

    // Sends the instrument the cancel request ("F0 04 0C 35 F7") and stops the librarian page's wait for a dump.
    virtual void cancellGet() = 0;

    // The librarian page of the open editor, or nullptr when no editor (or no such page) is open.
    virtual juce::Component* getLibrarianPage() = 0;
};
