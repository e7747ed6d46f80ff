#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace dizoda
{
class PreferencesWriter;

// The preferences as the editor keeps them: a juce::PropertySet read from the preferences file and saved back to it
// in the file's own format, the one JUCE's PropertiesFile writes, so older builds and JUCE itself read it as before:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//
//   <PROPERTIES>
//     <VALUE name="KnobBehavior" val="Vertical"/>
//     <VALUE name="CCMAPPING">
//       <CCMAPPING 7="Output Volume" .../>
//     </VALUE>
//   </PROPERTIES>
//
// A value that is itself an XML element is written as that element, and read back as it in one line (as JUCE does).
//
// Reading: the file's bytes go through the outside-input checks and expat only (outside/); JUCE's XML parser
// never sees them, nor any value when it is saved.
//
// Saving never waits for the disk: the content is handed to a writer thread of the file's own (one per file in the
// process, so saves of one file land in the order they were made, only the latest content of a burst being
// written), which writes a temporary file beside the target, syncs it to the disk and renames it over the target. A
// crash at any moment leaves the old file or the new one whole. Destroying the object (or flush()) waits until what
// was handed over is on the disk.
//
// Characters an XML 1.0 document cannot carry (control characters other than tab, line feed and carriage return,
// U+FFFE, U+FFFF) are left out of what is written: JUCE would write them as character references no conforming
// reader accepts, and the whole file would then be refused at the next start.
class PreferencesFile : public juce::PropertySet,
                        public juce::ChangeBroadcaster,
                        private juce::Timer
{
public:
    // `file` juce::File() keeps the preferences in memory only: nothing is ever saved. A change is saved on its own
    // after millisecondsBeforeSaving (0: at once, negative: only when asked).
    explicit PreferencesFile (const juce::File& file, int millisecondsBeforeSaving = 3000);
    PreferencesFile (const juce::File& file, const juce::StringPairArray& values, int millisecondsBeforeSaving = 3000);

    // Hands over what is not saved yet and waits until it is on the disk.
    ~PreferencesFile() override;

    const juce::File& getFile() const noexcept { return file; }

    bool needsToBeSaved() const;
    void setNeedsToBeSaved (bool needsToBeSaved);

    // Hands the current content to the writer when something changed since the last hand-over; never waits for the
    // disk. False when there is no file to save to, or when the last write of this file failed (see getLastSaveError).
    bool saveIfNeeded();
    bool save();

    // Waits until everything handed over until now is written. False when the last write failed.
    bool flush();

    // Why the last write of this file failed, or empty.
    juce::String getLastSaveError() const;

    //==============================================================================
    struct ReadResult
    {
        juce::StringPairArray values { false };
        juce::String error;         // empty when the document was read (it may still hold no settings)
        bool holdsSettings = false; // the document element is "PROPERTIES"
        bool ok() const noexcept { return error.isEmpty(); }
    };

    // Waits until what this process handed over for the file is written, so a reader in this process sees it.
    static void waitForPendingWrites (const juce::File& file);

    // Reads a preferences document through the outside-input checks.
    static ReadResult read (const juce::MemoryBlock& bytes);

    // Reads the file (after this process's pending writes of it); a file that does not exist gives no values and no
    // error.
    static ReadResult readFile (const juce::File& file);

    // The values of a "PROPERTIES" element as JUCE's PropertiesFile reads them; false (and nothing read) for any
    // other element.
    static bool readValues (const juce::XmlElement& document, juce::StringPairArray& into);

    // The file's bytes for the given values, checked by reading them back: every value reads back as written (an
    // element in one line). Empty, with the reason in `error`, when no such file can be written (larger than a
    // preferences file may be).
    static juce::MemoryBlock write (const juce::StringPairArray& values, juce::String& error);

    // Writes the bytes through a synced temporary file renamed over the target. For tests, `afterTemporaryFile` may
    // stop the write once the temporary file is complete, as a crash there would (it returns false): the temporary
    // file is then left and the target not touched.
    static bool writeFileAtomically (const juce::File& target, const juce::MemoryBlock& bytes, juce::String& error,
                                     const std::function<bool (const juce::File& temporary)>& afterTemporaryFile = {});

    // For tests: every writer thread of the process calls this once a temporary file is complete (nothing: writes
    // go on).
    static void setWriteInterruptionForTests (std::function<bool (const juce::File& temporary)> afterTemporaryFile);

protected:
    void propertyChanged() override;

private:
    void timerCallback() override;
    bool handOver();

    const juce::File file;
    const int millisecondsBeforeSaving;
    bool needsWriting = false;
    juce::uint64 lastTicket = 0;
    std::shared_ptr<PreferencesWriter> writer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencesFile)
};
} // namespace dizoda
