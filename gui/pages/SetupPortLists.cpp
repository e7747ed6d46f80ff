/*
 * Rebuilds the three port lists while keeping what each one shows, and tells whether a text is
 * among a list's items. After fill, that test is what separates a port still present from a
 * remembered name.
 */
#include "SetupPortLists.h"

namespace dizoda::setup_ports
{
bool comboContainText (const juce::ComboBox& list, const juce::String& text)
{
    if (text.isEmpty())
        return false;

    for (int i = 0; i < list.getNumItems(); ++i)
        if (list.getItemText (i).equalsIgnoreCase (text))
            return true;

    return false;
}

void fill (juce::ComboBox& input, juce::ComboBox& output, juce::ComboBox& kbController,
           const juce::StringArray& inputNames, const juce::StringArray& outputNames)
{
    // Read before the lists are cleared, because clearing can wipe the shown text along with the
    // items.
    const auto inputText = input.getText();
    const auto kbText = kbController.getText();
    const auto outputText = output.getText();

    for (auto* list : { &input, &kbController, &output })
        list->clear (juce::dontSendNotification);

    kbController.addItem (juce::translate ("None"), noneItemId);
    kbController.addSeparator();

    // An item's id follows the port's place in the engine's list; a nameless port cannot be shown or chosen.
    for (int i = 0; i < inputNames.size(); ++i)
    {
        if (inputNames[i].isNotEmpty())
        {
            // For the names "A", "", "C" the input ids are 1 and 3, and the keyboard-controller
            // ids 2 and 4.
            input.addItem (inputNames[i], i + 1);
            kbController.addItem (inputNames[i], i + 2);
        }
    }

    for (int i = 0; i < outputNames.size(); ++i)
        if (outputNames[i].isNotEmpty())
            output.addItem (outputNames[i], i + 1);

    // Must follow the adding of items: setText selects the first item with exactly this text, and
    // otherwise only shows the text.
    input.setText (inputText, juce::dontSendNotification);
    kbController.setText (kbText, juce::dontSendNotification);
    output.setText (outputText, juce::dontSendNotification);
}
} // namespace dizoda::setup_ports
