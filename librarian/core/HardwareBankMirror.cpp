/*
 * Reads and rewrites the folder of slot files and keeps three views of it: the rows for the table,
 * the names and presence per slot that other threads may ask for, and the modified flags that go
 * to the preferences. rescan rebuilds the rows from disk, and publishSlots then copies what they
 * say into the slot arrays under slotLock; the rows and the flags have no lock.
 * copyPresetsOverRows and swapRows change files but not the rows' readers, so a rescan must follow
 * before the table shows the new presets.
 */
#include "HardwareBankMirror.h"

#include "DataFolder.h"
#include "FileSorter.h"
#include "SlotSwap.h"
#include "ZelkConverters.h"
#include "OutsideInput.h"

#include <sys/stat.h>

namespace bank = dizoda::bank;

namespace
{
const char* const modifiedRowsKey = "modifiedRows";

// A preset file as the library and the mirror hold it: one 756-byte preset message that decodes.
bool isPresetMessage (const juce::MemoryBlock& bytes)
{
    // The size is tested first, so the decoder only gets blocks of the one valid length.
    if (bytes.getSize() != (size_t) bank::slotFileSize)
        return false;

    SysexReader probe;
    return probe.fillPresetFromMemory (bytes);
}
} // namespace

HardwareBankMirror::HardwareBankMirror (const juce::File& mirrorFolder)
    : folder (mirrorFolder)
{
    // All entries must exist from the start: publishSlots uses StringArray::set, which appends
    // when the index lies past the end and would then put a name at the wrong slot.
    slotNames.ensureStorageAllocated (bank::numSlots);

    for (int i = 0; i < bank::numSlots; ++i)
        slotNames.add ({});
}

juce::Array<juce::File> HardwareBankMirror::listFiles (const juce::File& mirrorFolder)
{
    juce::Array<juce::File> files;

    if (! mirrorFolder.isDirectory())
        return files;

    for (const auto& entry : juce::RangedDirectoryIterator (mirrorFolder, false, "*", juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        const auto name = file.getFileName();

        if (name.length() > 4 && ! name.startsWith (".") && file.hasFileExtension ("syx") && entry.getFileSize() == bank::slotFileSize)
            files.add (file);
    }

    // The second argument of sort keeps files that compare equal, such as a.syx and A.syx, in the
    // order they were found.
    FileSorter sorter;
    files.sort (sorter, true);
    return files;
}

std::vector<HardwareBankMirror::SlotFile> HardwareBankMirror::listSlotFiles (const juce::File& mirrorFolder)
{
    std::vector<SlotFile> found;

    if (! mirrorFolder.isDirectory())
        return found;

    // Each slot's name is looked up, so nothing but "000.syx" ... "255.syx" can be listed, however many other
    // names the folder holds.
    for (int slot = 0; slot < bank::numSlots; ++slot)
    {
        const auto file = mirrorFolder.getChildFile (bank::slotFileName (slot));
        struct stat info {};

        // lstat describes a link itself and not its target, so a link fails the regular-file test;
        // a slot without a file makes lstat return non-zero.
        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
            continue;

        found.push_back ({ file, slot, info.st_size != (off_t) bank::slotFileSize });
    }

    return found;
}

//==============================================================================
void HardwareBankMirror::rescan()
{
    if (! folder.isDirectory())
        return;

    // Rows follow the slot order but skip slots without a file: with 001.syx gone, row 1 is slot
    // 2. A damaged file still gets a reader, made from an empty juce::File, so its bytes are not
    // read.
    rows.clearQuick();

    for (const auto& found : listSlotFiles (folder))
        rows.add ({ found.file, found.slot,
                    std::make_shared<SysexReader> (found.damaged ? juce::File() : found.file), found.damaged });

    publishSlots();
}

// The slot arrays and `complete` are left alone, so hasSlot and isComplete go on answering from
// the last scan while the table is empty.
void HardwareBankMirror::clearRows()
{
    rows.clearQuick();
}

void HardwareBankMirror::publishSlots()
{
    // Held for the whole rebuild, so another thread sees either the old set of slots or the new
    // one. A damaged row does not count as present, so one such file is enough to make `complete`
    // false.
    const juce::ScopedLock sl (slotLock);
    slotPresent.fill (false);

    for (auto& name : slotNames)
        name.clear();

    for (const auto& row : rows)
    {
        if (row.slot >= 0 && ! row.damaged && ! slotPresent[(size_t) row.slot])
        {
            slotPresent[(size_t) row.slot] = true;
            slotNames.set (row.slot, row.reader->getPresetName());
        }
    }

    complete = std::all_of (slotPresent.begin(), slotPresent.end(), [] (bool b)
                            { return b; });
}

// The pointer leads into the rows array: it must not be kept across rescan or clearRows. Null for
// a row outside the list.
const HardwareBankMirror::Row* HardwareBankMirror::getRow (int row) const
{
    return juce::isPositiveAndBelow (row, rows.size()) ? &rows.getReference (row) : nullptr;
}

juce::File HardwareBankMirror::getRowFile (int row) const
{
    const auto* r = getRow (row);
    return r != nullptr ? r->file : juce::File();
}

int HardwareBankMirror::getRowSlot (int row) const
{
    const auto* r = getRow (row);
    return r != nullptr ? r->slot : -1;
}

int HardwareBankMirror::findRowOfSlot (int slot) const
{
    // Without this test a search for -1 would match a row that has no slot.
    if (slot < 0)
        return -1;

    for (int i = 0; i < rows.size(); ++i)
        if (rows.getReference (i).slot == slot)
            return i;

    return -1;
}

juce::String HardwareBankMirror::getPresetName (int row) const
{
    const auto* r = getRow (row);
    return r != nullptr && r->reader != nullptr ? r->reader->getPresetName() : juce::String();
}

bool HardwareBankMirror::isRowDamaged (int row) const
{
    const auto* r = getRow (row);
    return r != nullptr && r->damaged;
}

juce::File HardwareBankMirror::getSlotFile (int slot) const
{
    return folder.getChildFile (bank::slotFileName (slot));
}

bool HardwareBankMirror::hasSlot (int slot) const
{
    const juce::ScopedLock sl (slotLock);
    return juce::isPositiveAndBelow (slot, bank::numSlots) && slotPresent[(size_t) slot];
}

juce::String HardwareBankMirror::getSlotPresetName (int slot) const
{
    const juce::ScopedLock sl (slotLock);
    return juce::isPositiveAndBelow (slot, bank::numSlots) ? slotNames[slot] : juce::String();
}

//==============================================================================
std::array<bool, bank::numSlots> HardwareBankMirror::readModifiedFlags (const juce::PropertySet& prefs)
{
    std::array<bool, bank::numSlots> flags {};

    // The value comes from the preferences file: it is read through the outside-input checks, not JUCE's parser.
    const auto value = prefs.getValue (modifiedRowsKey);
    // An absent preference or one that cannot be parsed leaves all flags false; so does a missing
    // attribute for its slot, since an empty text is not "1".
    if (value.isNotEmpty())
        if (auto parsed = dizoda::outside::xml (value, dizoda::outside::Kind::preferencesFile); parsed.xml != nullptr)
            for (int i = 0; i < bank::numSlots; ++i)
                flags[(size_t) i] = parsed.xml->getStringAttribute (juce::String (i)) == "1";

    return flags;
}

// Replaces the flags in memory by the stored ones. The pointer is kept but not owned, so the
// preferences must outlive their use here; with null the flags start cleared and later changes
// stay in memory.
void HardwareBankMirror::attachPreferences (dizoda::PreferencesFile* prefs)
{
    preferences = prefs;
    modified = prefs != nullptr ? readModifiedFlags (*prefs) : std::array<bool, bank::numSlots> {};
}

bool HardwareBankMirror::isSlotModified (int slot) const
{
    return juce::isPositiveAndBelow (slot, bank::numSlots) && modified[(size_t) slot];
}

void HardwareBankMirror::setSlotModified (int slot, bool isModified)
{
    // A flag that already has the value returns here, which spares a write of the preferences
    // file.
    if (! juce::isPositiveAndBelow (slot, bank::numSlots) || modified[(size_t) slot] == isModified)
        return;

    modified[(size_t) slot] = isModified;
    storeFlags();
}

void HardwareBankMirror::clearAllModified()
{
    modified.fill (false);
    storeFlags();
}

juce::Array<int> HardwareBankMirror::getModifiedSlots() const
{
    juce::Array<int> slots;

    for (int i = 0; i < bank::numSlots; ++i)
        if (modified[(size_t) i])
            slots.add (i);

    return slots;
}

void HardwareBankMirror::storeFlags()
{
    if (preferences == nullptr)
        return;

    juce::XmlElement element (modifiedRowsKey);

    // The whole set is written each time, zeros too, so the stored element does not depend on what
    // it held before.
    for (int i = 0; i < bank::numSlots; ++i)
        element.setAttribute (juce::String (i), modified[(size_t) i] ? "1" : "0");

    preferences->setValue (modifiedRowsKey, &element);
    preferences->saveIfNeeded();
}

//==============================================================================
juce::StringArray HardwareBankMirror::copyPresetsOverRows (const juce::StringArray& sourcePaths, int firstRow)
{
    juce::StringArray failed;

    for (int k = 0; k < sourcePaths.size(); ++k)
    {
        // Three paths dropped on row 254 of 256 aim at rows 254, 255 and 256; the third is passed
        // over.
        const int row = firstRow + k;

        // Several presets dropped near the end: those that fall below the last row are skipped. A single preset
        // dropped below the last row is reported.
        if (sourcePaths.size() > 1 && ! juce::isPositiveAndBelow (row, rows.size()))
            continue;

        const juce::File source (sourcePaths[k]);
        const auto* target = getRow (row);
        juce::MemoryBlock bytes;

        // The tests stop at the first failure, so a null target is not followed, and the slot's
        // file is replaced only after the source has been loaded and decoded.
        if (target == nullptr || target->slot < 0 || ! source.existsAsFile() || source.getSize() != bank::slotFileSize
            || ! source.loadFileAsData (bytes) || ! isPresetMessage (bytes)
            || ! dizoda::createFileAndFillFromMemory (target->file, bytes.getData(), bytes.getSize()))
        {
            failed.add (sourcePaths[k]);
            continue;
        }

        setSlotModified (target->slot, true);
    }

    return failed;
}

bool HardwareBankMirror::swapRows (const juce::Array<int>& sourceRows, int dropRow)
{
    const auto plan = dizoda::slotswap::plan (sourceRows, dropRow, rows.size());

    if (plan.refused)
        return false;

    // Everything is read before anything is written.
    struct Move
    {
        Row source, destination;
        juce::MemoryBlock sourceBytes, destinationBytes;
    };

    std::vector<Move> moves;

    for (const auto& pair : plan.pairs)
    {
        Move m { rows[pair.source], rows[pair.destination], {}, {} };
        m.source.file.loadFileAsData (m.sourceBytes);
        m.destination.file.loadFileAsData (m.destinationBytes);
        moves.push_back (std::move (m));
    }

    bool allWritten = true;

    for (const auto& m : moves)
    {
        // An empty block is not written, so a file that gave no bytes does not empty its partner.
        // The write stands before "&& allWritten" so that it is still tried after an earlier one
        // has failed.
        if (! m.sourceBytes.isEmpty())
            allWritten = dizoda::createFileAndFillFromMemory (m.destination.file, m.sourceBytes.getData(), m.sourceBytes.getSize()) && allWritten;

        if (! m.destinationBytes.isEmpty())
            allWritten = dizoda::createFileAndFillFromMemory (m.source.file, m.destinationBytes.getData(), m.destinationBytes.getSize()) && allWritten;

        setSlotModified (m.source.slot, true);
        setSlotModified (m.destination.slot, true);
    }

    return allWritten;
}

bool HardwareBankMirror::renameRow (int row, const juce::String& newName)
{
    const auto legal = ZelkConverters::createLegalPresetName (newName);
    const auto* r = getRow (row);

    if (r == nullptr || r->reader == nullptr || r->reader->sysexData.isEmpty() || legal.isEmpty())
        return false;

    r->reader->setPresetName (legal);

    if (! r->reader->writePresetToFile (r->file))
        return false;

    setSlotModified (r->slot, true);
    // The row's reader already has the new name; this passes it on to the slot arrays without
    // reading the folder again.
    publishSlots();
    return true;
}
