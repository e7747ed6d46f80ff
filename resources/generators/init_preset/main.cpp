// Writes resources/Init_Preset.syx from resources/PARAMETERS.csv:
//     make_init_preset <PARAMETERS.csv> <Init_Preset.syx>
// (the target regenerate_init_preset runs it on the repository's own files).

#include "InitPresetBuilder.h"

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: make_init_preset <PARAMETERS.csv> <Init_Preset.syx>\n";
        return 2;
    }

    // juce::File expects an absolute path, so each argument is resolved against the working
    // directory; an argument that is already absolute comes through getChildFile unchanged.
    const juce::File table (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    juce::MemoryBlock csv;

    if (! table.loadFileAsData (csv))
    {
        std::cerr << "cannot read " << table.getFullPathName() << "\n";
        return 1;
    }

    const auto preset = dizoda::initpreset::buildInitPreset (csv.getData(), csv.getSize());

    // buildInitPreset returns an empty block when the table has no lines or lacks a "StructureID"
    // or "Default" column. The size test comes first, so such a result never reaches
    // replaceWithData and the existing preset stays as it was.
    if (preset.getSize() != (size_t) SysexReader::presetMessageSize || ! output.replaceWithData (preset.getData(), preset.getSize()))
    {
        std::cerr << "cannot write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "wrote " << output.getFullPathName() << " (" << preset.getSize() << " bytes)\n";
    return 0;
}
