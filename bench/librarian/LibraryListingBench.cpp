// Listing the preset library: 10,000 presets in 100 folders, listed as the library table lists them (find the
// files, check them, read every name and category) next to reading the same files' bytes raw, in the same run.
// Figures: listing all folders one by one ("per folder"), listing the root with sub-folder search ("sub-folders"),
// and the raw read of the same 10,000 files.
#include "LibraryFiles.h"
#include "SysexReader.h"

#include <benchmark/benchmark.h>

namespace
{
struct Library
{
    Library()
    {
        SysexReader preset;
        preset.setPresetCategory (5);

        for (int f = 0; f < 100; ++f)
        {
            const auto folder = root.getChildFile ("Folder " + juce::String (f));
            folder.createDirectory();
            folders.add (folder);

            for (int p = 0; p < 100; ++p)
            {
                preset.setPresetName ("Preset " + juce::String (f * 100 + p));
                const auto file = folder.getChildFile ("Preset " + juce::String (p) + ".syx");
                preset.writePresetToFile (file);
                files.add (file);
            }
        }
    }

    ~Library() { root.deleteRecursively(); }

    juce::File root { juce::File::createTempFile ("dizoda-library-bench") };
    juce::Array<juce::File> folders, files;
};

Library& library()
{
    static Library l;
    return l;
}

void listEachFolder (benchmark::State& state)
{
    auto& lib = library();

    for (auto _ : state)
    {
        size_t n = 0;
        for (const auto& folder : lib.folders)
            n += dizoda::library::readPresets (dizoda::library::collectPresetFiles (folder, false)).size();
        benchmark::DoNotOptimize (n);
    }

    state.counters["presets"] = 10000;
}
BENCHMARK (listEachFolder)->Unit (benchmark::kMillisecond);

void listWithSubfolders (benchmark::State& state)
{
    auto& lib = library();

    for (auto _ : state)
        benchmark::DoNotOptimize (dizoda::library::readPresets (dizoda::library::collectPresetFiles (lib.root, true)).size());
}
BENCHMARK (listWithSubfolders)->Unit (benchmark::kMillisecond);

void readRaw (benchmark::State& state)
{
    auto& lib = library();

    for (auto _ : state)
    {
        size_t bytes = 0;
        juce::MemoryBlock block;

        for (const auto& file : lib.files)
        {
            block.reset();
            file.loadFileAsData (block);
            bytes += block.getSize();
        }

        benchmark::DoNotOptimize (bytes);
    }
}
BENCHMARK (readRaw)->Unit (benchmark::kMillisecond);
} // namespace
