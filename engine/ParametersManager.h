#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

/**
    The parameter store: the current native value of each of the host parameters described by PARAMETERS.csv,
    conversion between a parameter's own range and the host's 0..1 range, defaults and the host's display text.

    The parameter index is the row "ID" of the table. Each value lives in an atomic of its own, so the host's audio
    thread stores a value without a lock or an allocation. The "Value" property of each child of the parameter tree
    mirrors it for the message thread: a value set on the message thread reaches the tree at once, one set on any
    other thread when publishToTree() has run and the message thread has taken the update. The tree is written on the
    message thread only, and its listeners are called there with no lock of the store held; a "Value" written
    into the tree on the message thread becomes the store's value.
*/
class ParametersManager : private juce::ValueTree::Listener,
                          private juce::AsyncUpdater
{
public:
    /** Builds the parameter tree and the program tree from the bytes of PARAMETERS.csv. */
    ParametersManager (const void* data, int size);

    /** The same for bytes that stay in place as long as the program runs (the embedded table): they are read once
        per process, and each store gets copies of its own of the trees that reading gave. */
    struct ReadOnce
    {
    };
    ParametersManager (const void* data, int size, ReadOnce);
    ~ParametersManager() override;

    /** Reads a table with the store's reader (root type "PARAMETERS", quotes kept as they are). */
    static juce::ValueTree createValueTreeFromCsvBinary (const void* data, int size);

    int getNumParameters() const noexcept { return (int) rows.size(); }

    /** The value the host sees, always inside 0..1 (0 for an index outside the table). */
    float getHostValue (int index) const;

    /** Stores a host value, clamped to 0..1; false for an index outside the table. Safe on the audio thread: it
        neither locks nor allocates. */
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

    /** The native default as the host sees it, inside 0..1 (0 for an index outside the table). */
    float getDefaultHostValue (int index) const;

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

    /** The same for a given host value instead of the current one. */
    int getPresetFieldValueFor (int index, float hostValue, bool* clamped = nullptr) const;

    /** Brings the tree's "Value" properties up to date with values stored off the message thread (on the message
        thread: now; elsewhere: by an update the message thread runs). Not for the audio thread. */
    void publishToTree();

    /** Handles on the store's own trees: changes made through them are changes of the store. The parameter tree
        is copied from the table's when it is first asked for (on any thread but the audio thread), with every value
        stored until then, so a store nobody asks for its tree never copies it. */
    juce::ValueTree getParameterTree() const;
    /** The same for the program tree. */
    juce::ValueTree getProgramBankTree() const;

    /** The program tree's children (the programs) and a program's name, its child's type (empty for an index
        outside): read from the table's tree until the store's own is made, as both are the same until then. */
    int getNumPrograms() const;
    juce::String getProgramName (int index) const;

    /** The type of the row's child in the parameter tree (its unique table name); empty for an index outside the
        table. Read from the table, so it makes no tree. */
    juce::String getParameterIdentifier (int index) const;

    /** Kept for callers that write "Value" through the tree; the store itself no longer needs it. */
    const juce::CriticalSection& getLock() const noexcept { return treeLock; }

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
        float min = 0.0f, max = 0.0f, defaultValue = 0.0f;
        Kind kind = Kind::other;
        juce::String type, description, label, unit;
        juce::String identifier; // the type of the row's child in the tree
        int decimals = 2;
        int presetFieldMaximum = 65535;
        float firstValue = 0.0f; // the table's "Value"
        bool labelIsList = false; // the display text is one of labelItems
        juce::StringArray labelItems;
    };

    // What a table gives every store built from it: its trees (only ever copied) and its rows. Never changed once
    // made, so stores on any thread share it.
    struct Prototype
    {
        juce::ValueTree parameterTree, programTree;
        std::vector<Row> rows;
    };

    static std::shared_ptr<const Prototype> makePrototype (const void* data, int size);
    static std::shared_ptr<const Prototype> getSharedPrototype (const void* data, int size);
    explicit ParametersManager (std::shared_ptr<const Prototype> prototype);
    static void fillTreeWithDefaultValue (const std::vector<Row>& rows, juce::ValueTree& tree);

    bool isInTable (int index) const noexcept { return index >= 0 && index < (int) rows.size(); }
    void storeValue (int index, float nativeValue);
    // Host value (float rows) or native value (the others) to the preset field's value.
    static int presetFieldValue (const Row& row, float v, bool* clamped);
    void handleAsyncUpdate() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void makeParameterTree() const;

    mutable juce::ValueTree parameterTree; // made by makeParameterTree(), once
    mutable std::once_flag parameterTreeOnce;
    mutable std::atomic<bool> parameterTreeMade { false };
    mutable juce::ValueTree programTree; // made on the first getProgramBankTree(), once
    mutable std::once_flag programTreeOnce;
    mutable std::atomic<bool> programTreeMade { false };
    const std::shared_ptr<const Prototype> prototype;
    const std::vector<Row>& rows; // the prototype's
    std::unique_ptr<std::atomic<float>[]> values;
    std::unique_ptr<std::atomic<bool>[]> treeIsBehind;
    std::atomic<bool> anyTreeBehind { false };
    bool writingTree = false; // message thread only
    juce::CriticalSection treeLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParametersManager)
};
