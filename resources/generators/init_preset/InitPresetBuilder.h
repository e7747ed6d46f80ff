#pragma once

#include "SysexReader.h"

/** Builds the init preset from the parameter table: every parameter that has a preset field at its "Default",
    the name "Init Preset", category 0, a new step sequence, stored as format version 7 (header byte 4 and the
    low byte of word 25) with a checksum that makes the words sum to 0.
*/
namespace dizoda::initpreset
{
inline juce::String unquote (const juce::String& cell)
{
    if (cell.startsWithChar ('"') || cell.startsWithChar ('\''))
    {
        auto inner = cell.substring (1);
        return inner.endsWithChar ('"') || inner.endsWithChar ('\'') ? inner.dropLastCharacters (1) : inner;
    }

    return cell;
}

inline juce::StringArray splitCells (const juce::String& line)
{
    juce::StringArray cells;
    cells.addTokens (line, ";", {});
    return cells;
}

inline juce::MemoryBlock buildInitPreset (const void* parametersCsv, size_t size)
{
    constexpr int storedVersion = 7;

    juce::StringArray lines;
    lines.addTokens (juce::String::fromUTF8 (static_cast<const char*> (parametersCsv), (int) size), "\n", {});
    lines.removeEmptyStrings();

    if (lines.isEmpty())
        return {};

    const auto header = splitCells (lines[0]);
    int structureColumn = -1, defaultColumn = -1;

    for (int i = 0; i < header.size(); ++i)
    {
        if (unquote (header[i]) == "StructureID")
            structureColumn = i;
        else if (unquote (header[i]) == "Default")
            defaultColumn = i;
    }

    if (structureColumn < 0 || defaultColumn < 0)
        return {};

    SysexReader reader;

    for (int row = 1; row < lines.size(); ++row)
    {
        const auto cells = splitCells (lines[row]);
        const auto structureId = unquote (cells[structureColumn]);

        if (structureId.isEmpty())
            continue;

        const int field = structureId.getIntValue();

        if (juce::isPositiveAndBelow (field, SysexReader::numPresetFields))
            reader.preset[field] = (juce::uint16) unquote (cells[defaultColumn]).getIntValue();
    }

    reader.setPresetName ("Init Preset");
    reader.setPresetCategory (0);
    reader.fillMemoryFromPreset();

    reader.packed[25] = (juce::uint16) ((reader.packed[25] & 0xFF00) | storedVersion);
    SysexReader::ComputePresetChecksum (&reader.packed, SysexReader::numPackedWords);
    reader.fillMemoryFromPackedPreset();

    auto message = reader.sysexData;
    static_cast<juce::uint8*> (message.getData())[4] = (juce::uint8) storedVersion;
    return message;
}
} // namespace dizoda::initpreset
