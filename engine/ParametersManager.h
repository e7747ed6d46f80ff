#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/**
    The parameter store: the current native value of each of the host parameters described by PARAMETERS.csv,
    conversion between a parameter's own range and the host's 0..1 range, defaults and the host's display text.

    The parameter index is the row "ID" of the table. The "Value" property of each child of the parameter tree is
    the current native value and is the only property that changes after construction.

    Thread safety: hosts, the MIDI input and the message thread all reach the store. Every operation that reads or
    writes a "Value" property takes the store's lock; anyone who changes "Value" through getParameterTree() must
    hold getLock() while doing so. Tree listeners are called with the lock held (it is re-entrant).
*/
class ParametersManager
{
public:
    /** Builds the parameter tree and the program tree from the bytes of PARAMETERS.csv. */
    ParametersManager (const void* data, int size);

    /** Reads a table with the store's reader (root type "PARAMETERS", quotes kept as they are). */
    static juce::ValueTree createValueTreeFromCsvBinary (const void* data, int size);

    int getNumParameters() const noexcept { return (int) rows.size(); }

    /** The value the host sees, always inside 0..1 (0 for an index outside the table). */
    float getHostValue (int index) const;

    /** Stores a host value, clamped to 0..1; false for an index outside the table. */
    bool setHostValue (int index, float hostValue);

    /** The native value; 0 for an index outside the table. */
    float getValue (int index) const;

    /** Stores a native value as it is; false for an index outside the table. */
    bool setValue (int index, float nativeValue);

    /** (v - Min) / (Max - Min) of the row, not clamped. Callers pass an index of the table (0 for any other). */
    float convertTo01 (int index, float nativeValue) const;
    static float convertTo01 (int index, float nativeValue, float min, float max);
    /** x * (Max - Min) + Min of the row, not clamped. Callers pass an index of the table (0 for any other). */
    float convertFrom01 (int index, float hostValue) const;
    static float convertFrom01 (int index, float hostValue, float min, float max);

    /** The native default of a row; 0 for an index outside the table. */
    float getDefaultValue (int index) const;

    /** Sets, for every parameter, the property named by its "Description" to its default as a 0..1 value. */
    void fillTreeWithDefaultValue (juce::ValueTree tree) const;

    /** The "Description" of a row (the name the host shows); empty for an index outside the table. */
    juce::String getParameterName (int index) const;

    /** The host's display text of the current value. */
    juce::String getParameterText (int index) const;

    /** The largest value the row's field in the unpacked preset can hold (65535 for a plain 16-bit field). */
    int getPresetFieldMaximum (int index) const;

    /** The value the row's preset field gets for the current value: for "float" rows the host value x 16383
        truncated, for every other row the native value rounded (halves away from zero). A value below 0 or above
        getPresetFieldMaximum() is limited to the field; clamped (when given) tells whether that happened. */
    int getPresetFieldValue (int index, bool* clamped = nullptr) const;

    /** Handles on the store's own trees: changes made through them are changes of the store. */
    juce::ValueTree getParameterTree() const { return parameterTree; }
    juce::ValueTree getProgramBankTree() const { return programTree; }

    /** The lock that guards every "Value" property of the parameter tree. */
    const juce::CriticalSection& getLock() const noexcept { return valueLock; }

private:
    enum class Kind
    {
        other,
        floating,
        stepped,
        boolean
    };

    // What the table says of one row; read once, never changed afterwards.
    struct Row
    {
        juce::ValueTree tree;
        float min = 0.0f, max = 0.0f, defaultValue = 0.0f;
        Kind kind = Kind::other;
        juce::String type, description, label, unit;
        int decimals = 2;
        int presetFieldMaximum = 65535;
    };

    bool isInTable (int index) const noexcept { return index >= 0 && index < (int) rows.size(); }
    float readValue (const Row& row) const;

    juce::ValueTree parameterTree, programTree;
    std::vector<Row> rows;
    juce::CriticalSection valueLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParametersManager)
};
