#pragma once

#include <memory>

#include "TransferTypes.h"

namespace dizoda::transfer
{
// What the transfer engine shows of itself. The main window implements it; the engine calls it only on the
// message thread (it hands every update from a MIDI thread over first), so an implementation needs no lock.
class TransferView
{
public:
    virtual ~TransferView() = default;

    virtual void setSendButtonTitle (const juce::String& title) = 0; // "Send" or "Stop!"
    virtual void setReceiveButtonTitle (const juce::String& title) = 0; // "Receive" or "Stop!"
    virtual void setProgressRange (int64_t maximum) = 0;
    virtual void setProgressValue (int64_t value) = 0;
    virtual void setStatusText (const juce::String& text) = 0;
    virtual void setReceiveText (const juce::String& text) = 0;
    virtual void setSampleNumber (int number) = 0;
    virtual void setSpeed (const juce::String& label, bool turboOn) = 0;

    // A new entry of received data for the end of the file list ("Loop" 0, "Stereo" 0, "New" 1), scrolled into
    // view and not selected. The name is a bare file name, safe to use in a folder.
    virtual void addReceivedEntry (const juce::String& fileName, EntryBytes data) = 0;
};
} // namespace dizoda::transfer
