/*
 * Keeps one atomic native value per table row and mirrors it into a ValueTree that is copied only
 * on request. Parsing gives an immutable prototype of rows and trees that several stores can
 * share; values, flags and tree copies belong to each store. A setter writes the value, then the
 * row's flag, then anyTreeBehind; publishToTree() has the flagged values written into the tree on
 * the message thread, and the listener carries edits of the tree back into the atomics. Host
 * values, display text and preset fields are computed from the native value and the row's range
 * when asked for.
 */
#include "ParametersManager.h"

#include "CsvTableReader.h"

#include <mutex>

#include <cmath>
#include <cstdio>

namespace
{
const juce::Identifier idValue ("Value");
const juce::Identifier idMin ("Min");
const juce::Identifier idMax ("Max");
const juce::Identifier idDefault ("Default");
const juce::Identifier idType ("Type");
const juce::Identifier idLabel ("Label");
const juce::Identifier idDecimal ("Decimal");
const juce::Identifier idUnit ("Unit");
const juce::Identifier idDescription ("Description");
const juce::Identifier idStructureID ("StructureID");

// Fields of the unpacked preset that are packed into 8 bits although their rows declare 0..16383: the CV outputs'
// scale and offset and the external pitch, volume and gate maps. A larger value would wrap into another value.
constexpr int eightBitPresetFields[] = { 179, 180, 181, 187, 188, 191, 192, 195, 196, 199, 200 };

float readNumber (const juce::var& v)
{
    return static_cast<float> (static_cast<double> (v));
}

float clampTo01 (float x) noexcept
{
    // This has to come before jlimit, whose comparisons are both false for NaN and would let it
    // through.
    if (! std::isfinite (x))
        return x > 0.0f ? 1.0f : 0.0f; // NaN and -inf read as 0, +inf as 1

    return juce::jlimit (0.0f, 1.0f, x);
}

// The label's display items: '|' quotes items that may hold blanks; a label without '|' is split at whitespace
// with double-quoted text kept together.
juce::StringArray splitLabel (const juce::String& label)
{
    juce::StringArray items;

    // The quote characters stay in the tokens, so "|S & H| |Ramp|" gives "|S & H|" and "|Ramp|";
    // makePrototype() strips the bars afterwards.
    if (label.containsChar ('|'))
        items.addTokens (label, " ", "|");
    else
        items.addTokens (label, true);

    return items;
}
} // namespace

// Does all the reading of the table, so that creating a store from the result only has to fill its
// atomics. The trees made here are templates: a store copies them before it changes anything.
std::shared_ptr<const ParametersManager::Prototype> ParametersManager::makePrototype (const void* data, int size)
{
    auto prototype = std::make_shared<Prototype>();
    prototype->parameterTree = createValueTreeFromCsvBinary (data, size);
    prototype->programTree = juce::ValueTree ("PROGRAMS");

    auto& rows = prototype->rows;
    rows.reserve ((size_t) prototype->parameterTree.getNumChildren());

    for (auto child : prototype->parameterTree)
    {
        Row row;
        row.min = readNumber (child[idMin]);
        row.max = readNumber (child[idMax]);
        row.defaultValue = readNumber (child[idDefault]);
        row.firstValue = readNumber (child[idValue]);
        row.type = child[idType].toString();
        row.description = child[idDescription].toString();
        row.label = child[idLabel].toString();
        row.unit = child[idUnit].toString();
        row.identifier = child.getType().toString();
        // Two decimals apply only when the property is absent; one that is present but empty
        // converts to 0.
        row.decimals = child.hasProperty (idDecimal) ? (int) child[idDecimal] : 2;

        if (row.type == "float")
            row.kind = Kind::floating;
        else if (row.type == "stepped")
            row.kind = Kind::stepped;
        else if (row.type == "bool")
            row.kind = Kind::boolean;

        // One blank or bar is enough to make the label a list, so a single item in bars is a list
        // of one.
        if (row.label.containsAnyOf (" |"))
        {
            row.labelIsList = true;

            for (const auto& item : splitLabel (row.label))
                row.labelItems.add (item.removeCharacters ("|"));
        }

        const auto structureID = child[idStructureID].toString();

        // The test for empty text comes first so that a row without a field keeps the 65535 of a
        // plain 16-bit field. Field 179, for example, gets 255.
        if (structureID.isNotEmpty())
            for (auto field : eightBitPresetFields)
                if (structureID.getIntValue() == field)
                    row.presetFieldMaximum = 255;

        rows.push_back (std::move (row));
    }

    juce::ValueTree defaults ("Default"), setupA ("SETUPA"), setupB ("SETUPB");
    fillTreeWithDefaultValue (rows, defaults);
    fillTreeWithDefaultValue (rows, setupA);
    fillTreeWithDefaultValue (rows, setupB);
    // ValueTree objects are handles on shared nodes, so the setups appended to defaults below
    // still end up inside the program tree. It has one direct child, "Default", with both setups
    // nested in it.
    prototype->programTree.appendChild (defaults, nullptr);
    defaults.appendChild (setupA, nullptr);
    defaults.appendChild (setupB, nullptr);
    return prototype;
}

// Tables are recognised by address and size, not by content, so the bytes must neither move nor
// change while the process runs. Entries are never removed, which keeps their prototypes alive
// after the last store is gone.
std::shared_ptr<const ParametersManager::Prototype> ParametersManager::getSharedPrototype (const void* data, int size)
{
    struct Read
    {
        const void* data;
        int size;
        std::shared_ptr<const Prototype> prototype;
    };

    static std::mutex lock;
    static std::vector<Read> tables;

    // Held during the parsing as well: a second thread asking for the same table waits for the
    // result instead of reading it again.
    const std::lock_guard<std::mutex> l (lock);

    for (const auto& table : tables)
        if (table.data == data && table.size == size)
            return table.prototype;

    tables.push_back ({ data, size, makePrototype (data, size) });
    return tables.back().prototype;
}

ParametersManager::ParametersManager (const void* data, int size)
    : ParametersManager (makePrototype (data, size))
{
}

ParametersManager::ParametersManager (const void* data, int size, ReadOnce)
    : ParametersManager (getSharedPrototype (data, size))
{
}

// The member prototype is declared before rows, so it is already set when the reference is bound
// to its rows, and it keeps them alive as long as the store. Changing the order of the two
// declarations would break this.
ParametersManager::ParametersManager (std::shared_ptr<const Prototype> p)
    : prototype (std::move (p)), rows (prototype->rows)
{
    values = std::make_unique<std::atomic<float>[]> (rows.size());
    treeIsBehind = std::make_unique<std::atomic<bool>[]> (rows.size());

    for (size_t i = 0; i < rows.size(); ++i)
    {
        // Starts from the table's "Value", not its "Default". The template tree holds the same
        // number, so no row is behind yet.
        values[i] = rows[i].firstValue;
        treeIsBehind[i] = false;
    }
}

ParametersManager::~ParametersManager()
{
    // Handles from getParameterTree() can keep the tree alive longer than the store, so the
    // listener has to go. It was added only if the tree was made.
    if (parameterTreeMade.load())
        parameterTree.removeListener (this);

    cancelPendingUpdate();
}

juce::ValueTree ParametersManager::getParameterTree() const
{
    // The acquire load pairs with the release at the end of makeParameterTree(): whoever reads
    // true also sees the finished tree and skips call_once.
    if (! parameterTreeMade.load (std::memory_order_acquire))
        std::call_once (parameterTreeOnce, [this] { makeParameterTree(); });

    return parameterTree;
}

void ParametersManager::makeParameterTree() const
{
    // No one holds the tree yet, so it may be written here on any thread: it starts with every value stored so
    // far, as the message thread's update would have written it, and those values' flags are taken.
    parameterTree = prototype->parameterTree.createCopy();

    for (size_t i = 0; i < rows.size(); ++i)
        if (treeIsBehind[i].load() && treeIsBehind[i].exchange (false))
            parameterTree.getChild ((int) i).setProperty (idValue, (double) values[i].load(), nullptr);

    // Added after the loop, so the values written there do not come back through
    // valueTreePropertyChanged(). The cast is needed because the tree is made inside const
    // getters.
    parameterTree.addListener (const_cast<ParametersManager*> (this));
    parameterTreeMade.store (true, std::memory_order_release);
}

juce::ValueTree ParametersManager::getProgramBankTree() const
{
    // The same pattern as in getParameterTree(), but without a listener, since no atomics mirror
    // the programs.
    if (! programTreeMade.load (std::memory_order_acquire))
        std::call_once (programTreeOnce, [this]
                        {
                            programTree = prototype->programTree.createCopy();
                            programTreeMade.store (true, std::memory_order_release); });

    return programTree;
}

int ParametersManager::getNumPrograms() const
{
    return (programTreeMade.load (std::memory_order_acquire) ? programTree : prototype->programTree).getNumChildren();
}

juce::String ParametersManager::getProgramName (int index) const
{
    const auto& tree = programTreeMade.load (std::memory_order_acquire) ? programTree : prototype->programTree;

    if (juce::isPositiveAndBelow (index, tree.getNumChildren()))
        return tree.getChild (index).getType().toString();

    return {};
}

juce::String ParametersManager::getParameterIdentifier (int index) const
{
    return isInTable (index) ? rows[(size_t) index].identifier : juce::String();
}

juce::ValueTree ParametersManager::createValueTreeFromCsvBinary (const void* data, int size)
{
    return CsvTableReader::createValueTreeFromCsvBinary (data, size, CsvTableReader::Variant::store);
}

float ParametersManager::getHostValue (int index) const
{
    if (! isInTable (index))
        return 0.0f;

    const auto& row = rows[(size_t) index];

    // A row whose range does not start at 0 reads below 0 before its first value arrives; the host must only
    // ever see 0..1.
    return clampTo01 (convertTo01 (index, values[(size_t) index].load(), row.min, row.max));
}

// Leaves the tree alone and only raises the flags, so the mirrored "Value" stays old until an
// update runs. The clamp comes before the conversion, so NaN becomes the row's minimum; with a
// range of -100..100, 0.75 is stored as 50.
bool ParametersManager::setHostValue (int index, float hostValue)
{
    if (! isInTable (index))
        return false;

    const auto& row = rows[(size_t) index];
    storeValue (index, convertFrom01 (index, clampTo01 (hostValue), row.min, row.max));
    return true;
}

float ParametersManager::getValue (int index) const
{
    return isInTable (index) ? values[(size_t) index].load() : 0.0f;
}

bool ParametersManager::setValue (int index, float nativeValue)
{
    if (! isInTable (index))
        return false;

    storeValue (index, nativeValue);

    // Asks for an existing message manager only, as a store may run without one. On other threads
    // the value waits behind its flag until publishToTree() is called.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        publishToTree();

    return true;
}

void ParametersManager::storeValue (int index, float nativeValue)
{
    // One full barrier, not three: this runs on the host's audio thread for every change. The value and its flag
    // are published by the last store, which the message thread's reset of the same flag is ordered against.
    values[(size_t) index].store (nativeValue, std::memory_order_release);
    // Written after the value, so a thread that sees the flag set reads this value or a newer one.
    treeIsBehind[(size_t) index].store (true, std::memory_order_release);
    anyTreeBehind.store (true);
}

void ParametersManager::publishToTree()
{
    if (! anyTreeBehind.load())
        return;

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr || ! mm->isThisTheMessageThread())
    {
        triggerAsyncUpdate();
        return;
    }

    // The work is done right here, so an update already queued would only repeat it.
    cancelPendingUpdate();
    handleAsyncUpdate();
}

// Each flag is reset before its value is read. A store landing between the two raises the flag
// again, and the row is written once more by a later update rather than missed.
void ParametersManager::handleAsyncUpdate()
{
    // Message thread: tree listeners run here, and no lock of the store is held while they do. Before the tree is
    // made the values wait in their flags, which making it takes.
    if (! parameterTreeMade.load (std::memory_order_acquire))
        return;

    // Cleared before the scan, not after it: a value stored while the loop runs sets it again, and
    // the next publishToTree() does not return early.
    anyTreeBehind.store (false);
    // Makes the listener ignore the writes below. Otherwise it would copy each one back and could
    // overwrite a newer value the audio thread has stored meanwhile.
    const juce::ScopedValueSetter<bool> writing (writingTree, true);

    // A flag is read before it is reset: an exchange of each of the table's flags, set or not, took the most of
    // an incoming value's time.
    for (size_t i = 0; i < rows.size(); ++i)
        if (treeIsBehind[i].load() && treeIsBehind[i].exchange (false))
            parameterTree.getChild ((int) i).setProperty (idValue, (double) values[i].load(), nullptr);
}

void ParametersManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only direct children of the parameter tree stand for rows; changes to other properties or to
    // deeper nodes are ignored.
    if (writingTree || property != idValue || tree.getParent() != parameterTree)
        return;

    const int index = parameterTree.indexOf (tree);

    // Taken as it is, without a clamp to the row's range. No flag is raised, because the tree
    // already holds this value.
    if (isInTable (index))
        values[(size_t) index].store (readNumber (tree[idValue]));
}

float ParametersManager::convertTo01 (int index, float nativeValue) const
{
    // Callers pass an index of the table; a bad one gives 0 rather than a read outside the rows.
    jassert (isInTable (index));

    if (! isInTable (index))
        return 0.0f;

    const auto& row = rows[(size_t) index];
    return convertTo01 (index, nativeValue, row.min, row.max);
}

// With a range of -100..100, 50 gives 0.75. If min equals max the quotient is not finite;
// getHostValue() and getDefaultHostValue() pass it through clampTo01(), which makes it 0 or 1.
float ParametersManager::convertTo01 (int, float nativeValue, float min, float max)
{
    return (nativeValue - min) / (max - min);
}

float ParametersManager::convertFrom01 (int index, float hostValue) const
{
    jassert (isInTable (index));

    if (! isInTable (index))
        return 0.0f;

    const auto& row = rows[(size_t) index];
    return convertFrom01 (index, hostValue, row.min, row.max);
}

float ParametersManager::convertFrom01 (int, float hostValue, float min, float max)
{
    return hostValue * (max - min) + min;
}

float ParametersManager::getDefaultValue (int index) const
{
    return isInTable (index) ? rows[(size_t) index].defaultValue : 0.0f;
}

float ParametersManager::getDefaultHostValue (int index) const
{
    if (! isInTable (index))
        return 0.0f;

    const auto& row = rows[(size_t) index];
    return clampTo01 (convertTo01 (index, row.defaultValue, row.min, row.max));
}

void ParametersManager::fillTreeWithDefaultValue (juce::ValueTree tree) const
{
    fillTreeWithDefaultValue (rows, tree);
}

// Static, so that makePrototype() can use it before a store exists. Rows without a description are
// skipped, as it serves as the property name; of rows sharing one, the last wins.
void ParametersManager::fillTreeWithDefaultValue (const std::vector<Row>& rows, juce::ValueTree& tree)
{
    for (const auto& row : rows)
        if (row.description.isNotEmpty())
            tree.setProperty (row.description, (double) convertTo01 (0, row.defaultValue, row.min, row.max), nullptr);
}

juce::String ParametersManager::getParameterName (int index) const
{
    return isInTable (index) ? rows[(size_t) index].description : juce::String();
}

juce::String ParametersManager::getParameterText (int index) const
{
    const auto h = getHostValue (index);
    // Lets a bad index take the normal path: an empty row with host value 0 and two decimals gives
    // "0.00" and a blank.
    static const Row outsideTable;
    const auto& row = isInTable (index) ? rows[(size_t) index] : outsideTable;

    // A bool row with another range falls through to the list or number text.
    if (row.kind == Kind::boolean && row.min == 0.0f && row.max == 1.0f)
        return h >= 0.5f ? "On" : "Off";

    if (row.labelIsList)
    {
        const auto n = row.labelItems.size();
        // Spreads the items evenly over 0..1 and takes the nearest. Halves go to the even index in
        // the default rounding mode: with four items 0.5 gives 1.5 and so item 2, with three items
        // 0.25 gives 0.5 and so item 0.
        const auto k = (int) std::nearbyint (h * (float) (n - 1));

        // Also covers a label that yielded no items, where n - 1 is -1.
        if (k < 0 || k >= n)
            return {};

        return row.labelItems[k];
    }

    juce::String number;

    // Only a range that reaches outside 0..1 is shown in native units; any other row shows the
    // host value itself.
    if (row.min < 0.0f || row.max > 1.0f)
    {
        // For -24..24, a host value of 0.75 gives 12, shown as "12.0" with one decimal and "12"
        // with none.
        const auto v = h * (row.max - row.min) + row.min;
        number = row.decimals > 0 ? juce::String (v, row.decimals) : juce::String ((juce::int64) std::nearbyint (v));
    }
    else if (row.decimals > 0)
    {
        number = juce::String (h, row.decimals);
    }
    else
    {
        char buffer[32];
        // Up to six significant digits without trailing zeros, so 0.5 is shown as "0.5".
        std::snprintf (buffer, sizeof (buffer), "%g", (double) h);
        number = buffer;
    }

    // The blank is added even when the unit is empty.
    return number + " " + row.unit;
}

int ParametersManager::getPresetFieldMaximum (int index) const
{
    return isInTable (index) ? rows[(size_t) index].presetFieldMaximum : 0;
}

int ParametersManager::getPresetFieldValue (int index, bool* clamped) const
{
    if (! isInTable (index))
    {
        if (clamped != nullptr)
            *clamped = false;

        return 0;
    }

    const auto& row = rows[(size_t) index];
    // presetFieldValue() expects the clamped host value for float rows and the native value for
    // the others. The native value is not clamped to Min and Max, so one set beyond them is
    // limited only by the field's size.
    return presetFieldValue (row, row.kind == Kind::floating ? getHostValue (index) : getValue (index), clamped);
}

int ParametersManager::getPresetFieldValueFor (int index, float hostValue, bool* clamped) const
{
    if (! isInTable (index))
    {
        if (clamped != nullptr)
            *clamped = false;

        return 0;
    }

    const auto& row = rows[(size_t) index];
    const auto x = clampTo01 (hostValue);
    // Here the native value comes from a clamped host value and stays within the row's range: 0.5
    // on a stepped row of 0..127 gives 63.5, which is rounded to 64.
    return presetFieldValue (row, row.kind == Kind::floating ? x : convertFrom01 (index, x, row.min, row.max), clamped);
}

int ParametersManager::presetFieldValue (const Row& row, float v, bool* clamped)
{
    if (clamped != nullptr)
        *clamped = false;

    double value;

    // Truncation means 16383 is reached only at exactly 1.0; 0.5 gives 8191.5 and so 8191.
    if (row.kind == Kind::floating)
        value = std::trunc ((double) (v * 16383.0f));
    else
        value = std::round ((double) v);

    // NaN would pass jlimit, and converting it to int is undefined. The replacement by 0 is not
    // reported through clamped.
    if (! std::isfinite (value))
        value = 0.0;

    const auto limited = juce::jlimit (0.0, (double) row.presetFieldMaximum, value);

    // Compared after rounding, so a lost fraction does not count: 300 in an 8-bit field becomes
    // 255 and sets it, 254.6 becomes 255 and does not.
    if (clamped != nullptr)
        *clamped = limited != value;

    return (int) limited;
}
