#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The rules of the setup page's three MIDI port lists: the main input, the output and the keyboard-controller
// input. A list's text is the chosen port's name; it may be a remembered name that is no longer among the ports,
// in which case the list has no selected item and is drawn in red.
namespace dizoda::setup_ports
{
// True when `text` is the text of one of the list's items, ignoring case. Separators and headings are no items,
// and an empty text is never one.
bool comboContainText (const juce::ComboBox& list, const juce::String& text);

// True when the list shows one of its own ports (the normal look); false asks for the red look.
inline bool showsKnownPort (const juce::ComboBox& list) { return comboContainText (list, list.getText()); }

// The keyboard-controller list's "None" item.
constexpr int noneItemId = 1;

// Rebuilds the three lists from the engine's port names, without notification: the inputs with ids 1..n, the
// outputs with ids 1..n, the keyboard-controller list "None" (id 1), a separator and the inputs with ids 2..n+1.
// Each list keeps its text: a name still present selects its item again, a vanished name stays as plain text.
void fill (juce::ComboBox& input, juce::ComboBox& output, juce::ComboBox& kbController,
           const juce::StringArray& inputNames, const juce::StringArray& outputNames);
} // namespace dizoda::setup_ports
