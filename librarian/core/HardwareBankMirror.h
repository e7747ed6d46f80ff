#pragma once

#include "BankFile.h"
#include "PreferencesFile.h"
#include "SysexReader.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>
#include <vector>

/** The mirror of the instrument's 256 preset slots on disk: the folder "Hardware bank" with one 756-byte preset
    file per slot, "000.syx" to "255.syx", and the modified flags of the slots (kept in the preference
    "modifiedRows").

    The rows are the listed files in natural order (what the bank table shows); a row's slot comes from its file's
    name, never from its position, so an extra or a missing file never sends a preset to the wrong slot. A row
    whose file is not named after a slot has slot -1 and takes no part in slot operations.

    Message thread, except the few operations marked as safe from any thread (the engine asks them from the MIDI
    thread).
*/
class HardwareBankMirror
{
public:
    struct Row
    {
        juce::File file;
        int slot = -1;
        std::shared_ptr<SysexReader> reader;
        bool damaged = false; // a slot file of the wrong size: shown, never read, sent or counted as the slot's
    };

    /** One slot file found in the folder. */
    struct SlotFile
    {
        juce::File file;
        int slot = -1;
        bool damaged = false;
    };

    explicit HardwareBankMirror (const juce::File& mirrorFolder);

    const juce::File& getFolder() const noexcept { return folder; }

    /** The files the mirror lists: regular files directly inside the folder, extension ".syx" in either case,
        exactly 756 bytes, a name longer than 4 characters and not hidden (hidden names are the writers'
        temporary files); natural order. */
    static juce::Array<juce::File> listFiles (const juce::File& mirrorFolder);

    /** The slot files of the mirror folder, in slot order: regular files (no links, no folders) named exactly
        "000.syx" to "255.syx". A slot file that is not 756 bytes long is listed as damaged; nothing else is listed. */
    static std::vector<SlotFile> listSlotFiles (const juce::File& mirrorFolder);

    //==============================================================================
    /** Lists the folder again and reads every listed preset. A folder that is gone keeps the previous rows. */
    void rescan();
    /** Forgets the rows (the table shows none while a bank is being fetched). */
    void clearRows();

    int getNumRows() const noexcept { return rows.size(); }
    const Row* getRow (int row) const;
    juce::File getRowFile (int row) const;
    int getRowSlot (int row) const;
    int findRowOfSlot (int slot) const;
    juce::String getPresetName (int row) const;
    bool isRowDamaged (int row) const;

    /** folder/NNN.syx, whether it exists or not. */
    juce::File getSlotFile (int slot) const;

    // Safe from any thread: what the last scan found.
    /** Every slot has its file. */
    bool isComplete() const noexcept { return complete.load(); }
    bool hasSlot (int slot) const;
    juce::String getSlotPresetName (int slot) const;

    //==============================================================================
    // Modified flags, one per slot. Each change is stored in the preferences at once.
    void attachPreferences (dizoda::PreferencesFile* preferences);
    bool isSlotModified (int slot) const;
    void setSlotModified (int slot, bool modified);
    void clearAllModified();
    juce::Array<int> getModifiedSlots() const;

    /** Reads the flags from the preference's XML element ("modifiedRows", one attribute per slot, "1" or "0"). */
    static std::array<bool, dizoda::bank::numSlots> readModifiedFlags (const juce::PropertySet& preferences);

    //==============================================================================
    /** Copies preset files from the library over the files of consecutive rows from firstRow on. Files whose row
        falls outside the list are skipped. A source that is no preset, or a row without a slot, is refused. Marks
        the slots written as modified. Returns the sources that could not be copied. */
    juce::StringArray copyPresetsOverRows (const juce::StringArray& sourcePaths, int firstRow);

    /** Swaps the presets of the rows in `sourceRows` with those of the rows from `dropRow` on (planned from copies
        in memory; see SlotSwap). Returns false when the move is refused or a file could not be written. */
    bool swapRows (const juce::Array<int>& sourceRows, int dropRow);

    /** Renames the preset of a row in its reader and writes the file; marks its slot modified. False when the row
        has no preset, the legal name is empty or the file could not be written. */
    bool renameRow (int row, const juce::String& newName);

private:
    void storeFlags();
    void publishSlots();

    juce::File folder;
    juce::Array<Row> rows;
    dizoda::PreferencesFile* preferences = nullptr;
    std::array<bool, dizoda::bank::numSlots> modified {};

    mutable juce::CriticalSection slotLock;
    juce::StringArray slotNames; // by slot, empty when the slot has no file
    std::array<bool, dizoda::bank::numSlots> slotPresent {};
    std::atomic<bool> complete { false };
};
