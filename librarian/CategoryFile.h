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

// The names in document order (empty when the file could not be read).
juce::StringArray readNames (const juce::File& file);

// The names the library shows for categories 0..21: the file's, where it names them, else the built-in ones.
juce::StringArray namesInUse (const juce::File& file);

// The file's text for these entries.
juce::String toText (const juce::Array<Entry>& entries);

// Writes the entries: the whole text goes to a temporary file first, which then replaces the file.
bool write (const juce::File& file, const juce::Array<Entry>& entries);

// Gives the child tagged `tag` (which must be the tag-th child) the new name and rewrites the file. False, with
// nothing written, when the file cannot be read, the tag is not found at its position or the write fails.
bool rename (const juce::File& file, int tag, const juce::String& newName);
} // namespace dizoda::categories
