#pragma once

#include "BankFile.h"
#include "EditorServices.h"
#include "HardwareBankMirror.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

class PluginAudioProcessor;

/** The librarian's side of the link with the instrument, without any window: the hardware-bank mirror, the sync
    sequence (connection check, bank request, progress, mirror writing), backup and restore of banks, storing
    slots, sending the modified slots one after the other, loading and selecting slots, renaming and the drops on
    the bank. The librarian page and the bank table are views of it: they show its Display and its mirror rows,
    pass it the user's gestures, and answer its View calls (alerts, file choices).

    Threads: handleIncomingMidiMessage, postLibrarianCommand, setRowActive, loadHardwarePreset, cancelPendingGet,
    setCurrentPresetFile and the read-only queries may be called from any thread (the engine calls them from the
    MIDI thread); they hand their work to the message thread. Everything else runs on the message thread.

    Timers (numbered like the page's): 1 connection check, 3 dump progress and time-out, 4 export after a backup,
    5 sync warning, 6 restore, 11 paced sending of slots. They run through a Timers object that tests replace to
    drive them by hand.
*/
class HardwareSync : public LibrarianServices, private juce::AsyncUpdater
{
public:
    /** What the page shows of the sync: the bank table's status label and the progress window. */
    struct Display
    {
        bool statusVisible = true;
        juce::String statusText = "HARDWARE DISCONNECTED";
        bool progressVisible = false;
        juce::String progressMessage;
        double progress = 0.0;
        juce::String progressText;
        bool progressAsPercentage = false;
        /** The progress window offers Cancel (not while the mirror is being written: nothing may stop it halfway). */
        bool cancelAllowed = true;
    };

    /** What the sync needs of its page. Message thread. */
    class View
    {
    public:
        virtual ~View() = default;
        /** The Display changed. */
        virtual void syncDisplayChanged() {}
        /** The mirror's rows changed (scan, emptied while a bank comes). */
        virtual void bankRowsChanged() {}
        /** A slot became the active one (loaded or selected; -1 none): mark and show its row. libraryRow is the
            library table's active row as the engine gives it (-1 when it does not say). */
        virtual void activeRowsChanged (int bankSlot, int libraryRow) { juce::ignoreUnused (bankSlot, libraryRow); }
        /** The instrument's presets differ from the mirror: ask the musician to GET. */
        virtual void warnAboutSync() {}
        virtual void alert (const juce::String& title, const juce::String& text) = 0;
        /** Asks where to save a bank; `chosen` receives the file, or File() on cancel. */
        virtual void chooseBankFileToSave (const juce::File& proposed, std::function<void (const juce::File&)> chosen) = 0;
        /** Asks for a bank file to restore; `chosen` receives the file, or File() on cancel. */
        virtual void chooseBankFileToLoad (const juce::File& folder, std::function<void (const juce::File&)> chosen) = 0;
    };

    /** Starts and stops the numbered timers; the sync's timerCallback is to be called when one fires. */
    class Timers
    {
    public:
        virtual ~Timers() = default;
        virtual void startTimer (int id, int milliseconds) = 0;
        virtual void stopTimer (int id) = 0;
        virtual bool isTimerRunning (int id) const = 0;
    };

    enum TimerId
    {
        connectionCheckTimer = 1,
        dumpProgressTimer = 3,
        exportAfterBackupTimer = 4,
        syncWarningTimer = 5,
        restoreTimer = 6,
        pacedSendTimer = 11
    };

    static constexpr int dumpTimeOutTicks = 240;
    static constexpr int restoreTicks = 100;
    /** After a restore, how many more times the GET asks for an answer before it says the instrument is not there:
        the instrument is silent while it takes the bank in, and the end of a bank that has left the editor can
        still wait in the system's output (its 14000-byte pool is 4.5 s of a MIDI cable). */
    static constexpr int restoreConnectionRetries = 10;
    /** One preset message (756 bytes) on a MIDI cable at 3125 bytes a second, and a little more. */
    static constexpr int pacedSendIntervalMs = 250;

    HardwareSync (PluginAudioProcessor& processor, const juce::File& mirrorFolder, View& view);
    ~HardwareSync() override;

    /** Puts other timers in place (tests drive them by hand). */
    void setTimers (std::unique_ptr<Timers> timers);
    void timerCallback (int timerId);

    HardwareBankMirror& getMirror() noexcept { return mirror; }
    const Display& getDisplay() const noexcept { return display; }
    const juce::MemoryBlock& getHeldBank() const noexcept { return heldBank; }

    //==============================================================================
    // The page's buttons and commands.
    /** GET: checks the connection, then fetches the whole bank into the mirror. */
    void pressGet();
    /** Saves the instrument's bank to a bank file (or, when it is not connected, the complete mirror's). */
    void backup();
    /** Restores a bank file into the instrument, then fetches the bank again. */
    void restore();
    /** Asks for a bank file and starts restoring it. */
    void importBank();
    /** Saves the held bank to a file the musician chooses. */
    void exportBank();
    /** Sends every modified slot to the instrument, one slot at a time. A slot's flag goes down once its bytes went
        out; with no output, an inactive instance or an unreadable file the flags stay and the musician is told. */
    void sendModified();
    /** sendModified when the auto-send switch is on. */
    void autoSync();
    void setAutoSend (bool on);
    bool getAutoSend() const noexcept { return autoSend; }
    /** Stores the row's mirror file into the row's slot of the instrument (the slot its file is named after). */
    void sendPresetToHardware (int row);
    /** Sends the preset into the instrument's edit buffer. */
    void sendToPanelSound (const SysexReader& preset);
    void sendToPanelSound (const juce::File& presetFile);
    /** The page's commands (LibrarianCommand): reloadHardwareBank hides the status and progress and rescans,
        instrumentConnected hides the status, writeMirror writes the held bank into the mirror, warnAboutSync warns
        about sync. */
    void handleCommand (int commandId);
    /** The editor lost the instrument's input port: the status says "HARDWARE DISCONNECTED". */
    void showInputDisconnected();

    //==============================================================================
    // The bank table's gestures.
    /** Selects the slot on the instrument: bank select (CC 0, CC 32) and program change. */
    void sendProgramChange (int slot);
    /** Loads the slot into the editor and selects it on the instrument; for the next 1100 ms the engine does
        not follow the preset the instrument reports. */
    void loadAndSelectSlot (int slot);
    /** Renames the row's preset (the editor's current preset too when it is that file) and marks it modified. */
    bool renameRow (int row, const juce::String& newName);
    /** A drag described by `description` dropped on `row` of the bank table (-1 below the last row). */
    void dropOnBank (const juce::String& description, int row);

    int getActiveSlot() const noexcept { return activeSlot; }
    juce::File getLoadedPresetFile() const;

    bool isConnected() const noexcept { return connected; }
    bool isSynced() const noexcept { return bankSynced; }
    bool isRestoring() const noexcept { return restoringBank; }
    /** A restored bank is still on its way to the instrument. */
    bool isSendingBank() const noexcept { return bankSend == BankSend::sending; }
    bool isCreatingBank() const noexcept { return creatingBank; }
    bool isWriting() const noexcept { return writing; }
    int getInvalidDumpSize() const noexcept { return invalidDumpSize; }
    int getNumSlotsWaitingToBeSent() const noexcept { return (int) sendQueue.size(); }

    /** The list-changed flags the editor polls to rebuild its selectors (it lowers them). */
    std::atomic<bool> libraryListChanged { false }, bankListChanged { false };

    //==============================================================================
    // LibrarianServices: what the engine calls (any thread).
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void postLibrarianCommand (int commandId) override;
    void setRowActive (int row, int column) override;
    void connectToHardware() override;
    void cancelPendingGet() override;
    bool isHardwareBankSynced() const override { return bankSynced; }
    juce::String getMirrorPresetName (int slot) const override { return mirror.getSlotPresetName (slot); }
    bool hasWrittenBankDump() const override { return bankWritten; }
    void setSelectorsRefresh() override;
    void setCurrentPresetFile (const juce::File& file) override;
    void loadHardwarePreset (int slot) override;
    void whenMirrorIsFree (std::function<void()> work) override;

private:
    class MultiTimerClock;
    class WriterThread;

    void handleAsyncUpdate() override;
    void post (std::function<void()> work);
    void displayChanged();
    void startDumpRequest();
    void dumpTick();
    void restoreTick();
    void bankArrived (juce::MemoryBlock bytes);
    void invalidBankArrived (int size);
    void writeHeldBankToMirror();
    void mirrorWritten (const juce::Array<int>& failedSlots);
    void saveBankTo (const juce::File& file, const juce::MemoryBlock& bank);
    void exportThisBank (const juce::MemoryBlock& bank);
    void restoreBankFile (const juce::File& file);
    void startBankSend();
    void bankSendEnded (bool sent, const juce::String& problem);
    void restoreSent();
    enum class StoreResult
    {
        sent,
        noPreset, ///< the slot's file is missing or unreadable
        notSent ///< the instrument cannot be reached (see whyInstrumentCannotBeReached)
    };
    StoreResult storeSlot (int slot);
    juce::String whyInstrumentCannotBeReached() const;
    /** False when the sending stopped (the instrument cannot be reached). */
    bool sendNextQueuedSlot();
    void endQueuedSending();
    bool refuseEditWhileWriting();
    void loadSlotNow (int slot);
    void rescanMirror();
    juce::File getBankFolderPreference() const;

    PluginAudioProcessor& processor;
    HardwareBankMirror mirror;
    View& view;
    std::unique_ptr<Timers> timers;
    Display display;

    std::atomic<bool> connected { false }, cancelled { false }, syncRequested { false }, bankWritten { false };
    std::atomic<bool> bankSynced { false }, writing { false };
    std::atomic<int> invalidDumpSize { 0 };
    bool creatingBank = false, restoringBank = false, restoreRetried = false, autoSend = false;
    int restoreConnectionChecksLeft = 0;
    // The restored bank on its way out: the GET follows only once it has left.
    enum class BankSend
    {
        none,
        sending,
        sent
    };
    BankSend bankSend = BankSend::none;
    int tick = 0;
    juce::MemoryBlock heldBank;
    std::atomic<int> activeSlot { -1 };
    std::deque<int> sendQueue;
    juce::Array<int> unreadableQueuedSlots;

    // Held while a mirror file is changed from outside the message thread and while the rewrite starts or ends:
    // work handed over during a rewrite waits in afterWriting.
    std::mutex mirrorGate;
    std::vector<std::function<void()>> afterWriting;

    mutable std::mutex loadedFileLock;
    juce::File loadedPresetFile;

    std::mutex workLock;
    std::vector<std::function<void()>> pendingWork;

    std::unique_ptr<WriterThread> writer;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HardwareSync)
    JUCE_DECLARE_NON_COPYABLE (HardwareSync)
};
