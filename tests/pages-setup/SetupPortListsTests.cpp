// The setup page's port lists: what a fill puts in them, what survives a refill, and which look a list asks for.
#include "SetupPortLists.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using namespace dizoda::setup_ports;

namespace
{
struct PortLists
{
    // The output and keyboard lists bear the same component name, so only the argument position in
    // fillWith tells them apart.
    juce::ComboBox input { "Midiinputs" }, output { "MidiOutputs" }, kb { "MidiOutputs" };

    void fillWith (const juce::StringArray& inputs, const juce::StringArray& outputs) { fill (input, output, kb, inputs, outputs); }
};

// Writes each item as "text=id", so one comparison checks texts, ids and order together.
juce::StringArray itemsOf (const juce::ComboBox& list)
{
    juce::StringArray items;
    for (int i = 0; i < list.getNumItems(); ++i)
        items.add (list.getItemText (i) + "=" + juce::String (list.getItemId (i)));
    return items;
}
} // namespace

// "None" takes id 1 in the keyboard list and moves the inputs up by one: port A is id 1 in the
// input list but id 2 there.
TEST (SetupPortLists, FillListsInputsOutputsAndTheKeyboardControllerWithNone)
{
    PortLists lists;
    lists.fillWith ({ "A", "B" }, { "C" });

    EXPECT_EQ (itemsOf (lists.input), juce::StringArray ({ "A=1", "B=2" }));
    EXPECT_EQ (itemsOf (lists.kb), juce::StringArray ({ "None=1", "A=2", "B=3" }));
    EXPECT_EQ (itemsOf (lists.output), juce::StringArray ({ "C=1" }));

    // Nothing chosen yet: every list asks for the red look.
    for (auto* list : { &lists.input, &lists.output, &lists.kb })
        EXPECT_FALSE (showsKnownPort (*list));
}

// A refill finds the old choice by its text. When the text has no item any more it stays visible
// with selected id 0, which is what lets a later refill select the port again.
TEST (SetupPortLists, ARefillKeepsEveryTextAndAVanishedPortStaysAsPlainText)
{
    PortLists lists;
    lists.fillWith ({ "A", "B" }, { "C" });
    lists.input.setSelectedId (2, juce::dontSendNotification); // B
    lists.kb.setSelectedId (2, juce::dontSendNotification); // A
    lists.output.setSelectedId (1, juce::dontSendNotification); // C

    lists.fillWith ({ "A" }, { "C" }); // B unplugged

    EXPECT_EQ (lists.input.getText(), "B");
    EXPECT_EQ (lists.input.getSelectedId(), 0);
    EXPECT_FALSE (showsKnownPort (lists.input));

    EXPECT_EQ (lists.kb.getText(), "A");
    EXPECT_EQ (lists.kb.getSelectedId(), 2);
    EXPECT_TRUE (showsKnownPort (lists.kb));
    EXPECT_EQ (lists.output.getSelectedId(), 1);

    lists.fillWith ({ "A", "B" }, { "C" }); // plugged in again: selected again
    EXPECT_EQ (lists.input.getSelectedId(), 2);
    EXPECT_TRUE (showsKnownPort (lists.input));
}

TEST (SetupPortLists, ARefillSendsNoNotification)
{
    struct Counter : juce::ComboBox::Listener
    {
        void comboBoxChanged (juce::ComboBox*) override { ++count; }
        int count = 0;
    } counter;

    PortLists lists;
    lists.fillWith ({ "A" }, { "C" });
    lists.input.setSelectedId (1, juce::dontSendNotification);
    for (auto* list : { &lists.input, &lists.output, &lists.kb })
        list->addListener (&counter);

    // A moves from id 1 to id 2 here and C disappears, so both reselecting and falling back to
    // plain text are exercised. The empty fill then takes every port away.
    lists.fillWith ({ "B", "A" }, { "D" });
    lists.fillWith ({}, {});
    // A combo box can post its change message for later delivery, so the queue is drained before
    // the count is read.
    dizoda::test::drainMessages();
    EXPECT_EQ (counter.count, 0);
}

TEST (SetupPortLists, KnownPortsAreComparedWithoutRegardToCaseAndOnlyAgainstItems)
{
    juce::ComboBox list;
    // The heading is shown in the menu but is not an item, so its text "Ports" must not count as a
    // port. "DIZODA MIDI" fails too, since the start of a name is not enough.
    list.addSectionHeading ("Ports");
    list.addItem ("DIZODA MIDI 1", 1);
    list.addSeparator();

    struct Case
    {
        const char* text;
        bool known;
    };
    for (const auto& c : { Case { "dizoda midi 1", true }, Case { "DIZODA MIDI 1", true }, Case { "Ports", false },
                           Case { "", false }, Case { "DIZODA MIDI", false } })
        EXPECT_EQ (comboContainText (list, c.text), c.known) << c.text;

    // The different case keeps JUCE from matching the item, so the id stays 0; showsKnownPort must
    // therefore go by the text and not by the selected id.
    list.setText ("dizoda midi 1", juce::dontSendNotification); // shown as text, not selected
    EXPECT_EQ (list.getSelectedId(), 0);
    EXPECT_TRUE (showsKnownPort (list));
}
