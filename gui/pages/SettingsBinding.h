#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

class PluginAudioProcessor;

namespace dizoda
{
/** One row of the global-settings table (PREFERENCES.csv), read once when the table is parsed.

    The row's name does three jobs: it is the component name of the control bound to the setting, the name of the
    row, and the preference key under which the engine mirrors the instrument's value of the setting. */
struct SettingRow
{
    juce::String name;
    int sysexId = -1; ///< the setting's number on the wire; -1 when "SysexID" is empty (never sent)
    int structureId = -1; ///< word of the globals dump; -1 when none
    bool disabled = false; ///< "Disabled" is set: the engine does not mirror the setting
    int min = 0, max = 0; ///< the table's bounds ("Min", "Max")

    bool isSent() const noexcept { return sysexId >= 0; }
    bool isMirrored() const noexcept { return ! disabled && structureId >= 0; }
};

/** The one-global message F0 04 0C 23 sysexId msb lsb 00 F7, before it becomes bytes. */
struct GlobalSettingMessage
{
    int sysexId = 0, msb = 0, lsb = 0;

    bool operator== (const GlobalSettingMessage& o) const noexcept { return sysexId == o.sysexId && msb == o.msb && lsb == o.lsb; }
};

/**
    How a page's controls are bound to the instrument's global settings. The setup page and the mapping page each
    keep one of these (each with its own copy of the table).

    - A control takes part when its component name is the "Name" of a row; an empty name never matches.
    - Its kind comes from its class: every juce::Slider (the choice widgets too) is a slider, every juce::ComboBox a
      list, every juce::Button a toggle.
    - Sending: a slider sends its whole value, a list its selected item id - 1, a toggle 0 and its state, always
      as the 7-bit pair MSB = v / 128, LSB = v % 128. A setting with no "SysexID" is never sent, and a list with
      nothing selected sends nothing (it has no value to give).
    - Refreshing from the mirror (the preferences the engine writes from the instrument's globals): a key counts
      as present when its text is not empty. Slider: present, its integer value; absent, 0. List: present, the
      item whose id is the value + 1 (none when no item has that id); absent, the first item. Toggle: present,
      on for any value but 0; absent, unchanged. Every change is made without notification, so a refresh sends
      nothing and writes nothing.
    - Grace period: a page holds its refresh off for gracePeriodMs after an edit it protects, and while the user
      drags one of its sliders, so the instrument's echo of an edit never pulls a control back under the mouse.

    Message thread only (it touches components and the preferences file).
*/
class SettingsBinding
{
public:
    static constexpr int gracePeriodMs = 1000;

    enum class Kind
    {
        none,
        slider,
        list,
        toggle
    };

    /** Parses its own copy of the embedded global-settings table. */
    SettingsBinding();

    /** Reads the rows of an already parsed table (type "DATA", one child per row, as the engine's CSV reader makes). */
    explicit SettingsBinding (const juce::ValueTree& table);

    /** The parsed table. */
    const juce::ValueTree& getTable() const noexcept { return table; }

    const std::vector<SettingRow>& getRows() const noexcept { return rows; }

    /** The row named `name`, or nullptr (always for an empty name). */
    const SettingRow* findRow (const juce::String& name) const;

    /** The row a control is bound to by its component name, or nullptr. */
    const SettingRow* rowFor (const juce::Component& control) const { return findRow (control.getName()); }

    static Kind kindOf (const juce::Component& control);

    /** The message that carries `value` for a setting; the value is limited to the 14 bits the wire carries. */
    static GlobalSettingMessage makeMessage (int sysexId, int value);

    /** What a control sends now by the rule of its kind, or nothing (unbound, not sent, a list without selection). */
    std::optional<GlobalSettingMessage> messageFor (const juce::Component& control) const;

    /** Sends what messageFor gives through the engine; true when a message went out. */
    bool send (PluginAudioProcessor& processor, const juce::Component& control) const;
    static void send (PluginAudioProcessor& processor, const GlobalSettingMessage& message);

    /** The mirrored value under a key, or nothing when the key's text is empty or absent. */
    static std::optional<int> mirroredValue (const juce::PropertySet& mirror, const juce::String& key);

    /** Sets a bound control from the mirror without notification; false (and nothing changed) when the control is
        not bound. */
    bool recall (juce::Component& control, const juce::PropertySet& mirror) const;

private:
    juce::ValueTree table;
    std::vector<SettingRow> rows;
};
} // namespace dizoda
