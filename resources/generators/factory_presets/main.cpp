// Writes the factory preset archive "Zelk Music.zip" from the sound rules of SoundDesign.h.
// Usage: make_factory_presets <PARAMETERS.csv> <PresetCategories.xml> <output zip>
// The archive is the same byte for byte on every run: fixed seeds, a fixed entry order and fixed time stamps.
#include "FactoryLibrary.h"

#include <ParametersManager.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: make_factory_presets <PARAMETERS.csv> <PresetCategories.xml> <output zip>\n";
        return 2;
    }

    juce::MemoryBlock csv;

    if (! juce::File (argv[1]).loadFileAsData (csv))
    {
        std::cerr << "cannot read the parameter table " << argv[1] << "\n";
        return 1;
    }

    juce::String error;
    const auto categories = factory::readCategoryNames (juce::File (argv[2]), error);
    std::vector<factory::ArchiveEntry> entries;

    if (categories.isEmpty()
        || ! factory::buildLibrary (ParametersManager::createValueTreeFromCsvBinary (csv.getData(), (int) csv.getSize()),
                                    categories, entries, error))
    {
        std::cerr << "make_factory_presets: " << error << "\n";
        return 1;
    }

    const auto archive = factory::writeArchive (entries);
    const juce::File output (argv[3]);

    // Written beside the target and moved over it, so a failed run leaves the old archive whole.
    const auto temporary = output.getSiblingFile (output.getFileName() + ".part");

    if (! temporary.replaceWithData (archive.getData(), archive.getSize()) || ! temporary.moveFileTo (output))
    {
        temporary.deleteFile();
        std::cerr << "cannot write " << output.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
