/*
 * Reads the global-settings table into rows once, then uses them in two directions: messageFor and
 * send turn a control's state into a message, and recall puts a mirrored preference back into the
 * control. Both directions find the row by the control's name and branch on kindOf, so the two
 * branches must agree, for instance on a list's id being its value plus one.
 */
#include "SettingsBinding.h"

#include "PluginProcessor.h"

#include <BinaryData.h>

namespace dizoda
{
namespace
{
// A number cell, or `absent` when the cell is empty or holds no number.
int numberCell (const juce::ValueTree& row, const char* column, int absent)
{
    const auto text = row[column].toString().trim();

    // The whole cell is tested, so "12a" or "1.5" gives `absent` and not a leading 12 or 1.
    if (text.isEmpty() || ! text.containsOnly ("-0123456789"))
        return absent;

    return text.getIntValue();
}
} // namespace

SettingsBinding::SettingsBinding()
    : SettingsBinding (PluginAudioProcessor::createValueTreeFromCsvBinary (BinaryData::PREFERENCES_csv, BinaryData::PREFERENCES_csvSize))
{
}

SettingsBinding::SettingsBinding (const juce::ValueTree& t)
    : table (t)
{
    for (const auto& child : table)
    {
        SettingRow row;
        row.name = child["Name"].toString();
        row.sysexId = numberCell (child, "SysexID", -1);
        row.structureId = numberCell (child, "StructureID", -1);
        // Any text but blanks disables the row, even "0".
        row.disabled = child["Disabled"].toString().trim().isNotEmpty();
        row.min = numberCell (child, "Min", 0);
        row.max = numberCell (child, "Max", 0);

        // findRow refuses an empty name, so a nameless row could never be reached.
        if (row.name.isNotEmpty())
            rows.push_back (row);
    }
}

const SettingRow* SettingsBinding::findRow (const juce::String& name) const
{
    if (name.isEmpty())
        return nullptr;

    // Case counts, and the first of two rows with the same name wins. The pointer leads into
    // `rows`, so it must not outlive this object.
    for (const auto& row : rows)
        if (row.name == name)
            return &row;

    return nullptr;
}

SettingsBinding::Kind SettingsBinding::kindOf (const juce::Component& control)
{
    if (dynamic_cast<const juce::Slider*> (&control) != nullptr)
        return Kind::slider;

    if (dynamic_cast<const juce::ComboBox*> (&control) != nullptr)
        return Kind::list;

    if (dynamic_cast<const juce::Button*> (&control) != nullptr)
        return Kind::toggle;

    return Kind::none;
}

GlobalSettingMessage SettingsBinding::makeMessage (int sysexId, int value)
{
    // 300 gives 2 and 44 (2 * 128 + 44); -5 is limited to 0, and 20000 to 16383, which gives 127
    // and 127.
    const int v = juce::jlimit (0, 16383, value);
    return { sysexId, v / 128, v % 128 };
}

std::optional<GlobalSettingMessage> SettingsBinding::messageFor (const juce::Component& control) const
{
    const auto* row = rowFor (control);

    if (row == nullptr || ! row->isSent())
        return std::nullopt;

    switch (kindOf (control))
    {
        case Kind::slider:
            return makeMessage (row->sysexId, (int) static_cast<const juce::Slider&> (control).getValue());

        case Kind::list:
        {
            const int id = static_cast<const juce::ComboBox&> (control).getSelectedId();

            // Without this check, id 0 (no selection) would become -1, be limited to 0 and go out
            // as the first item's value.
            if (id <= 0)
                return std::nullopt;

            return makeMessage (row->sysexId, id - 1);
        }

        case Kind::toggle:
            return makeMessage (row->sysexId, static_cast<const juce::Button&> (control).getToggleState() ? 1 : 0);

        case Kind::none:
            break;
    }

    return std::nullopt;
}

bool SettingsBinding::send (PluginAudioProcessor& processor, const juce::Component& control) const
{
    const auto message = messageFor (control);

    if (! message)
        return false;

    send (processor, *message);
    return true;
}

void SettingsBinding::send (PluginAudioProcessor& processor, const GlobalSettingMessage& message)
{
    processor.sendGlobalSysexToHardware (message.sysexId, message.msb, message.lsb);
}

std::optional<int> SettingsBinding::mirroredValue (const juce::PropertySet& mirror, const juce::String& key)
{
    if (key.isEmpty())
        return std::nullopt;

    const auto text = mirror.getValue (key);

    if (text.isEmpty())
        return std::nullopt;

    // Text without a leading number still counts as present and reads as 0.
    return text.getIntValue();
}

bool SettingsBinding::recall (juce::Component& control, const juce::PropertySet& mirror) const
{
    const auto* row = rowFor (control);

    if (row == nullptr)
        return false;

    const auto value = mirroredValue (mirror, row->name);

    switch (kindOf (control))
    {
        case Kind::slider:
            // The slider limits what it is given to its own range, so an absent value shows as the
            // minimum when the range starts above 0.
            static_cast<juce::Slider&> (control).setValue (value ? (double) *value : 0.0, juce::dontSendNotification);
            return true;

        case Kind::list:
        {
            auto& list = static_cast<juce::ComboBox&> (control);

            // The fallback counts on the first item having id 1. A list without items is left as
            // it is when no value is mirrored.
            if (value)
                list.setSelectedId (*value + 1, juce::dontSendNotification);
            else if (list.getNumItems() > 0)
                list.setSelectedId (1, juce::dontSendNotification);

            return true;
        }

        case Kind::toggle:
            if (value)
                static_cast<juce::Button&> (control).setToggleState (*value != 0, juce::dontSendNotification);

            return true;

        case Kind::none:
            break;
    }

    // Also reached by a control that has a row but whose class is of no known kind.
    return false;
}
} // namespace dizoda
