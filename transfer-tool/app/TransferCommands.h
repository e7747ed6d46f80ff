#pragma once

#include "MainView.h"
#include "Preferences.h"

#include <engine/TransferEngine.h>
#include <list/FileList.h>

namespace zq
{
// Command codes of the main window and the configuration window: four characters as one number.
constexpr std::uint32_t commandCode (const char (&c)[5])
{
    return ((std::uint32_t) (unsigned char) c[0] << 24) | ((std::uint32_t) (unsigned char) c[1] << 16)
           | ((std::uint32_t) (unsigned char) c[2] << 8) | (std::uint32_t) (unsigned char) c[3];
}

namespace command
{
    constexpr auto send = commandCode ("SEND");
    constexpr auto receive = commandCode ("RECE");
    constexpr auto configure = commandCode ("CONF");
    constexpr auto erase = commandCode ("ERAS");
    constexpr auto loop = commandCode ("LOOP");
    constexpr auto stereo = commandCode ("STER");
    constexpr auto mono = commandCode ("MONO");
    constexpr auto turbo = commandCode ("TURB");
    constexpr auto open = commandCode ("open");
    constexpr auto save = commandCode ("save");
    constexpr auto quit = commandCode ("quit");
    constexpr auto reload = commandCode ("RELO");
    constexpr auto ok = commandCode ("ok  ");
    constexpr auto close = commandCode ("clos");
} // namespace command

// The tool's commands over the file list, the transfer engine and the preferences, shown through a MainView.
class TransferCommands
{
public:
    TransferCommands (MainView& view, dizoda::transfer::MidiService& midi, Preferences& preferences, dizoda::transfer::TransferEngine::MessageThreadCall toMessageThread = {});

    // Start-up after the window exists: MIDI, preferences, the list, speed message. Returns the problem text when
    // there is no MIDI (the tool goes on without sending or receiving).
    juce::String start();

    // Runs a command; false when the command is not one of the tool's.
    bool perform (std::uint32_t code);
    // The configuration window's OK with what it shows.
    void configurationAccepted (const ConfigState& state);
    // "Reload Files" checkbox clicked.
    void reloadFilesClicked (bool on) { reloadFiles = on; }

    // Writes the preferences with the window's outer frame.
    void savePreferences (const juce::Rectangle<int>& frame);

    FileList& fileList() { return list; }
    dizoda::transfer::TransferEngine& engine() { return transfer; }
    Preferences& prefs() { return preferences; }
    bool isConfigOpen() const { return configOpen; }
    void statusTimerTick() { transfer.statusTimerTick(); }

    // The MONO command: waveform dumps of the selected entries. Returns the number of dumps made.
    int makeWaveformDumps();

private:
    void startSendOfSelection();
    void saveNextSelected (std::vector<int> items, std::size_t position);
    void applySettingsToEngine();

    MainView& view;
    Preferences& preferences;
    FileList list;
    dizoda::transfer::TransferEngine transfer;
    bool configOpen = false;
    bool pendingSend = false;
    bool reloadFiles = false;
};
} // namespace zq
