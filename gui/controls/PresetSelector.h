#pragma once

#include "PresetSelectorLookAndFeel.h"

#include <functional>

// The preset name on two amber lines with previous/next arrow buttons, Up and Down keys, a two-column menu of
// every preset and a rename dialog. The editor shell fills the list, reads currentId when it is told of a
// change, and listens to `label` for new names.
class PresetSelector : public juce::Component,
                       public juce::ChangeBroadcaster,
                       public juce::ComboBox::Listener,
                       public juce::Button::Listener
{
public:
    explicit PresetSelector (const juce::String& name);
    ~PresetSelector() override;

    void addItem (const juce::String& text, int id, bool select);
    void setId (int id, juce::NotificationType notification);
    void setText (juce::String text, juce::NotificationType notification);
    void clear();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusOfChildComponentChanged (FocusChangeType) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    // The menu of every item, the current one ticked, and what its result does.
    juce::PopupMenu buildMenu() const;
    void menuResult (int result);

    // Asks the user for a new name, starting from `current`; calls `onOk` with the typed text on OK (never on
    // Cancel). The default shows an asynchronous dialog; tests put their own here.
    using RenameDialog = std::function<void (const juce::String& current, std::function<void (juce::String)> onOk)>;
    RenameDialog renameDialog;
    void showRenameDialog();

    int currentId = 0;
    juce::HashMap<int, int> positionToId;
    juce::HashMap<int, int> idToPosition;
    std::unique_ptr<PresetSelectorLookAndFeel> selectorLookAndFeel;
    std::unique_ptr<juce::ComboBox> selector;
    std::unique_ptr<juce::Label> label;
    std::unique_ptr<juce::Label> label2;
    std::unique_ptr<juce::ImageButton> presetDecrement_k;
    std::unique_ptr<juce::ImageButton> presetIncrement_k;

private:
    void handOverKeyboardFocus();
    // What the arrows do: the down arrow (and the down key) picks the next preset of the list, the up arrow the
    // one before; nothing at either end.
    void selectNextPreset();
    void selectPreviousPreset();
    // Runs one of those once the current message is handled, as the arrow's own click would.
    void runLater (void (PresetSelector::*step)());

    juce::Component::SafePointer<juce::AlertWindow> openDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSelector)
};

namespace PresetSelectorImages
{
extern const char* const arrow_downPresetSelectorOff_png;
extern const int arrow_downPresetSelectorOff_pngSize;
extern const char* const arrow_downPresetSelectorOn_png;
extern const int arrow_downPresetSelectorOn_pngSize;
extern const char* const arrow_upPresetSelectorOff_png;
extern const int arrow_upPresetSelectorOff_pngSize;
extern const char* const arrow_upPresetSelectorOn_png;
extern const int arrow_upPresetSelectorOn_pngSize;
} // namespace PresetSelectorImages
