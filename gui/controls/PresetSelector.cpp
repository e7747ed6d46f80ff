/*
 * Lets the user step through, pick and rename presets. The combo box only displays: clicks fall
 * through to mouseDown(), which opens a menu or the rename dialog. Arrows, keys and menu all end
 * in setId(), which records currentId, updates the box and notifies listeners. Two maps, filled by
 * addItem(), turn ids into list positions and back for the stepping. A new name is put into a
 * hidden label, whose listeners learn of it.
 */
#include "PresetSelector.h"

#include "ZelkConverters.h"
#include <BinaryData.h>

namespace PresetSelectorImages
{
const char* const arrow_downPresetSelectorOff_png = BinaryData::arrow_downPresetSelectorOff_png;
const int arrow_downPresetSelectorOff_pngSize = BinaryData::arrow_downPresetSelectorOff_pngSize;
const char* const arrow_downPresetSelectorOn_png = BinaryData::arrow_downPresetSelectorOn_png;
const int arrow_downPresetSelectorOn_pngSize = BinaryData::arrow_downPresetSelectorOn_pngSize;
const char* const arrow_upPresetSelectorOff_png = BinaryData::arrow_upPresetSelectorOff_png;
const int arrow_upPresetSelectorOff_pngSize = BinaryData::arrow_upPresetSelectorOff_pngSize;
const char* const arrow_upPresetSelectorOn_png = BinaryData::arrow_upPresetSelectorOn_png;
const int arrow_upPresetSelectorOn_pngSize = BinaryData::arrow_upPresetSelectorOn_pngSize;
} // namespace PresetSelectorImages

namespace
{
std::unique_ptr<juce::ImageButton> makeArrow (const juce::String& name, const char* off, int offSize, const char* on, int onSize)
{
    auto button = std::make_unique<juce::ImageButton> (name);
    auto offImage = juce::ImageCache::getFromMemory (off, offSize);
    auto onImage = juce::ImageCache::getFromMemory (on, onSize);
    // The idle and hover states share one picture, tinted faint yellow and told apart by opacity
    // (0.6 and 0.9). The final 0.0 is the alpha threshold for hits, so transparent parts of the
    // arrow can be clicked too.
    button->setImages (false, true, false, offImage, 0.6f, juce::Colour (0x30ffff00), offImage, 0.9f, juce::Colour (0x30ffff00), onImage, 1.0f, juce::Colour (0x00000000), 0.0f);
    button->setTriggeredOnMouseDown (true);
    // Held down, an arrow repeats after 700 ms, then every 200 ms, speeding up to 100 ms at most.
    button->setRepeatSpeed (700, 200, 100);
    return button;
}

// Works on the buttons the window has already, so it must be called after they are added.
void styleDialogButtons (juce::AlertWindow& window)
{
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            // Edges marked as connected are drawn without rounded corners.
            button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                                       | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
            button->setSize (70, 20);
            button->setColour (juce::TextButton::buttonColourId,
                               button->getName() == "Cancel" ? juce::Colours::lightgrey : juce::Colours::grey);
            button->setColour (juce::TextButton::textColourOffId, juce::Colours::black);
        }
}
} // namespace

PresetSelector::PresetSelector (const juce::String&)
{
    selector = std::make_unique<juce::ComboBox> ("selector");
    addAndMakeVisible (*selector);
    selector->setEditableText (true);
    selector->setJustificationType (juce::Justification::centred);
    selector->setTextWhenNothingSelected ({});
    selector->setTextWhenNoChoicesAvailable (TRANS ("no choice"));
    selector->addListener (this);

    label = std::make_unique<juce::Label> ("label", juce::String());
    label->setEditable (false, false, false);
    // Added without being shown: the label only carries the new name to its listeners.
    addChildComponent (*label);

    label2 = std::make_unique<juce::Label> ("new label", juce::String());
    label2->setEditable (false, false, false);
    addAndMakeVisible (*label2);

    using namespace PresetSelectorImages;
    presetDecrement_k = makeArrow ("presetDecrement_k", arrow_downPresetSelectorOff_png, arrow_downPresetSelectorOff_pngSize, arrow_downPresetSelectorOn_png, arrow_downPresetSelectorOn_pngSize);
    addAndMakeVisible (*presetDecrement_k);
    presetDecrement_k->addListener (this);
    presetIncrement_k = makeArrow ("presetIncrement_k", arrow_upPresetSelectorOff_png, arrow_upPresetSelectorOff_pngSize, arrow_upPresetSelectorOn_png, arrow_upPresetSelectorOn_pngSize);
    addAndMakeVisible (*presetIncrement_k);
    presetIncrement_k->addListener (this);

    // Calls resized(), which places all five children, so they must exist by now.
    setSize (208, 44);

    // Makes clicks on the box reach this component's mouseDown() instead of opening the box's own
    // list.
    selector->setInterceptsMouseClicks (false, false);
    label->setInterceptsMouseClicks (false, false);
    label->setVisible (false);

    for (auto id : { juce::ComboBox::arrowColourId, juce::ComboBox::buttonColourId, juce::ComboBox::outlineColourId, juce::ComboBox::backgroundColourId })
        selector->setColour (id, juce::Colour (0x00000000));
    selector->setColour (juce::ComboBox::textColourId, juce::Colour (200, 150, 50));

    selectorLookAndFeel = std::make_unique<PresetSelectorLookAndFeel>();
    selector->setLookAndFeel (selectorLookAndFeel.get());
}

PresetSelector::~PresetSelector()
{
    // The pointer is already null if the dialog was closed and deleted itself.
    if (openDialog != nullptr)
        delete openDialog.getComponent();
    // The box must let go of the look before the look is destroyed further down.
    selector->setLookAndFeel (nullptr);
    selector.reset();
    label.reset();
    label2.reset();
    presetDecrement_k.reset();
    presetIncrement_k.reset();
    selectorLookAndFeel.reset();
}

void PresetSelector::addItem (const juce::String& text, int id, bool select)
{
    selector->addItem (text, id);
    const auto n = positionToId.size();
    positionToId.set (n, id);
    // Positions are stored from 1, so that 0, read for an unknown id, means "not in the list". A
    // third item with id 40 gives positionToId[2] = 40 and idToPosition[40] = 3. Ids must be
    // unique and not 0, which the combo box keeps for "nothing selected".
    idToPosition.set (id, n + 1);
    if (select)
        setId (id, juce::dontSendNotification);
}

void PresetSelector::setId (int id, juce::NotificationType notification)
{
    // Set before anything is sent, so listeners find the new id. The change message goes out even
    // if the id is the same as before.
    currentId = id;
    selector->setSelectedId (id, notification);
    if (notification != juce::dontSendNotification)
        sendChangeMessage();
    handOverKeyboardFocus();
}

void PresetSelector::setText (juce::String text, juce::NotificationType notification)
{
    // Leaves currentId alone, so the arrows go on from the last id set.
    selector->setText (text, notification);
}

void PresetSelector::clear()
{
    selector->clear (juce::dontSendNotification);
    selector->setSelectedId (0, juce::dontSendNotification); // an editable box would keep showing the old choice
    // currentId survives. If its id is missing from the refilled list, the next step forward
    // starts at the first item.
    positionToId.clear();
    idToPosition.clear();
}

void PresetSelector::handOverKeyboardFocus()
{
    // Keeps the box from taking the up and down keys, which keyPressed() handles. This only says
    // who may take the focus; it does not grab it.
    selector->setWantsKeyboardFocus (false);
    setWantsKeyboardFocus (true);
}

void PresetSelector::buttonClicked (juce::Button* button)
{
    // Down the list means a higher position, so the button with the down arrow goes to the next
    // preset.
    if (button == presetDecrement_k.get())
        selectNextPreset();
    else if (button == presetIncrement_k.get())
        selectPreviousPreset();
}

void PresetSelector::selectNextPreset()
{
    // Back to a position counted from 0, or -1 for an unknown id. With three items, the second
    // gives p = 1 and moves to index 2; the last gives p = 2, which is not below 2, so it stays
    // without wrapping round.
    const auto p = idToPosition[currentId] - 1;
    if (p < positionToId.size() - 1)
        setId (positionToId[p + 1], juce::sendNotificationAsync);
}

void PresetSelector::selectPreviousPreset()
{
    const auto p = idToPosition[currentId] - 1;
    // False for the first item (0) and for an unknown id (-1), so neither moves.
    if (p > 0)
        setId (positionToId[p - 1], juce::sendNotificationAsync);
}

void PresetSelector::runLater (void (PresetSelector::*step)())
{
    // The component may be deleted before the message is handled; the step is then dropped.
    juce::Component::SafePointer<PresetSelector> self (this);
    juce::MessageManager::callAsync ([self, step] {
        if (auto* owner = self.getComponent())
            (owner->*step)();
    });
}

bool PresetSelector::keyPressed (const juce::KeyPress& key)
{
    // The keys do what the arrows do, after the key press (as a click on the arrow would).
    if (key == juce::KeyPress::upKey)
    {
        runLater (&PresetSelector::selectPreviousPreset);
        return true;
    }
    if (key == juce::KeyPress::downKey)
    {
        runLater (&PresetSelector::selectNextPreset);
        return true;
    }
    // Other keys are left for the parent components.
    return false;
}

juce::PopupMenu PresetSelector::buildMenu() const
{
    juce::PopupMenu menu;
    for (int i = 0; i < selector->getNumItems(); ++i)
    {
        const auto id = selector->getItemId (i);
        // The item's id doubles as the menu's result, so menuResult() needs no lookup.
        menu.addItem (id, selector->getItemText (i), true, id == currentId);
    }
    return menu;
}

void PresetSelector::menuResult (int result)
{
    // A menu closed without a choice returns 0, so only ids from 1 up can be picked.
    if (result >= 1)
        setId (result, juce::sendNotificationAsync);
    else
        handOverKeyboardFocus();
}

void PresetSelector::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isAltDown() || event.mods.isPopupMenu())
    {
        showRenameDialog();
        return;
    }
    // The menu returns at once and answers later, when this component may be gone.
    juce::Component::SafePointer<PresetSelector> safeThis (this);
    buildMenu().showMenuAsync (juce::PopupMenu::Options()
                                   .withTargetComponent (selector.get())
                                   .withMinimumWidth (selector->getWidth())
                                   .withMaximumNumColumns (2)
                                   .withStandardItemHeight (16),
                               [safeThis] (int result)
                               {
                                   if (safeThis != nullptr)
                                       safeThis->menuResult (result);
                               });
}

void PresetSelector::showRenameDialog()
{
    juce::Component::SafePointer<PresetSelector> safeThis (this);
    // Shared by both kinds of dialog below. The typed text is turned into a legal preset name
    // before the label's listeners see it.
    auto onOk = [safeThis] (juce::String typed)
    {
        if (safeThis != nullptr)
            safeThis->label->setText (ZelkConverters::createLegalPresetName (typed), juce::sendNotification);
    };
    const auto current = selector->getText();
    // A dialog function set from outside replaces the built-in window and gets the same callback.
    if (renameDialog)
    {
        renameDialog (current, onOk);
        return;
    }
    // One rename window at a time; further requests are ignored while it is open.
    if (openDialog != nullptr)
        return;

    auto* window = new juce::AlertWindow ("Rename", {}, juce::MessageBoxIconType::NoIcon, nullptr);
    window->addTextBlock ("Please enter a new name for the preset:");
    // The name "text" is the key by which the callback reads the entry back.
    window->addTextEditor ("text", current, {}, false);
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    styleDialogButtons (*window);
    openDialog = window;
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
    // The final true makes the window delete itself once dismissed, after this callback has run,
    // so the text can still be read here. Cancel gives 0 and changes nothing; if the destructor
    // deleted the window first, safeWindow is null.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safeWindow, onOk] (int result)
                                                                        {
                                           if (result != 0 && safeWindow != nullptr)
                                               onOk (safeWindow->getTextEditorContents ("text")); }),
                             true);
}

void PresetSelector::paint (juce::Graphics&)
{
}

void PresetSelector::focusOfChildComponentChanged (FocusChangeType)
{
    handOverKeyboardFocus();
}

void PresetSelector::resized()
{
    // At 208 x 44 the box takes y 4, width 189 and height 42.
    selector->setBounds (0, proportionOfHeight (0.0909f), proportionOfWidth (0.9087f), proportionOfHeight (0.9546f));
    label->setBounds (proportionOfWidth (0.0385f), proportionOfHeight (1.2727f), proportionOfWidth (0.601f), proportionOfHeight (0.3636f));
    label2->setBounds (proportionOfWidth (0.9087f), 0, proportionOfWidth (0.0914f), getHeight());
    // Rests on the same 0.9546 line: at a height of 44 that is 42 - 17 = 25, below the other
    // arrow, which spans 5 to 22.
    presetDecrement_k->setBounds (proportionOfWidth (0.899f), proportionOfHeight (0.9546f) - proportionOfHeight (0.3864f), proportionOfWidth (0.0865f), proportionOfHeight (0.3864f));
    presetIncrement_k->setBounds (proportionOfWidth (0.899f), proportionOfHeight (0.1136f), proportionOfWidth (0.0865f), proportionOfHeight (0.3864f));
}

void PresetSelector::comboBoxChanged (juce::ComboBox* box)
{
    // The true also counts focus held by a child of the box, such as its text editor.
    if (box == selector.get() && (selector->hasKeyboardFocus (true)))
        handOverKeyboardFocus();
}
