#pragma once

#include <juce_core/juce_core.h>

// The category file "PresetCategories.xml": a root "CATEGORY" whose children are tagged "1", "2", ... in document
// order, each naming with its "Name" attribute the preset category one below its tag. Tags made only of digits are
// not well-formed XML, so the file is read through the outside-input reader (which takes names that begin with a
// digit as JUCE writes them) and written by the writer here, in the layout of the default file (declaration, empty line, one child per line
// indented by two blanks), never by a strict XML writer. The default file written with the default names comes
// out byte for byte the same.
namespace dizoda::categories
{
// The 22 names a preset's category number can take when no category file names them.
const juce::StringArray& builtInNames();

struct Entry
{
    juce::String tag;
    juce::StringPairArray attributes; // in document order; "Name" among them
    juce::String name() const { return attributes["Name"]; }
};

struct Document
{
    juce::Array<Entry> entries;
    juce::String error; // empty when the file was read
    bool ok() const noexcept { return error.isEmpty(); }
};

// Reads the file; a missing, oversized, broken or foreign file gives no entries and says why.
Document read (const juce::File& file);

// Whether the musician should be told now that the file cannot be read: true the first time a problem is met for
// the file in this process, then false until the file has been read again or another problem is met. Any thread.
bool isNewProblem (const juce::File& file, const juce::String& problem);

// The message that tells it: the file is left as it is and the default categories are shown.
juce::String describeUnreadable (const juce::File& file, const juce::String& problem);

// The names in document order (empty when the file could not be read).
juce::StringArray readNames (const juce::File& file);

// The names the library shows for categories 0..21: the file's, where it names them, else the built-in ones.
juce::StringArray namesInUse (const juce::File& file);

// The names the editor's selectors show: the file's in document order (as many as it has, so a category past its
// last entry has no name); when the file cannot be read, those of the default file. `notice` gets the message that
// tells the musician (see isNewProblem and describeUnreadable) when there is something new to tell about a file
// that exists, else it is empty.
juce::StringArray namesOrDefaults (const juce::File& file, juce::String& notice);

// The file's text for these entries.
juce::String toText (const juce::Array<Entry>& entries);

// The name without the characters a category name may not hold: control characters (tab and line breaks among
// them) and the two non-characters U+FFFE and U+FFFF, which XML cannot carry.
juce::String cleanName (const juce::String& name);

// What the writer keeps of a value: everything but the characters XML cannot carry (control characters other than
// tab, line feed and carriage return, U+FFFE, U+FFFF).
juce::String storableText (const juce::String& value);

// The entries of the default file (32 children, the default names).
juce::Array<Entry> defaultEntries();

// The names to show when the file cannot be read: those of the default file.
juce::StringArray defaultNames();

// Writes the entries: the whole text goes to a temporary file first, which then replaces the file. Characters XML
// cannot carry are left out, so the file written can always be read again.
bool write (const juce::File& file, const juce::Array<Entry>& entries);

// Gives the child tagged `tag` (which must be the tag-th child) the new name (cleaned, see cleanName) and rewrites
// the file. False, with nothing written, when the file cannot be read, the tag is not found at its position or the
// write fails.
bool rename (const juce::File& file, int tag, const juce::String& newName);

// A rename in a file that cannot be read: the file is first kept under a name of its own ("<name>.unreadable",
// then "-2", ...), then the default entries with the new name are written in its place. `keptAs` tells where the
// old file went (juce::File() when there was none). False, with nothing changed, when the file could not be moved
// aside or the defaults not written.
bool renameReplacingUnreadable (const juce::File& file, int tag, const juce::String& newName, juce::File& keptAs);
} // namespace dizoda::categories
