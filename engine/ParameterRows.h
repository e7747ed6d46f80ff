#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/** The columns of the parameter table that the MIDI link reads for every message, read once from the embedded
    table so that turning a knob or receiving a dump looks nothing up by text. */
struct ParameterRow
{
    enum class Type
    {
        other,
        floating,
        stepped,
        boolean
    };

    int id = 0;
    int structureId = -1; ///< preset field, -1 when the row has none
    bool hasNrpn = false; ///< false for rows without NRPN numbers (the external CV maps, the sequence range)
    int nrpnMsb = 0, nrpnLsb = 0;
    float min = 0.0f, max = 0.0f;
    Type type = Type::other;
    bool hasStepSize = false;
    double stepSize = 0.0; ///< "MidiStepSize": a ratio a/b gives the integer quotient, "," counts as "."
    bool hasOffset = false;
    float offset = 0.0f; ///< "MidiOffset"
    bool labelIsList = false; ///< the label holds "| |": a list of two or more texts
    juce::StringArray labelItems; ///< the texts between the label's bars, trimmed ("|Off| |On|" gives Off, On)
    juce::String description;
};

class ParameterRows
{
public:
    /** The rows of the embedded parameter table. */
    static const ParameterRows& get();

    explicit ParameterRows (const juce::ValueTree& parameterTree);

    int size() const noexcept { return (int) rows.size(); }
    const ParameterRow* find (int id) const noexcept { return juce::isPositiveAndBelow (id, size()) ? &rows[(size_t) id] : nullptr; }

    /** The first row in table order with this NRPN number, or -1. */
    int findByNrpn (int msb, int lsb) const noexcept;

    /** The first row whose "Description" is this text, or -1. */
    int findByDescription (const juce::String& description) const;

    /** The first row that stores preset field s, or -1. */
    int firstRowForField (int field) const noexcept;

    /** The texts between the bars of a "Label" ("|S & H| |Ramp|" gives "S & H", "Ramp"), each trimmed of blanks. */
    static juce::StringArray parseLabelItems (const juce::String& label);

    /** "MidiStepSize" as a number: a/b gives the integer quotient of a by b, anything else its value. */
    static double parseStepSize (const juce::String& text);

private:
    std::vector<ParameterRow> rows;
    std::vector<int> byNrpn; // 128 * 128 entries
    std::vector<int> byField;
};
