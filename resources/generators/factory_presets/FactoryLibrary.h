#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace factory
{
/** One entry of the factory archive: a folder ("Zelk Music/Bass Foundations/") or a preset file with its bytes. */
struct ArchiveEntry
{
    juce::String path;
    juce::MemoryBlock bytes;

    bool isFolder() const { return path.endsWithChar ('/'); }
};

/** The category names of a category file ("CATEGORY" with numbered children, each with a "Name"), in the order a
    preset counts them (the first child is category 0). Empty, with a message, when the file is not one. */
juce::StringArray readCategoryNames (const juce::File& categoryFile, juce::String& error);

/** Draws every preset of the library from the sound rules, with the fixed seed, and lays them out as archive
    entries: the top folder, then each collection's folders followed by its presets in name order. Fails with a
    message when a rule names an unknown parameter or category, a range leaves its parameter's table range, a
    collection's names run out or a preset does not read back as written. */
bool buildLibrary (const juce::ValueTree& parameterTable, const juce::StringArray& categoryNames,
                   std::vector<ArchiveEntry>& entries, juce::String& error);

/** The zip archive of the entries in their order: files deflated, folders stored, every entry with the same fixed
    time stamp, so equal entries always give the same bytes. */
juce::MemoryBlock writeArchive (const std::vector<ArchiveEntry>& entries);
} // namespace factory
