/*
 * Turns the command codes of the windows into work on the file list, the transfer engine and the
 * preferences, and shows the outcome through the MainView. start has to run first, since it loads
 * the settings and passes them to the engine; perform then dispatches single commands. File
 * choosers answer through callbacks, so what must survive the wait is kept in members such as
 * pendingSend or captured by value. Settings travel from the configuration window through
 * configurationAccepted to the preferences and on to the engine, and savePreferences writes them
 * to disk.
 */
#include "TransferCommands.h"

#include <core/DeviceDump.h>
#include <core/SampleDump.h>
#include <waveform/Fft.h>
#include <waveform/Waveform.h>

namespace zq
{
using namespace dizoda::transfer;

// The view and the preferences are held by reference and the chooser callbacks capture this, so
// both must outlive this object, and it must outlive an open chooser.
TransferCommands::TransferCommands (MainView& v, MidiService& midi, Preferences& p, TransferEngine::MessageThreadCall toMessageThread)
    : view (v)
    , preferences (p)
    , list (v)
    , transfer (midi, v, std::move (toMessageThread))
{
}

juce::String TransferCommands::start()
{
    // MIDI comes up before the preferences load, because load needs the port counts to drop port
    // numbers that no longer exist.
    const bool midiOk = transfer.startMidi();
    auto stored = preferences.load (transfer.getSourceNames().size(), transfer.getDestinationNames().size());
    auto& s = preferences.settings;
    reloadFiles = s.reloadFiles;
    // A port the engine refuses is reset to 0, meaning none, so the settings agree with the engine
    // and the test before the speed announcement holds.
    if (s.chosenInput > 0 && ! transfer.chooseInput (s.chosenInput))
        s.chosenInput = 0;
    if (s.chosenOutput > 0 && ! transfer.chooseOutput (s.chosenOutput))
        s.chosenOutput = 0;
    applySettingsToEngine();
    sharedFft();

    std::vector<ListEntry> kept;
    if (s.reloadFiles)
    {
        for (auto& e : stored)
        {
            // A juce::File must be built from an absolute path, so entries stored with a bare name
            // are skipped.
            if (! juce::File::isAbsolutePath (e.file))
                continue;
            e.data = readWholeFile (juce::File (e.file), FileList::maxFileSize);
            if (e.data != nullptr)
                kept.push_back (std::move (e));
        }
    }
    // With reloading off, kept is still empty and the list starts empty.
    list.replaceAll (std::move (kept));

    // Done last, once both ports are chosen and the engine has its settings.
    if (s.chosenInput > 0 && s.chosenOutput > 0)
        transfer.sendSpeedAnnouncement();
    return midiOk ? juce::String() : transfer.getMidiProblem();
}

void TransferCommands::applySettingsToEngine()
{
    const auto& s = preferences.settings;
    // Starts from the engine's present settings, so a field that is not assigned below keeps its
    // value.
    TransferSettings t = transfer.getSettings();
    t.delayTicks = s.delayTicks();
    t.deviceNumber = s.deviceNumberValue();
    t.ignoreHandshake = s.ignoreHandshake;
    t.sendFileName = s.sendFileName;
    t.sdsFormat = s.sdsFormat;
    t.turboLimit = s.turboLimit;
    transfer.setSettings (t);
}

bool TransferCommands::perform (std::uint32_t code)
{
    // A known code returns true even when its conditions are not met and nothing happens; false
    // means only that the code is unknown.
    switch (code)
    {
        case command::send:
            // The command is a toggle: during a send it stops the send, otherwise it starts one if
            // an output is chosen.
            if (transfer.isSending())
                transfer.stopSend();
            else if (transfer.getDestinationNames().size() > 0 && transfer.getChosenOutput() > 0)
            {
                if (list.selection().empty())
                {
                    // Set before the chooser opens, because its callback reads the flag to decide
                    // whether to send what was picked.
                    pendingSend = true;
                    perform (command::open);
                }
                else
                    startSendOfSelection();
            }
            return true;

        case command::receive:
            if (transfer.isReceiving())
                transfer.stopReceive();
            else if (transfer.getSourceNames().size() > 0 && transfer.getChosenInput() > 0)
                transfer.startReceive();
            return true;

        case command::configure:
        {
            if (configOpen)
                return true;
            configOpen = true;
            view.setConfButtonEnabled (false);
            // Rescanning comes before the names and chosen numbers are read, so the window shows
            // the ports present now.
            transfer.rescanPorts();
            const auto& s = preferences.settings;
            ConfigState state;
            state.inputs = transfer.getSourceNames();
            state.outputs = transfer.getDestinationNames();
            state.chosenInput = transfer.getChosenInput();
            state.chosenOutput = transfer.getChosenOutput();
            // Taken from the member and not from the settings, because a click on the checkbox
            // changes only the member until OK or savePreferences copies it.
            state.reloadFiles = reloadFiles;
            state.handshake = ! s.ignoreHandshake;
            state.sendFileName = s.sendFileName;
            state.delay = s.delay;
            state.deviceNumber = s.deviceNumber;
            state.turboItem = turboItemForIndex (s.turboLimit);
            state.sdsFormat = s.sdsFormat;
            view.openConfigWindow (state);
            return true;
        }

        case command::close:
            // Closing this way drops the window's other fields, but a "Reload Files" click has
            // already been stored and stays.
            if (configOpen)
            {
                configOpen = false;
                view.closeConfigWindow();
                view.setConfButtonEnabled (true);
            }
            return true;

        case command::erase:
            if (! transfer.isSending())
                list.eraseSelected();
            return true;

        case command::loop:
            list.cycleLoopOfSelected();
            return true;
        case command::stereo:
            list.cycleStereoOfSelected();
            return true;
        case command::mono:
            makeWaveformDumps();
            return true;
        case command::turbo:
            transfer.turboCommand();
            return true;

        case command::open:
            view.chooseFilesToOpen ([this] (juce::Array<juce::File> files)
                                    {
                // Read and cleared before the test for an empty choice, so a cancelled SEND does
                // not make the next plain open start a send.
                const bool send = pendingSend;
                pendingSend = false;
                if (files.isEmpty())
                    return;
                // Checked when the answer arrives, because a send may have started while the
                // chooser was open.
                if (! transfer.isSending())
                    list.addFiles (files, false);
                if (send && ! list.selection().empty())
                    startSendOfSelection(); });
            return true;

        case command::save:
            // With a selection the entries are saved one by one; without one the list itself is
            // written to a file.
            if (! list.selection().empty())
                saveNextSelected (list.collectSelection(), 0);
            else
                view.chooseFileToSave ("Filelist.zq", [this] (juce::File target)
                                       {
                    if (target != juce::File())
                        list.writeListFile (target); });
            return true;

        // Recognised codes that need no action here.
        case command::reload:
        case command::ok:
        case command::quit:
            return true;

        default:
            return false;
    }
}

void TransferCommands::startSendOfSelection()
{
    std::vector<SendItem> items;
    // Items are queued in the order collectSelection gives them, with the loop and stereo choices
    // of their entries.
    for (const int item : list.collectSelection())
    {
        const auto& e = list.entry (item);
        SendItem s;
        s.file = e.file;
        s.data = e.data;
        s.loop = e.loop;
        s.stereo = e.stereo;
        items.push_back (std::move (s));
    }
    transfer.startSend (std::move (items), view.sampleNumber());
}

void TransferCommands::saveNextSelected (std::vector<int> items, std::size_t position)
{
    // Ends the chain after the last item. The comparison with size() fits item numbers that start
    // at 1.
    if (position >= items.size() || items[position] > list.size())
        return;
    const auto name = list.entry (items[position]).file.fromLastOccurrenceOf ("/", false, false);
    // One chooser is open at a time: the callback saves its item and then asks for the next, so
    // items 2 and 5 give two questions in turn. Cancelling or a failed save ends the chain. The
    // size is tested again because the list may have shrunk meanwhile.
    view.chooseFileToSave (name, [this, items, position] (juce::File target)
                           {
        if (target == juce::File() || items[position] > list.size())
            return;
        if (list.saveEntry (items[position], target))
            saveNextSelected (items, position + 1); });
}

void TransferCommands::configurationAccepted (const ConfigState& state)
{
    auto& s = preferences.settings;
    transfer.chooseInput (state.chosenInput);
    transfer.chooseOutput (state.chosenOutput);
    // Read back from the engine, so the settings record the port it really uses and not the one
    // requested.
    s.chosenInput = transfer.getChosenInput();
    s.chosenOutput = transfer.getChosenOutput();
    s.reloadFiles = reloadFiles;
    s.ignoreHandshake = ! state.handshake;
    s.sendFileName = state.sendFileName;
    // Nine digits stay below 10^9 and so fit an int. Text without digits becomes "0", so the field
    // is not left empty.
    s.delay = digitsOnly (state.delay).substring (0, 9);
    if (s.delay.isEmpty())
        s.delay = "0";
    s.deviceNumber = digitsOnly (state.deviceNumber).substring (0, 9);
    if (s.deviceNumber.isEmpty())
        s.deviceNumber = "0";
    s.turboLimit = turboIndexForItem (state.turboItem);
    s.sdsFormat = juce::jlimit (1, 4, state.sdsFormat);
    // Updates only the dictionary in memory; the file is written by savePreferences.
    preferences.storeSettingsInDictionary();
    applySettingsToEngine();
    transfer.configurationAccepted();
    configOpen = false;
    view.closeConfigWindow();
    view.setConfButtonEnabled (true);
}

void TransferCommands::savePreferences (const juce::Rectangle<int>& frame)
{
    // Picks up a checkbox click that was not followed by OK.
    preferences.settings.reloadFiles = reloadFiles;
    preferences.storeSettingsInDictionary();
    preferences.save (frame, list.all());
}

int TransferCommands::makeWaveformDumps()
{
    // Slots number the dumps, not the selection: if the second of three selected entries is not
    // audio, the other two get slots 0 and 1.
    int slot = 0;
    int made = 0;
    int lastMade = 0;
    for (const int item : list.collectSelection())
    {
        auto& e = list.entry (item);
        AudioDescription d;
        if (! is_audio_file (e.bytes(), e.size()) || ! audio_parse (e.bytes(), e.size(), d) || ! loop_fits_waveform (d))
            continue;
        if (slot > waveformMaxSlot)
        {
            view.showInfo ("No waveform slot left (64 at most): the rest of the selection was not converted.");
            return made;
        }
        const auto baseName = e.file.fromLastOccurrenceOf ("/", false, false).upToLastOccurrenceOf (".", false, false);
        auto dump = std::make_shared<std::vector<std::uint8_t>>();
        // The loop end is inclusive, hence the + 1: a loop from 100 to 163 is 64 samples long. The
        // result goes to a new buffer because the entry's bytes are still being read.
        const bool built = waveform_make_dump (e.bytes(), e.size(), d.loopStart, d.loopEnd - d.loopStart + 1, e.stereo, slot, sample_name_from_path (e.file.toStdString()), *dump);
        // Advances before the result is tested, so a failed build leaves its slot number unused.
        ++slot;
        if (! built)
            continue;
        // The directory is dropped, since the dump exists only in memory until it is saved.
        // "/a/kick.wav" becomes "kick.syx", a relative name that start would skip when reloading.
        e.file = baseName + ".syx";
        e.isNew = true;
        e.data = std::move (dump);
        ++made;
        lastMade = item;
    }
    if (made > 0)
    {
        view.listChanged();
        // The converted entries now hold dumps instead of audio, so the audio commands are
        // switched off.
        view.setLoopButtonEnabled (false);
        view.setStereoButtonEnabled (false);
        view.setWaveformButtonEnabled (false);
        // Only the last dump made is described, even when several were converted.
        const auto& e = list.entry (lastMade);
        view.showInfo (juce::String::fromUTF8 (describe_family_03_dump (e.bytes(), e.size()).c_str()));
    }
    return made;
}
} // namespace zq
