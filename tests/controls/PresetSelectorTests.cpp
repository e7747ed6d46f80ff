/*
 * Checks a preset selector that keeps a current id, a combo box of items, two arrow buttons, a
 * popup menu and a rename dialog. Arrows, keys and menu results all change the current id, and a
 * change listener counts the messages that follow. The current id is separate from the list: it
 * may name an item that is not there, and it survives clearing. Renaming does not touch the id;
 * the new name goes out through a label's listeners.
 */
#include "MouseSupport.h"
#include "PresetSelector.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using dizoda::test::pumpMessages;

namespace
{
struct SelectorFixture : public ::testing::Test
{
    SelectorFixture() { selector.addChangeListener (&changes); }
    // The counter is declared after the selector and so is destroyed before it. Removing it here
    // keeps the selector from holding a pointer to a dead listener.
    ~SelectorFixture() override { selector.removeChangeListener (&changes); }

    // Each id also appears in its item's name, as in "Preset 5" for 5. The last argument, false,
    // adds the item without making it current.
    void fill (std::initializer_list<int> ids)
    {
        for (auto id : ids)
            selector.addItem ("Preset " + juce::String (id), id, false);
    }
    void down() { selector.buttonClicked (selector.presetDecrement_k.get()); }
    void up() { selector.buttonClicked (selector.presetIncrement_k.get()); }
    // Change messages arrive asynchronously, so the loop is pumped before counting. The count is
    // then reset, and each call reports only what came since the last one.
    int delivered()
    {
        pumpMessages (10);
        auto n = changes.count;
        changes.count = 0;
        return n;
    }

    PresetSelector selector { "presetSelector_k" };
    dizoda::test::ChangeCounter changes;
};

struct NameListener : public juce::Label::Listener
{
    void labelTextChanged (juce::Label* label) override { names.add (label->getText()); }
    juce::StringArray names;
};
} // namespace

TEST_F (SelectorFixture, ArrowsStepThroughTheList)
{
    fill ({ 5, 9, 12 });
    selector.setId (9, juce::dontSendNotification);
    EXPECT_EQ (delivered(), 0);
    struct Step
    {
        bool downArrow;
        int expectedId;
        int messages;
    };
    // Starting at 9, down moves to 12, and a second down stays there without a message. Two ups
    // reach 5, a third does nothing, and the last down returns to 9. A message is sent only when
    // the id really changes.
    for (auto s : { Step { true, 12, 1 }, Step { true, 12, 0 }, Step { false, 9, 1 }, Step { false, 5, 1 }, Step { false, 5, 0 }, Step { true, 9, 1 } })
    {
        s.downArrow ? down() : up();
        EXPECT_EQ (selector.currentId, s.expectedId);
        EXPECT_EQ (delivered(), s.messages);
    }
    EXPECT_EQ (selector.selector->getSelectedId(), 9);
}

TEST_F (SelectorFixture, UnlistedCurrentIdAndEmptyList)
{
    // With an empty list both arrows must leave the id at 0 and stay silent.
    up();
    down();
    EXPECT_EQ (selector.currentId, 0);
    EXPECT_EQ (delivered(), 0);
    fill ({ 5, 9, 12 });
    up();
    EXPECT_EQ (selector.currentId, 0);
    down();
    EXPECT_EQ (selector.currentId, 5) << "down from an unlisted id selects the first item";
}

TEST_F (SelectorFixture, ClearKeepsTheCurrentId)
{
    fill ({ 5, 9, 12 });
    selector.setId (9, juce::dontSendNotification);
    selector.clear();
    EXPECT_EQ (selector.currentId, 9);
    EXPECT_EQ (selector.selector->getNumItems(), 0);
    fill ({ 1, 9, 20 });
    // The new list contains 9, yet the combo box does not select it by itself. The arrow still
    // finds the kept id in the new list and moves on from 9 to 20.
    EXPECT_EQ (selector.selector->getSelectedId(), 0) << "nothing shown selected after the refill";
    down();
    EXPECT_EQ (selector.currentId, 20);
}

TEST_F (SelectorFixture, NotificationsOfAddAndSet)
{
    // The last argument, true, makes the new item current, but without a change message.
    selector.addItem ("Init", 3, true);
    EXPECT_EQ (selector.currentId, 3);
    EXPECT_EQ (delivered(), 0);
    // Unlike an arrow at the end of the list, setId with a notification sends a message even when
    // the id stays the same.
    selector.setId (3, juce::sendNotificationAsync);
    EXPECT_EQ (delivered(), 1) << "also for the id already current";
    selector.setText ("Not in the list", juce::dontSendNotification);
    EXPECT_EQ (selector.currentId, 3);
    EXPECT_EQ (selector.selector->getText(), "Not in the list");
}

TEST_F (SelectorFixture, KeysClickTheArrows)
{
    fill ({ 5, 9, 12 });
    selector.setId (9, juce::dontSendNotification);
    EXPECT_TRUE (selector.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    // The key only triggers a button click, which is handled later by the message loop. Without
    // the pump the id would still be the old one.
    pumpMessages (20);
    EXPECT_EQ (selector.currentId, 12);
    EXPECT_TRUE (selector.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    pumpMessages (20);
    EXPECT_EQ (selector.currentId, 9);
    EXPECT_FALSE (selector.keyPressed (juce::KeyPress ('a')));
}

TEST_F (SelectorFixture, MenuListsEveryItemWithTheCurrentTicked)
{
    fill ({ 5, 9, 12 });
    selector.setId (9, juce::dontSendNotification);
    auto menu = selector.buildMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    std::vector<std::pair<int, bool>> seen;
    while (items.next())
        seen.push_back ({ items.getItem().itemID, items.getItem().isTicked });
    EXPECT_EQ (seen, (std::vector<std::pair<int, bool>> { { 5, false }, { 9, true }, { 12, false } }));
    // A popup menu returns 0 when it is dismissed without a choice, so 0 must change nothing and
    // send nothing.
    selector.menuResult (0);
    EXPECT_EQ (selector.currentId, 9);
    EXPECT_EQ (delivered(), 0);
    selector.menuResult (12);
    EXPECT_EQ (selector.currentId, 12);
    EXPECT_EQ (delivered(), 1);
}

TEST_F (SelectorFixture, RenameGivesTheLegalNameToTheLabelsListeners)
{
    fill ({ 5 });
    selector.setId (5, juce::dontSendNotification);
    NameListener listener;
    selector.label->addListener (&listener);
    juce::String offered;
    bool accept = true;
    juce::String typed = "a/b.c";
    // Replaces the dialog so that no window opens. Calling onOk stands for OK, and returning
    // without calling it stands for Cancel. The variables are captured by reference, so the test
    // can change the answer between calls.
    selector.renameDialog = [&] (const juce::String& current, std::function<void (juce::String)> onOk)
    {
        offered = current;
        if (accept)
            onOk (typed);
    };
    const juce::Point<float> p (50.0f, 20.0f);
    selector.mouseDown (dizoda::test::mouseEvent (selector, p, p, juce::ModifierKeys (juce::ModifierKeys::altModifier)));
    EXPECT_EQ (offered, "Preset 5");
    // Characters not allowed in a name are replaced before the listeners see it: the slash becomes
    // # and the dot becomes an underscore.
    EXPECT_EQ (listener.names, juce::StringArray ("a#b_c"));
    selector.mouseDown (dizoda::test::mouseEvent (selector, p, p, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ (listener.names.size(), 1) << "the same name twice reaches the listeners once";
    accept = false;
    typed = "other";
    selector.showRenameDialog();
    EXPECT_EQ (listener.names.size(), 1) << "Cancel changes nothing";
    EXPECT_EQ (selector.currentId, 5);
    // The listener is local to this test while the label belongs to the fixture and outlives it,
    // so it has to be removed before it goes out of scope.
    selector.label->removeListener (&listener);
}

TEST_F (SelectorFixture, BuiltAsTheShellExpects)
{
    // The name passed to the constructor is not kept as the component's name.
    EXPECT_TRUE (selector.getName().isEmpty());
    EXPECT_EQ (selector.getBounds(), juce::Rectangle<int> (208, 44));
    EXPECT_FALSE (selector.label->isVisible());
    EXPECT_EQ (selector.presetIncrement_k->getBounds(), juce::Rectangle<int> (187, 5, 18, 17));
    EXPECT_EQ (selector.presetDecrement_k->getBounds(), juce::Rectangle<int> (187, 25, 18, 17));
}
