#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "TransferTypes.h"
#include "TransferView.h"
#include "midi/MidiService.h"

namespace dizoda::transfer
{
// The MIDI side of the transfer tool: the client and its ports, the port lists, sending the selected entries
// (raw SysEx in pieces, WAV and AIFF as sample dumps with their handshake), receiving SysEx and sample dumps
// into new list entries, and turbo speeds. Commands come from the message thread; the MIDI service's threads run
// completions, handshake waits and input. The engine reaches the window only through its TransferView.
class TransferEngine
{
public:
    // Runs a call on the message thread (the default posts it with MessageManager::callAsync).
    using MessageThreadCall = std::function<void (std::function<void()>)>;

    TransferEngine (MidiService& midi, TransferView& view, MessageThreadCall toMessageThread = {});
    ~TransferEngine();

    // Start-up: the client, its ports, the port lists and the private destination. False when the system has no
    // MIDI: the status text then says so, and the tool goes on without sending or receiving.
    bool startMidi();
    // Rebuilds the client and the port lists (when the configuration window opens). The new input port has no
    // source until one is chosen again.
    bool rescanPorts();
    bool isMidiAvailable() const;
    juce::String getMidiProblem() const;
    juce::StringArray getSourceNames() const;
    juce::StringArray getDestinationNames() const;

    // 1-based item numbers of the port lists, 0 = none. False when the number is beyond the list (nothing
    // changes then) or the source cannot be connected.
    bool chooseInput (int item);
    bool chooseOutput (int item);
    int getChosenInput() const;
    int getChosenOutput() const;

    void setSettings (const TransferSettings& settings);
    TransferSettings getSettings() const;

    // SEND: sends the items one after the other to the chosen output, starting at this sample number. False
    // (nothing happens) when a send runs, no output is chosen or there is nothing to send.
    bool startSend (std::vector<SendItem> items, int sampleNumber);
    // SEND while sending: stops the send ("Done.").
    void stopSend();
    bool isSending() const;

    // RECE: receiving on (false when no input is chosen) and off.
    bool startReceive();
    void stopReceive();
    bool isReceiving() const;

    // TURB: asks the instrument for the speed limit, or goes back to normal speed.
    void turboCommand();
    // Applies a speed index (0 to 11; others are ignored): label, indicator, private message, pacing.
    void applySpeedIndex (int index);
    int getSpeedFactor() const;
    // Speed message 01 to the chosen output (at start, when an input and an output are chosen).
    void sendSpeedAnnouncement();
    // The configuration window's OK, after the ports and settings were taken: normal speed, then speed message 01.
    void configurationAccepted();

    // The 0.1-second status update, on the message thread.
    void statusTimerTick();

    struct Core;

private:
    std::shared_ptr<Core> core;
};
} // namespace dizoda::transfer
