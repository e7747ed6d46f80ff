/*
 * Turns the parameter table into typed rows plus two index arrays, so that finding a row by NRPN
 * number or preset field is one array read, while finding it by description walks the rows. The
 * constructor does the parsing, and get() keeps one shared instance. A row's id is its position in
 * the vector, and in both index arrays the first row to claim a slot keeps it; unclaimed slots
 * hold -1.
 */
#include "ParameterRows.h"

#include "ParametersManager.h"

#include <BinaryData.h>

const ParameterRows& ParameterRows::get()
{
    // Built at the first call; the language makes other threads arriving meanwhile wait for it.
    static const ParameterRows rows (ParametersManager::createValueTreeFromCsvBinary (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize));
    return rows;
}

double ParameterRows::parseStepSize (const juce::String& text)
{
    if (text.containsChar ('/'))
    {
        const int denominator = text.fromFirstOccurrenceOf ("/", false, false).getIntValue();
        // The division is done in int and only its result is widened: "100/8" gives 12. A
        // denominator that reads as 0 gives 0.0.
        return denominator != 0 ? (double) (text.upToFirstOccurrenceOf ("/", false, false).getIntValue() / denominator) : 0.0;
    }

    return text.replaceCharacter (',', '.').getDoubleValue();
}

juce::StringArray ParameterRows::parseLabelItems (const juce::String& label)
{
    juce::StringArray items;
    int open = label.indexOfChar ('|');

    while (open >= 0)
    {
        const int close = label.indexOfChar (open + 1, '|');

        // A bar without a partner ends the scan, and the text after it is no item.
        if (close < 0)
            break;

        items.add (label.substring (open + 1, close).trim());
        // Resuming behind the closing bar keeps the gap between items from becoming one: "|Off|
        // |On|" pairs bars 0 with 4 and 6 with 9.
        open = label.indexOfChar (close + 1, '|');
    }

    return items;
}

ParameterRows::ParameterRows (const juce::ValueTree& tree)
    : byNrpn (128 * 128, -1)
{
    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        const auto child = tree.getChild (i);
        ParameterRow row;
        row.id = i;

        const auto structure = child["StructureID"].toString();
        // An empty cell would read as 0, which is a field number of its own, hence the test.
        row.structureId = structure.isNotEmpty() ? structure.getIntValue() : -1;

        const auto msb = child["NRPNMSB"].toString(), lsb = child["NRPNLSB"].toString();
        row.hasNrpn = msb.isNotEmpty() && lsb.isNotEmpty();
        row.nrpnMsb = msb.getIntValue();
        row.nrpnLsb = lsb.getIntValue();

        row.min = (float) child["Min"].toString().getDoubleValue();
        row.max = (float) child["Max"].toString().getDoubleValue();

        const auto type = child["Type"].toString();
        row.type = type == "float"     ? ParameterRow::Type::floating
                   : type == "stepped" ? ParameterRow::Type::stepped
                   : type == "bool"    ? ParameterRow::Type::boolean
                                       : ParameterRow::Type::other;

        const auto step = child["MidiStepSize"].toString();
        row.hasStepSize = step.isNotEmpty();
        row.stepSize = row.hasStepSize ? parseStepSize (step) : 0.0;

        const auto offset = child["MidiOffset"].toString();
        row.hasOffset = offset.isNotEmpty();
        row.offset = (float) offset.replaceCharacter (',', '.').getDoubleValue();

        row.labelIsList = child["Label"].toString().contains ("| |");
        row.labelItems = parseLabelItems (child["Label"].toString());
        row.description = child["Description"].toString();

        if (row.hasNrpn && juce::isPositiveAndBelow (row.nrpnMsb, 128) && juce::isPositiveAndBelow (row.nrpnLsb, 128))
        {
            // Seven bits each: MSB 1 and LSB 2 land in slot 130.
            auto& slot = byNrpn[(size_t) (row.nrpnMsb * 128 + row.nrpnLsb)];

            if (slot < 0)
                slot = i;
        }

        if (row.structureId >= 0)
        {
            // Grows on demand, with the fields skipped over set to -1: field 10 in an empty array
            // makes 11 entries.
            if ((int) byField.size() <= row.structureId)
                byField.resize ((size_t) row.structureId + 1, -1);

            if (byField[(size_t) row.structureId] < 0)
                byField[(size_t) row.structureId] = i;
        }

        rows.push_back (row);
    }
}

int ParameterRows::findByNrpn (int msb, int lsb) const noexcept
{
    // Both halves are tested before they are combined, as MSB 0 with LSB 130 would otherwise hit
    // the slot of MSB 1, LSB 2.
    if (! juce::isPositiveAndBelow (msb, 128) || ! juce::isPositiveAndBelow (lsb, 128))
        return -1;

    return byNrpn[(size_t) (msb * 128 + lsb)];
}

int ParameterRows::findByDescription (const juce::String& description) const
{
    for (const auto& row : rows)
        if (row.description == description)
            return row.id;

    return -1;
}

int ParameterRows::firstRowForField (int field) const noexcept
{
    return juce::isPositiveAndBelow (field, (int) byField.size()) ? byField[(size_t) field] : -1;
}
