// Feeds arbitrary bytes to the category-file reader, as a "PresetCategories.xml" left in the library would give them.
// A file that reads must write out and read back to the same entries; a refusal must say why.
#include "CategoryFile.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
// One folder for the whole run; it goes when the run ends.
const juce::File& scratchFolder()
{
    static const juce::File folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("dizoda-category-fuzz-" + juce::String ((int) getpid()));
        f.createDirectory();
        static std::string path;
        path = f.getFullPathName().toStdString();
        std::atexit ([] { std::error_code ignored; std::filesystem::remove_all (path, ignored); });
        return f;
    }();
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size);
extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    const auto file = scratchFolder().getChildFile ("PresetCategories.xml");
    if (! file.replaceWithData (data, size))
        return 0;

    const auto document = dizoda::categories::read (file);
    if (! document.ok())
    {
        if (! document.entries.isEmpty())
            __builtin_trap(); // a refused file gives no entries
        return 0;
    }

    const auto copy = scratchFolder().getChildFile ("written.xml");
    if (! dizoda::categories::write (copy, document.entries))
        __builtin_trap();

    const auto again = dizoda::categories::read (copy);
    if (! again.ok() || again.entries.size() != document.entries.size())
        __builtin_trap();
    for (int i = 0; i < document.entries.size(); ++i)
        if (again.entries[i].tag != document.entries[i].tag || again.entries[i].name() != dizoda::categories::storableText (document.entries[i].name()))
            __builtin_trap();
    return 0;
}
